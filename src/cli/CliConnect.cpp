/*
 * Works out where and how a command connects, then attaches. connectTarget reads the named profile
 * from the desktop program's settings when one is given. It then takes user, password and
 * character set from the options, the profile and the environment, in that order, and builds the
 * attach parameter lines. attachTo attaches with that target, turns a failed attach into a
 * CliError and installs the Ctrl+C handling again afterwards.
 */
#include "CliConnect.h"

#include "CliArguments.h"
#include "CliError.h"
#include "CliInterrupt.h"
#include "FbConnection.h"
#include "FbError.h"
#include "MemTable.h"
#include "PasswordProtector.h"
#include "Profiles.h"
#include "SettingsStore.h"

#include <QDir>

namespace {

QString firstNonEmpty(std::initializer_list<QString> values)
{
    // Returns the first non-empty value, or an empty string when all of them are empty.
    for (const QString& v : values) {
        if (!v.isEmpty())
            return v;
    }
    return QString();
}

} // namespace

ConnectTarget connectTarget(const CliArguments& arguments, const QProcessEnvironment& environment)
{
    QString database = arguments.database;
    QString userName, password, characterSet;
    if (!arguments.profile.isEmpty()) {
        // The profile list as the desktop program reads it; nothing is written back.
        SettingsStore store;
        const PasswordProtector protector;
        TMemTable profiles(QStringLiteral("cdsDatabases"), TableDefs::profiles());
        Profiles::attachRules(profiles, {});
        // Held while loading, so the load reads the same file this looked at.
        const SettingsHandle reading(store);
        // A settings file that cannot be read fails with status 1, before any profile is looked
        // up.
        if (const QString problem = reading.readProblem(); !problem.isEmpty())
            throw CliError(QStringLiteral("The connection profile \"%1\" cannot be looked up: %2")
                               .arg(arguments.profile, problem),
                           ExitCode::Failed);
        Profiles::load(store, protector, profiles);
        // A name not in the list is a usage error (status 2), and the message names the settings
        // file searched.
        if (!profiles.locate(QStringLiteral("DbName"), arguments.profile))
            throw CliError(QStringLiteral("No connection profile named \"%1\" in %2.")
                               .arg(arguments.profile, QDir::toNativeSeparators(store.filePath())),
                           ExitCode::Usage);
        database = profiles.asString(QStringLiteral("DataBaseName"));
        // A profile that is found but names no database is also a usage error.
        if (database.isEmpty())
            throw CliError(
                QStringLiteral("The profile \"%1\" names no database it can reach.").arg(arguments.profile),
                ExitCode::Usage);
        userName = profiles.asString(QStringLiteral("DbUserName"));
        password = profiles.asString(QStringLiteral("DbPassword"));
        characterSet = profiles.asString(QStringLiteral("DbCharacterSet"));
    }
    ConnectTarget target;
    target.database = database;
    // For example, with no -u and a profile user of APP, the user is APP and ISC_USER is not read.
    // The character set falls back to UTF8 only when neither the option nor the profile gives one.
    const QString user =
        firstNonEmpty({arguments.user, userName, environment.value(QStringLiteral("ISC_USER"))});
    const QString pass =
        firstNonEmpty({arguments.password, password, environment.value(QStringLiteral("ISC_PASSWORD"))});
    const QString cs = firstNonEmpty({arguments.charset, characterSet, QStringLiteral("UTF8")});
    for (const QString& line : Profiles::connectionParams(user, pass, cs)) {
        // An empty user or password is left to the client library (embedded needs neither).
        if (!line.endsWith(QLatin1Char('=')))
            target.params << line;
    }
    return target;
}

void attachTo(fb::Connection& connection, const ConnectTarget& target)
{
    try {
        // Only fb::Error is turned into a CliError; that error keeps the default status 1 and
        // names the database.
        connection.attach(target.database, target.params);
    } catch (const fb::Error& e) {
        throw CliError(QStringLiteral("Cannot connect to %1: %2").arg(target.database, e.message()));
    }
    // The client library takes SIGINT/SIGTERM at its first attach; they are ours again.
    CliInterrupt::install();
}
