/*
 * Writes results to standard output, and messages plus a one-line progress display to standard
 * error. The progress line is redrawn in place and tracked by gProgressWritten. error and note
 * wipe it first, so each message starts on a clean line.
 */
#include "CliOutput.h"

#include "CliError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

bool gProgressWritten = false;

} // namespace

namespace CliOutput {

void writeOut(const QByteArray& bytes)
{
    // Flushed at once, so a full disk or a closed pipe is reported, not lost at exit.
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
        std::fflush(stdout) != 0) {
        // errno is saved before clearerr and the message-building calls run.
        const int error = errno;
        std::clearerr(stdout);
        throw CliError(QStringLiteral("Cannot write to standard output: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(error))));
    }
}

void error(const QString& message)
{
    endProgress();
    std::fprintf(stderr, "tarnwick-cli: %s\n", message.toLocal8Bit().constData());
}

void note(const QString& message)
{
    endProgress();
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

bool progressShown()
{
    // Checked once per process; progress is drawn only when standard error is a terminal.
    static const bool terminal = isatty(STDERR_FILENO) == 1;
    return terminal;
}

void progress(const QString& text)
{
    if (!progressShown())
        return;
    // The carriage return goes back to the start of the line, and ESC[K clears whatever a longer
    // earlier text left behind.
    std::fprintf(stderr, "\r%s\033[K", text.toLocal8Bit().constData());
    std::fflush(stderr);
    gProgressWritten = true;
}

void endProgress()
{
    if (!gProgressWritten)
        return;
    // Clears the line only when a progress text was drawn, so messages never wipe other output.
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    gProgressWritten = false;
}

} // namespace CliOutput
