#pragma once

#include <QString>
#include <stdexcept>

// Exit statuses of tarnwick-cli.
namespace ExitCode {
constexpr int Ok = 0;
constexpr int Failed = 1;        // the database, the server or a file refused
constexpr int Usage = 2;         // the command line or an input file is wrong
constexpr int Interrupted = 130; // stopped by Ctrl+C (or SIGTERM); nothing half-written
} // namespace ExitCode

// A failure the command reports in one message and ends on with the given status.
class CliError : public std::runtime_error
{
public:
    CliError(const QString& message, int exitCode = ExitCode::Failed)
        : std::runtime_error(message.toStdString()), FExitCode(exitCode)
    {
    }
    QString message() const { return QString::fromStdString(what()); }
    int exitCode() const { return FExitCode; }

private:
    int FExitCode;
};
