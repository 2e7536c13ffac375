/*
 * Application object that turns SIGTERM and SIGINT into a Qt signal. The handler only writes a
 * byte into a socket pair; a QSocketNotifier on the other end reads it in the event loop and emits
 * terminationRequested once. notify wraps each event delivery: cancellations stay silent, the
 * failure filter looks first, and anything else is shown through the prompt or a message box.
 */
#include "TarnwickApplication.h"

#include "FbSession.h"

#include "FbError.h"
#include "Prompt.h"

#include <QIcon>
#include <QMessageBox>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Index 0 is written by the handler and index 1 is read by the notifier; both stay -1 until
// socketpair succeeds.
int gSignalFd[2] = {-1, -1};

// The handler does nothing but write(), which may be called from a signal handler; the result is
// ignored.
extern "C" void onTerminateSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(gSignalFd[0], &byte, 1);
}

} // namespace

TarnwickApplication::TarnwickApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The desktop matches the windows to the menu entry, and its icon, by this name.
    setDesktopFileName(QStringLiteral("org.tarnwick.Tarnwick"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/org.tarnwick.Tarnwick.svg")));
    installSignalHandlers();
}

TarnwickApplication::~TarnwickApplication()
{
    // Default handling is restored, so a later signal no longer goes to the notifier's socket.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

void TarnwickApplication::installSignalHandlers()
{
    // The socket pair and notifier are made only once; later calls only install the handlers
    // again.
    if (!FSignalNotifier) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalFd) != 0)
            return;
        FSignalNotifier = new QSocketNotifier(gSignalFd[1], QSocketNotifier::Read, this);
        connect(FSignalNotifier, &QSocketNotifier::activated, this, &TarnwickApplication::readSignal);
    }
    struct sigaction sa = {};
    sa.sa_handler = onTerminateSignal;
    sigemptyset(&sa.sa_mask);
    // With SA_RESTART, system calls interrupted by the signal resume instead of failing.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

void TarnwickApplication::requestTermination()
{
    // Goes through the same path as a real signal, and only once the socket pair exists.
    if (gSignalFd[0] >= 0)
        onTerminateSignal(SIGTERM);
}

void TarnwickApplication::readSignal()
{
    char buffer[16];
    // Reads up to 16 bytes, so several pending signals are drained by one read.
    [[maybe_unused]] ssize_t n = ::read(gSignalFd[1], buffer, sizeof buffer);
    // Later bytes are drained but emit nothing more, so terminationRequested fires at most once.
    if (FTerminationSent)
        return;
    FTerminationSent = true;
    emit terminationRequested();
}

bool TarnwickApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        // After a caught exception, false is returned: the event counts as unhandled and the loop
        // keeps running.
        return QApplication::notify(receiver, event);
    } catch (const fb::Error& e) {
        // The user stopped it; the status bar says so, a box would only repeat it.
        if (fb::Session::isCancellation(e))
            return false;
        if (!filtered(e))
            reportException(e.message(), QString());
    } catch (const std::exception& e) {
        if (!filtered(e))
            reportException(QString::fromUtf8(e.what()), QString());
    }
    return false;
}

bool TarnwickApplication::filtered(const std::exception& failure) const
{
    return FFailureFilter && FFailureFilter->failureHandled(failure);
}

void TarnwickApplication::reportException(const QString& message, const QString& details)
{
    if (FPrompt) {
        FPrompt->error(message, details);
        return;
    }
    // Without a prompt, a plain critical box over the active window is used.
    QMessageBox::critical(activeWindow(), QStringLiteral("Tarnwick"), message, QMessageBox::Ok);
}
