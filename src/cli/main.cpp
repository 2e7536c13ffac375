// tarnwick-cli: runs scripts, extracts DDL and exports query results without the window.
#include "CliArguments.h"
#include "CliConnect.h"
#include "CliError.h"
#include "CliOutput.h"
#include "Commands.h"
#include "FbError.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    // Created before anything reads the command line, since QCoreApplication::arguments comes from
    // it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwick"));
    const ParsedCommandLine parsed = parseCommandLine(QCoreApplication::arguments());
    switch (parsed.outcome) {
    case ParsedCommandLine::Outcome::Help:
    case ParsedCommandLine::Outcome::Version:
        try {
            // Help and version go to standard output; writeOut throws CliError when not every byte
            // is taken, and that error is reported with its own exit status.
            CliOutput::writeOut(parsed.outcome == ParsedCommandLine::Outcome::Help
                                    ? helpText().toUtf8()
                                    : QByteArrayLiteral("tarnwick-cli " TARNWICK_VERSION "\n"));
        } catch (const CliError& e) {
            CliOutput::error(e.message());
            return e.exitCode();
        }
        return ExitCode::Ok;
    case ParsedCommandLine::Outcome::Error:
        CliOutput::error(parsed.error);
        // The hint is written straight to standard error and follows the error line from
        // CliOutput::error.
        std::fprintf(stderr, "Try 'tarnwick-cli --help'.\n");
        return ExitCode::Usage;
    case ParsedCommandLine::Outcome::Run:
        break;
    }
    const CliArguments& arguments = parsed.arguments;
    // Errors from building the connection target and from the command land here. A CliError keeps
    // its own exit status, while fb::Error and other std exceptions map to Failed.
    try {
        const ConnectTarget target = connectTarget(arguments, QProcessEnvironment::systemEnvironment());
        switch (arguments.command) {
        case CliArguments::Command::Script:
            return runScript(arguments, target);
        case CliArguments::Command::Extract:
            return runExtract(arguments, target);
        case CliArguments::Command::Export:
            return runExport(arguments, target);
        }
    } catch (const CliError& e) {
        CliOutput::error(e.message());
        return e.exitCode();
    } catch (const fb::Error& e) {
        CliOutput::error(e.message());
        return ExitCode::Failed;
    } catch (const std::exception& e) {
        CliOutput::error(QString::fromLocal8Bit(e.what()));
        return ExitCode::Failed;
    }
    // Reached only when the command matches no case in the switch.
    return ExitCode::Failed;
}
