#pragma once

// Messages of Firebird 4 error codes that the 3.0 client's message file does not hold
// (it prints "unknown ISC error <code>" for them).

#include <QString>
#include <firebird/Interface.h>
#include <optional>

namespace fb::detail {

// When cursor points at an isc_arg_gds entry of such a code: its message with the arguments
// that follow filled in, and cursor moved past them, as fb_interpret moves it. nullopt (cursor
// unchanged) for every other entry.
std::optional<QString> laterServerMessage(const ISC_STATUS*& cursor);

} // namespace fb::detail
