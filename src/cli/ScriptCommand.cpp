#include "CliArguments.h"
#include "CliConnect.h"
#include "CliError.h"
#include "CliInterrupt.h"
#include "CliOutput.h"
#include "Commands.h"
#include "FbConnection.h"
#include "FbError.h"
#include "FbTransaction.h"
#include "ScriptExecutor.h"
#include "ScriptParser.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// How messages name the script: "-" is standard input, as for isql.
QString scriptName(const QString& path)
{
    return path == QLatin1String("-") ? QStringLiteral("<stdin>") : path;
}

// UTF-8, or UTF-16/UTF-32 when the file starts with their byte-order mark.
QString readScript(const QString& path)
{
    QFile file;
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    const QString name = scriptName(path);
    if (!opened)
        throw CliError(QStringLiteral("Cannot read %1: %2").arg(name, file.errorString()), ExitCode::Usage);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw CliError(QStringLiteral("Cannot read %1: %2").arg(name, file.errorString()), ExitCode::Usage);
    const QStringConverter::Encoding encoding =
        QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        throw CliError(QStringLiteral("%1 is not UTF-8 text.").arg(name), ExitCode::Usage);
    return text;
}

void rollBackQuietly(fb::Transaction& transaction)
{
    if (!transaction.isActive())
        return;
    try {
        transaction.rollback();
    } catch (const fb::Error&) {
        // The failure already reported is the one that matters; detaching ends it anyway.
    }
}

// As isql: the script's own SET NAMES, else --charset, else NONE (not the profile's
// UTF8), so literals take the character set they take under isql.
ConnectTarget withScriptCharset(const ConnectTarget& target, const QString& text, const QString& option)
{
    QString charset;
    try {
        charset = scriptCharset(text);
    } catch (const ScriptError&) {
        // The executor reports the unreadable script before anything runs.
    }
    if (charset.isEmpty())
        charset = option.isEmpty() ? QStringLiteral("NONE") : option;
    ConnectTarget result = target;
    result.params.removeIf([](const QString& line) { return line.startsWith(QLatin1String("lc_ctype=")); });
    result.params << QStringLiteral("lc_ctype=") + charset;
    return result;
}

// The script's COMMIT ends the transaction itself; progress and notes go to the terminal,
// and Ctrl+C stops the script between statements.
class CliScriptSteps : public DirectScriptSteps
{
public:
    using DirectScriptSteps::DirectScriptSteps;
    bool progress(int number, int count) override
    {
        CliOutput::progress(QStringLiteral("Statement %1 of %2").arg(number).arg(count));
        return !CliInterrupt::requested();
    }
    void note(const QString& text) override { CliOutput::note(text); }
};

} // namespace

int runScript(const CliArguments& arguments, const ConnectTarget& target)
{
    const QString text = readScript(arguments.scriptFile);
    fb::Connection connection;
    attachTo(connection, withScriptCharset(target, text, arguments.charset));
    fb::Transaction work(connection);
    CliScriptSteps steps(work);
    ScriptExecutor executor(connection, work, steps);
    // isql's default; statements are prepared apart (as isql does), so tables the script
    // creates are seen although they commit after this snapshot began.
    executor.DefaultOptions.isolation = fb::TransactionOptions::Isolation::Snapshot;
    executor.DefaultOptions.wait = true;
    executor.setScript(text);
    try {
        executor.ExecuteScript();
    } catch (const ScriptError& e) {
        const bool pending = work.isActive();
        rollBackQuietly(work);
        CliOutput::error(
            QStringLiteral("%1:%2: %3").arg(scriptName(arguments.scriptFile)).arg(e.line()).arg(e.message()));
        if (pending)
            CliOutput::note(QStringLiteral("The work not yet committed was rolled back."));
        return CliInterrupt::requested() ? ExitCode::Interrupted : ExitCode::Failed;
    }
    CliOutput::endProgress();
    if (work.isActive()) {
        if (arguments.noCommit) {
            work.rollback();
        } else {
            try {
                work.commit();
            } catch (const fb::Error& e) {
                rollBackQuietly(work);
                throw CliError(QStringLiteral("The script ran, but its work could not be committed: ") +
                               e.message());
            }
        }
    }
    connection.detach();
    return ExitCode::Ok;
}
