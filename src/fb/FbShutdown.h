#pragma once

#include <functional>

namespace fb {

// Once the client library is loaded and has an attachment, it owns SIGINT and SIGTERM:
// on such a signal its own shutdown thread closes every attachment (later calls fail
// with "connection shutdown") and the process keeps running; further signals are
// ignored. The handler is called from that thread after the attachments are closed,
// so it must only hand work to the main thread (e.g. a queued call that quits the
// event loop). Refusing the shutdown from the confirmation step is not offered: the
// library then leaves the engine half shut and a later detach spins forever.
// Replaces any earlier handler; an empty function disables it.
void setShutdownSignalHandler(std::function<void()> handler);

} // namespace fb
