#include "FbShutdown.h"

#include "FbApi.h"

#include <ibase.h>
#include <mutex>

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

// fb_shut_exit is the step where the library expects callbacks to end the process or
// make the main thread do it; returning 0 lets the shutdown go on.
int onShutdown(const int reason, const int mask, void*)
{
    if (mask == fb_shut_exit && reason == fb_shutrsn_signal) {
        std::function<void()> handler;
        {
            std::lock_guard lock(handlerMutex());
            handler = handlerSlot();
        }
        if (handler) {
            try {
                handler();
            } catch (...) {
            }
        }
    }
    return 0;
}

} // namespace

void setShutdownSignalHandler(std::function<void()> handler)
{
    {
        std::lock_guard lock(handlerMutex());
        handlerSlot() = std::move(handler);
    }
    static std::once_flag registered;
    std::call_once(registered, [] {
        ISC_STATUS_ARRAY status{};
        if (fb_shutdown_callback(status, onShutdown, fb_shut_exit, nullptr))
            throw detail::errorFromVector(status);
    });
}

} // namespace fb
