#include "FbShutdown.h"

#include "FbApi.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ibase.h>
#include <mutex>
#include <semaphore.h>
#include <thread>

namespace fb {

namespace {

std::mutex& handlerMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<void()>& handlerSlot()
{
    static std::function<void()> handler;
    return handler;
}

sem_t wakeup;
volatile sig_atomic_t receivedSignal = 0;
std::atomic<bool> installed{false};
std::atomic<bool> signalled{false};
std::atomic<bool> handlerCalled{false};

void callHandlerOnce()
{
    if (handlerCalled.exchange(true))
        return;
    std::function<void()> handler;
    {
        std::lock_guard lock(handlerMutex());
        handler = handlerSlot();
    }
    if (!handler) {
        // Nobody wants to hear about it: end the process the way the signal would have.
        std::signal(receivedSignal ? int(receivedSignal) : SIGTERM, SIG_DFL);
        std::raise(receivedSignal ? int(receivedSignal) : SIGTERM);
        return;
    }
    try {
        handler();
    } catch (...) {
    }
}

// Called by the library's own shutdown (when its thread caught the signal first).
int onLibraryShutdown(const int reason, const int mask, void*)
{
    if (mask == fb_shut_exit && reason == fb_shutrsn_signal)
        callHandlerOnce();
    return 0;
}

// Async-signal-safe only: restore the default action and wake the watcher.
void onSignal(int signo)
{
    const int savedErrno = errno;
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGINT, &dfl, nullptr);
    sigaction(SIGTERM, &dfl, nullptr);
    if (!receivedSignal)
        receivedSignal = signo;
    sem_post(&wakeup);
    errno = savedErrno;
}

void watch()
{
    while (sem_wait(&wakeup) != 0) {
    }
    signalled = true;
    // No fb_shutdown here: it would pull the attachments from under the thread that uses them
    // (a crash with an open cursor). The handler has their owner save, close and detach.
    callHandlerOnce();
}

bool isOurs(int signo)
{
    struct sigaction current = {};
    sigaction(signo, nullptr, &current);
    return current.sa_handler == onSignal;
}

} // namespace

void setShutdownSignalHandler(std::function<void()> handler)
{
    {
        std::lock_guard lock(handlerMutex());
        handlerSlot() = std::move(handler);
    }
    static std::once_flag setup;
    std::call_once(setup, [] {
        sem_init(&wakeup, 0, 0);
        ISC_STATUS_ARRAY status{};
        if (fb_shutdown_callback(status, onLibraryShutdown, fb_shut_exit, nullptr))
            throw detail::errorFromVector(status);
        std::thread(watch).detach();
        installed = true;
    });
    detail::claimShutdownSignals();
}

namespace detail {

void claimShutdownSignals()
{
    if (!installed || signalled || receivedSignal)
        return;
    if (isOurs(SIGINT) && isOurs(SIGTERM))
        return;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace detail

} // namespace fb
