#pragma once

// Internal: the input message for a statement's parameter values.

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

} // namespace fb::detail
