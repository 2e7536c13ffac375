#pragma once

#include <functional>

namespace fb {

// What happens to SIGINT and SIGTERM once the client library has an attachment.
//
// The library installs its own handlers at the first attach; on a signal its shutdown
// thread closes every attachment (later calls fail with "connection shutdown") and the
// process keeps running. That thread is started racily in libfbclient 3.0.11: in about
// a third of the runs on a busy machine it is gone before the first signal, and the
// signals are then swallowed for good. So once a handler is set, this layer takes the
// two signals back after every attach: the first one makes a watcher thread run the
// library's shutdown (fb_shutdown with the signal reason) and then call the handler;
// a second signal has the default action, so a stuck program still dies.
//
// The handler runs on that watcher thread, after the attachments are closed: it must
// only hand work to the main thread (e.g. a queued call that quits the event loop).
// It is also called when the library's own shutdown thread gets the signal first
// (registered through fb_shutdown_callback for the fb_shut_exit step, where the library
// expects callbacks to end the program; they return 0: refusing the shutdown at the
// confirmation step leaves the engine half shut and a later detach spins forever).
// Replaces an earlier handler. With an empty handler the signal ends the process after
// the attachments are closed.
void setShutdownSignalHandler(std::function<void()> handler);

namespace detail {
// Called after attaching or creating a database: takes SIGINT/SIGTERM back from the
// library when a handler is set.
void claimShutdownSignals();
} // namespace detail

} // namespace fb
