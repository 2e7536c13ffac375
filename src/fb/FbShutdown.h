#pragma once

#include <functional>

namespace fb {

// What happens to SIGINT and SIGTERM once the client library has an attachment.
//
// The library installs its own handlers at the first attach; on a signal its shutdown
// thread closes every attachment (later calls fail with "connection shutdown") and the
// process keeps running. Closing attachments from another thread while the program's own
// thread still fetches from a cursor crashes the program, so once a handler is set, this
// layer takes the two signals back after every attach: the first one makes a watcher thread
// call the handler, and the attachments stay as they are for their owner to close; a second
// signal has the default action, so a stuck program still dies.
//
// The handler runs on that watcher thread: it must only hand work to the thread that owns
// the connection (e.g. a queued call that saves, detaches and quits the event loop). Owners
// are session threads (FbSession.h): an embedded detach made on the thread the signal
// interrupted was seen to spin in the engine, one made on a session's worker never.
// It is also called when the library's own shutdown thread gets the signal first (it took
// the signal before it was taken back; registered through fb_shutdown_callback for the
// fb_shut_exit step, where the library expects callbacks to end the program; they return 0:
// refusing the shutdown at the confirmation step leaves the engine half shut and a later
// detach spins forever); the attachments are gone then.
// Replaces an earlier handler. With an empty handler the signal ends the process at once.
void setShutdownSignalHandler(std::function<void()> handler);

namespace detail {
// Called after attaching or creating a database: takes SIGINT/SIGTERM back from the
// library when a handler is set.
void claimShutdownSignals();
} // namespace detail

} // namespace fb
