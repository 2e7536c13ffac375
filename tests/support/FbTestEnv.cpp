/*
 * Test helpers for a real Firebird. They create embedded database files in a temporary folder,
 * build SYSDBA attach parameters, run statements and read rows back through fb::Connection,
 * fb::Transaction and fb::Statement. They also read TCP server coordinates from environment
 * variables. readServer records a problem text instead of throwing, so callers check isUsable()
 * before using a Server. createServerDatabase then joins host, port, data folder and a
 * process-unique file name into one database name.
 */
#include "FbTestEnv.h"

#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>

// QTemporaryDir replaces the trailing XXXXXX with random characters, so each fixture gets a folder
// of its own.
FbTestEnv::FbTestEnv() : FDir(QDir::tempPath() + QStringLiteral("/tarnwick-fbtest-XXXXXX")) {}

QString FbTestEnv::createDatabase(const QString& fileName, const QString& defaultCharset) const
{
    const QString file = path(fileName);
    // The charset is spliced in unquoted, so it must be a bare Firebird character set name such as
    // UTF8.
    fb::Connection::createDatabase(
        QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PAGE_SIZE 4096 DEFAULT CHARACTER SET %2")
            .arg(file, defaultCharset));
    return file;
}

QStringList FbTestEnv::params(const QString& lcCtype, const QString& password)
{
    // lc_ctype is always sent; the password line is only added when a password is given.
    QStringList lines{QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=") + lcCtype};
    if (!password.isEmpty())
        lines.append(QStringLiteral("password=") + password);
    return lines;
}

void FbTestEnv::run(fb::Connection& connection, const QStringList& statements)
{
    // Each statement commits in its own transaction, so DDL is visible to the statements after it.
    // Statements before one that throws stay committed.
    for (const QString& sql : statements) {
        fb::Transaction transaction(connection);
        transaction.start();
        fb::Statement statement(connection, transaction);
        statement.prepare(sql);
        statement.execute();
        statement.close();
        transaction.commit();
    }
}

// A single transaction covers the whole read; a select with no rows gives an empty list.
QStringList FbTestEnv::firstColumn(fb::Connection& connection, const QString& select)
{
    fb::Transaction transaction(connection);
    transaction.start();
    fb::Statement statement(connection, transaction);
    statement.prepare(select);
    statement.open();
    QStringList values;
    while (statement.fetch())
        values.append(statement.value(0).toString());
    statement.close();
    transaction.commit();
    return values;
}

namespace {

// Every variable is read before anything is reported, so the problem text names all missing ones
// at once. The port is only parsed when none are missing.
FbTestEnv::Server readServer(const char* prefix)
{
    FbTestEnv::Server s;
    QStringList missing;
    auto read = [&missing](const QByteArray& name) {
        const QString value = qEnvironmentVariable(name.constData());
        if (value.isEmpty())
            missing.append(QString::fromLatin1(name));
        return value;
    };
    auto named = [prefix](const char* what) { return QByteArray(prefix) + what; };
    s.host = read(named("_HOST"));
    const QString port = read(named("_PORT"));
    s.password = read(named("_PASSWORD"));
    s.dataDir = read(named("_DATADIR"));
    // Only a prefix ending in '4' also requires _ROOT: "TARNWICK_TEST_FB4" does,
    // "TARNWICK_TEST_FB" does not.
    if (QByteArray(prefix).endsWith('4'))
        s.root = read(named("_ROOT"));
    if (!missing.isEmpty()) {
        s.problem = QStringLiteral("environment variables not set: ") + missing.join(QStringLiteral(", "));
        return s;
    }
    bool ok = false;
    // "3050" gives 3050; "abc" fails toInt, and "0" fails the positive check, so both set problem.
    s.port = port.toInt(&ok);
    if (!ok || s.port <= 0)
        s.problem = QString::fromLatin1(named("_PORT")) + QStringLiteral(" is not a port number: ") + port;
    return s;
}

} // namespace

FbTestEnv::Server FbTestEnv::server()
{
    return readServer("TARNWICK_TEST_FB");
}

FbTestEnv::Server FbTestEnv::server4()
{
    return readServer("TARNWICK_TEST_FB4");
}

QString FbTestEnv::createServerDatabase(const Server& server, const QString& stem)
{
    const QString name = server.databaseName(Server::uniqueFileName(stem));
    fb::Connection::createDatabase(
        QStringLiteral(
            "CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD '%2' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8")
            .arg(name, server.password));
    return name;
}

QString FbTestEnv::Server::databaseName(const QString& fileName) const
{
    // For example, host "localhost", port 3050, dataDir "/srv/fb" and file "a.fdb" give
    // "localhost/3050:/srv/fb/a.fdb".
    return QStringLiteral("%1/%2:%3/%4").arg(host).arg(port).arg(dataDir, fileName);
}

QStringList FbTestEnv::Server::params(const QString& lcCtype) const
{
    return FbTestEnv::params(lcCtype, password);
}

QString FbTestEnv::Server::uniqueFileName(const QString& stem)
{
    // The counter is shared by every call in the process, and the pid separates processes. The
    // third call with stem "ddl" in process 4211 gives "tarnwick-ddl-4211-2.fdb".
    static QAtomicInt counter;
    return QStringLiteral("tarnwick-%1-%2-%3.fdb")
        .arg(stem)
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1));
}
