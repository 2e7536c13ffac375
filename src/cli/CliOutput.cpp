#include "CliOutput.h"

#include <cstdio>
#include <unistd.h>

namespace {

bool gProgressWritten = false;

} // namespace

namespace CliOutput {

void writeOut(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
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
    static const bool terminal = isatty(STDERR_FILENO) == 1;
    return terminal;
}

void progress(const QString& text)
{
    if (!progressShown())
        return;
    std::fprintf(stderr, "\r%s\033[K", text.toLocal8Bit().constData());
    std::fflush(stderr);
    gProgressWritten = true;
}

void endProgress()
{
    if (!gProgressWritten)
        return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    gProgressWritten = false;
}

} // namespace CliOutput
