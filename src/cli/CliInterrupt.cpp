/*
 * Keeps one flag, set by SIGINT or SIGTERM, that commands poll through requested().
 */
#include "CliInterrupt.h"

#include <csignal>

namespace {

volatile sig_atomic_t gRequested = 0;

void onSignal(int)
{
    // Setting both signals back to SIG_DFL here makes a second signal end the process.
    gRequested = 1;
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGINT, &dfl, nullptr);
    sigaction(SIGTERM, &dfl, nullptr);
}

} // namespace

namespace CliInterrupt {

void install()
{
    // Once a signal has come, the default handlers stay, so installing again after attach does not
    // catch a second signal.
    if (gRequested)
        return;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool requested()
{
    return gRequested != 0;
}

} // namespace CliInterrupt
