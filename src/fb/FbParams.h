#pragma once

// Internal: the input message for a statement's parameter values, and the attach parameters
// that are numbers.

#include "FbApi.h"
#include "FbStatement.h"

#include <optional>
#include <vector>

namespace fb::detail {

struct InputMessage
{
    Ref<Firebird::IMessageMetadata> metadata; // null when there are no parameters
    std::vector<unsigned char> buffer;
};

// Every value must be set. Blob contents are written in the given transaction.
InputMessage buildInputMessage(Firebird::IMessageMetadata* statementInput,
                               const std::vector<std::optional<Value>>& values, const TextCodec& codec,
                               Firebird::IAttachment* attachment, Firebird::ITransaction* transaction);

// The attach parameter lines that take a number ("connect_timeout=15"): their tag, or 0.
unsigned char numericAttachTag(const QString& key);

// Every attachment waits at most this long for a server to answer the connect, and has the
// server and client exchange a packet after this much silence, so a dead link shows as an
// error instead of a frozen window; lines naming them win.
inline constexpr int ConnectTimeoutSeconds = 15;
inline constexpr int KeepAliveSeconds = 30;
void addNetworkDefaults(Firebird::IXpbBuilder* dpb, const QStringList& paramLines);

} // namespace fb::detail
