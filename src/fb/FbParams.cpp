/*
 * Fills the input message of a prepared statement. For each value, slotFor picks the type it will
 * travel as, often not the parameter's declared type, so the server converts it. buildInputMessage
 * retypes a builder taken from the statement's input metadata to match, builds the new metadata,
 * then writes null flags and data at the offsets of that layout, writing blob content first to get
 * its id. The remaining helpers add numeric and default network items to an attach DPB.
 */
#include "FbParams.h"

#include "FbCharset.h"

#include <cstring>

namespace fb::detail {

namespace {

// Character set ids 0 (NONE) and 1 (OCTETS) never pick a per-parameter codec; OCTETS bytes go as
// they are.
constexpr unsigned charsetOctets = 1;

// How one parameter travels in the message we build.
struct Slot
{
    unsigned type = 0;
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned charSet = 0;
    QByteArray bytes; // text, octets or blob content
    bool null = true;
};

Slot slotFor(const Value& value, unsigned paramType, int paramSubType, unsigned paramCharSet,
             const TextCodec& codec, int index)
{
    Slot slot;
    slot.null = value.isNull();
    if (slot.null)
        return slot;

    // Text or bytes for a declared blob travel as a blob with the parameter's subtype and
    // character set; length is the size of the blob id, and the content is written later.
    if (paramType == SQL_BLOB && (value.isText() || value.isBinary())) {
        slot.type = SQL_BLOB;
        slot.subType = paramSubType;
        slot.charSet = paramCharSet;
        slot.length = sizeof(ISC_QUAD);
        slot.bytes = value.isText() ? codec.encode(value.toString()) : value.toBytes();
        return slot;
    }

    // Otherwise the value's own kind decides: text-like kinds go as VARCHAR in the codec's set,
    // bytes as VARCHAR OCTETS, and exact numbers, dates, times and booleans in native form.
    switch (value.kind()) {
    case ValueKind::Text:
    case ValueKind::TextBlob:
    case ValueKind::Int128: // the server converts its own text back exactly
    case ValueKind::DecFloat:
    case ValueKind::TimeTz:
    case ValueKind::TimestampTz:
        slot.type = SQL_VARYING;
        slot.bytes = codec.encode(value.toString());
        slot.charSet = codec.id();
        break;
    case ValueKind::Octets:
    case ValueKind::BinaryBlob:
        slot.type = SQL_VARYING;
        slot.bytes = value.toBytes();
        slot.charSet = charsetOctets;
        break;
    case ValueKind::SmallInt:
    case ValueKind::Integer:
    case ValueKind::BigInt:
    case ValueKind::Numeric:
        slot.type = SQL_INT64;
        slot.length = sizeof(ISC_INT64);
        // Every integer kind and NUMERIC travel as a 64-bit integer, carrying the value's scale
        // only for NUMERIC.
        slot.scale = value.kind() == ValueKind::Numeric ? value.scale() : 0;
        return slot;
    case ValueKind::Float:
        slot.type = SQL_FLOAT;
        slot.length = sizeof(float);
        return slot;
    case ValueKind::Double:
        slot.type = SQL_DOUBLE;
        slot.length = sizeof(double);
        return slot;
    case ValueKind::Date:
        slot.type = SQL_TYPE_DATE;
        slot.length = sizeof(ISC_DATE);
        return slot;
    case ValueKind::Time:
        slot.type = SQL_TYPE_TIME;
        slot.length = sizeof(ISC_TIME);
        return slot;
    case ValueKind::Timestamp:
        slot.type = SQL_TIMESTAMP;
        slot.length = sizeof(ISC_TIMESTAMP);
        return slot;
    case ValueKind::Boolean:
        slot.type = SQL_BOOLEAN;
        slot.length = sizeof(FB_BOOLEAN);
        return slot;
    default:
        throw Error(QStringLiteral("A %1 value cannot be sent as parameter %2")
                        .arg(valueKindName(value.kind()))
                        .arg(index + 1));
    }
    // Text kinds: one byte at least, the builder rejects empty VARCHARs.
    if (slot.bytes.size() > 32765)
        throw Error(QStringLiteral("Parameter %1 is too long for a string (%2 bytes)")
                        .arg(index + 1)
                        .arg(slot.bytes.size()));
    // An empty string gets length 1, yet its VARCHAR length prefix written later is 0, so the
    // server still receives an empty string.
    slot.length = unsigned(qMax<qsizetype>(1, slot.bytes.size()));
    return slot;
}

// memcpy writes the value at any byte offset, whatever its alignment.
template <class T> void put(std::vector<unsigned char>& buffer, unsigned offset, T value)
{
    std::memcpy(buffer.data() + offset, &value, sizeof value);
}

} // namespace

InputMessage buildInputMessage(Firebird::IMessageMetadata* statementInput,
                               const std::vector<std::optional<Value>>& values, const TextCodec& codec,
                               Firebird::IAttachment* attachment, Firebird::ITransaction* transaction)
{
    InputMessage message;
    // No values: the message has neither metadata nor buffer.
    if (values.empty())
        return message;

    Status st;
    std::vector<Slot> encoded;
    encoded.reserve(values.size());
    Ref<Firebird::IMetadataBuilder> builder(statementInput->getBuilder(st.get()));
    st.check();
    for (unsigned i = 0; i < values.size(); ++i) {
        // values is indexed in step with the statement's parameters; an entry left unset is
        // refused, counted from 1.
        if (!values[i])
            throw Error(QStringLiteral("Parameter %1 has no value").arg(i + 1));
        // Clearing the low bit drops the nullable flag, e.g. 449 becomes 448, so the type compares
        // against the SQL_ constants.
        const unsigned type = statementInput->getType(st.get(), i) & ~1u;
        st.check();
        const int subType = statementInput->getSubType(st.get(), i);
        st.check();
        // Only the low byte is the character set; the rest carries the collation.
        const unsigned charSet = statementInput->getCharSet(st.get(), i) & 0xFF;
        st.check();
        // On a NONE connection parameters still carry their column's character set;
        // encoding for it lets the server store the text as meant.
        const TextCodec* paramCodec = charSet > charsetOctets ? TextCodec::find(charSet) : nullptr;
        // A codec is picked per parameter only for sets above OCTETS that this build knows;
        // otherwise the connection's codec is used.
        encoded.push_back(
            slotFor(*values[i], type, subType, charSet, paramCodec ? *paramCodec : codec, int(i)));
        const Slot& slot = encoded.back();
        if (slot.null) {
            // A NULL keeps the parameter's own type; an untyped one (SQL_NULL) stays as is.
            continue;
        }
        // The builder's fields are overwritten with the slot's, so the server sees the type sent
        // and converts it to the declared one.
        builder->setType(st.get(), i, slot.type);
        st.check();
        builder->setSubType(st.get(), i, slot.type == SQL_BLOB ? slot.subType : 0);
        st.check();
        builder->setLength(st.get(), i, slot.length);
        st.check();
        builder->setScale(st.get(), i, slot.scale);
        st.check();
        builder->setCharSet(st.get(), i, slot.charSet);
        st.check();
    }
    // Offsets and the message length exist only once all types are set, hence the second loop.
    message.metadata.reset(builder->getMetadata(st.get()));
    st.check();
    Firebird::IMessageMetadata* meta = message.metadata.get();
    const unsigned size = meta->getMessageLength(st.get());
    st.check();
    message.buffer.assign(size, 0);

    for (unsigned i = 0; i < encoded.size(); ++i) {
        const Slot& slot = encoded[i];
        const unsigned nullOffset = meta->getNullOffset(st.get(), i);
        st.check();
        // Every parameter, NULL or not, gets its indicator: -1 for NULL, 0 otherwise.
        put<short>(message.buffer, nullOffset, slot.null ? -1 : 0);
        if (slot.null)
            continue;
        const unsigned offset = meta->getOffset(st.get(), i);
        st.check();
        const Value& value = *values[i];
        switch (slot.type) {
        case SQL_VARYING:
            // VARCHAR layout: a 2-byte length, then the bytes; the slot length reserved room for
            // them.
            put<quint16>(message.buffer, offset, quint16(slot.bytes.size()));
            std::memcpy(message.buffer.data() + offset + 2, slot.bytes.constData(),
                        size_t(slot.bytes.size()));
            break;
        case SQL_BLOB:
            // The blob is created within the given transaction now, and only its id goes into the
            // message.
            put<ISC_QUAD>(message.buffer, offset, writeBlob(attachment, transaction, slot.bytes));
            break;
        case SQL_INT64:
            put<ISC_INT64>(message.buffer, offset, value.unscaled());
            break;
        case SQL_FLOAT:
            put<float>(message.buffer, offset, float(value.toDouble()));
            break;
        case SQL_DOUBLE:
            put<double>(message.buffer, offset, value.toDouble());
            break;
        case SQL_TYPE_DATE:
            put<ISC_DATE>(message.buffer, offset, value.iscDate());
            break;
        case SQL_TYPE_TIME:
            put<ISC_TIME>(message.buffer, offset, value.iscTime());
            break;
        case SQL_TIMESTAMP:
            put<ISC_TIMESTAMP>(message.buffer, offset, ISC_TIMESTAMP{value.iscDate(), value.iscTime()});
            break;
        case SQL_BOOLEAN:
            put<FB_BOOLEAN>(message.buffer, offset, value.toBool() ? FB_TRUE : FB_FALSE);
            break;
        }
    }
    return message;
}

// 0 means the key is not numeric, so attach goes on to the string tags.
unsigned char numericAttachTag(const QString& key)
{
    if (key == QLatin1String("connect_timeout"))
        return isc_dpb_connect_timeout;
    if (key == QLatin1String("dummy_packet_interval"))
        return isc_dpb_dummy_packet_interval;
    return 0;
}

// Normalises names as attach does, so "ISC_DPB_CONNECT_TIMEOUT=5" counts as named and no default
// is added for it.
void addNetworkDefaults(Firebird::IXpbBuilder* dpb, const QStringList& paramLines)
{
    auto named = [&paramLines](const char* key) {
        for (const QString& line : paramLines) {
            QString name = line.section(QLatin1Char('='), 0, 0).trimmed().toLower();
            if (name.startsWith(QLatin1String("isc_dpb_")))
                name = name.mid(8);
            if (name == QLatin1String(key))
                return true;
        }
        return false;
    };
    Status st;
    if (!named("connect_timeout")) {
        dpb->insertInt(st.get(), isc_dpb_connect_timeout, ConnectTimeoutSeconds);
        st.check();
    }
    if (!named("dummy_packet_interval")) {
        dpb->insertInt(st.get(), isc_dpb_dummy_packet_interval, KeepAliveSeconds);
        st.check();
    }
}

} // namespace fb::detail
