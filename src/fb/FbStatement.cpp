/*
 * Wraps a Firebird DSQL statement. prepare() encodes the SQL with the connection's codec, prepares
 * it on the attachment, and reads the statement type, cursor flag and input/output metadata. That
 * metadata becomes ColumnInfo lists plus a per-column Field layout inside the output buffer FRow.
 * execute() and open() build an input message from the stored parameter values; execute() writes
 * any single output row into FRow, while open() starts a cursor whose fetch() refills FRow one row
 * at a time. value() decodes a column from FRow only when asked, and blob contents are read lazily
 * and cached per column. reset() releases every handle and clears all derived state, and it is
 * also prepare()'s error path.
 */
#include "FbStatement.h"

#include "FbApi.h"
#include "FbCharset.h"
#include "FbConnection.h"
#include "FbParams.h"
#include "FbServerText.h"
#include "FbTransaction.h"

#include <algorithm>
#include <cstring>

namespace fb {

using namespace detail;

// Per-column decoding data copied from ColumnInfo, plus the byte positions of the value and its
// null indicator inside FRow.
struct Statement::Field
{
    unsigned type;
    unsigned offset;
    // Offset of the 16-bit null indicator; any nonzero short stored there means NULL.
    unsigned nullOffset;
    unsigned length;
    int scale;
    // Declared character count, used to trim multi-byte CHAR text that is padded to its byte
    // length.
    int charLength;
    ValueKind kind;
    // Chosen by codecFor from the column's character set and the connection's codec.
    const TextCodec* codec;
};

// Reference-holding Firebird interfaces: the prepared statement, the open cursor (empty when
// closed), and the input and output message metadata. The header only forward-declares this
// struct.
struct Statement::Handles
{
    Ref<Firebird::IStatement> statement;
    Ref<Firebird::IResultSet> cursor;
    Ref<Firebird::IMessageMetadata> input;
    Ref<Firebird::IMessageMetadata> output;
};

namespace {

// Firebird character set ids: NONE passes bytes through unconverted, and OCTETS marks binary text.
constexpr unsigned charsetNone = 0;
constexpr unsigned charsetOctets = 1;

// Maps the code from IStatement::getType to StatementType; any code not listed becomes Other.
StatementType typeFromInfo(unsigned info)
{
    switch (info) {
    case isc_info_sql_stmt_select:
        return StatementType::Select;
    case isc_info_sql_stmt_select_for_upd:
        return StatementType::SelectForUpdate;
    case isc_info_sql_stmt_insert:
        return StatementType::Insert;
    case isc_info_sql_stmt_update:
        return StatementType::Update;
    case isc_info_sql_stmt_delete:
        return StatementType::Delete;
    case isc_info_sql_stmt_ddl:
        return StatementType::Ddl;
    case isc_info_sql_stmt_exec_procedure:
        return StatementType::ExecProcedure;
    case isc_info_sql_stmt_start_trans:
        return StatementType::StartTransaction;
    case isc_info_sql_stmt_commit:
        return StatementType::Commit;
    case isc_info_sql_stmt_rollback:
        return StatementType::Rollback;
    case isc_info_sql_stmt_set_generator:
        return StatementType::SetGenerator;
    case isc_info_sql_stmt_savepoint:
        return StatementType::Savepoint;
    default:
        return StatementType::Other;
    }
}

// Text types are Octets only in character set OCTETS. Integer types with a nonzero scale become
// Numeric, e.g. SQL_LONG with scale -2 is Numeric while scale 0 is Integer. Blobs are TextBlob
// only for subtype 1.
ValueKind kindOf(unsigned type, int subType, int scale, unsigned charSet)
{
    switch (type) {
    case SQL_TEXT:
    case SQL_VARYING:
        return charSet == charsetOctets ? ValueKind::Octets : ValueKind::Text;
    case SQL_SHORT:
        return scale ? ValueKind::Numeric : ValueKind::SmallInt;
    case SQL_LONG:
        return scale ? ValueKind::Numeric : ValueKind::Integer;
    case SQL_INT64:
        return scale ? ValueKind::Numeric : ValueKind::BigInt;
    case SQL_FLOAT:
        return ValueKind::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ValueKind::Double;
    case SQL_TYPE_DATE:
        return ValueKind::Date;
    case SQL_TYPE_TIME:
        return ValueKind::Time;
    case SQL_TIMESTAMP:
        return ValueKind::Timestamp;
    case SQL_BOOLEAN:
        return ValueKind::Boolean;
    case SQL_BLOB:
        return subType == 1 ? ValueKind::TextBlob : ValueKind::BinaryBlob;
    case SQL_ARRAY:
        return ValueKind::Array;
    case SQL_NULL:
        return ValueKind::Null;
    default:
        return ValueKind::Unsupported;
    }
}

// Text in a NONE column arrives untouched; on a UTF-8 connection it is read like NONE.
const TextCodec* codecFor(unsigned charSet, const TextCodec& connectionCodec)
{
    if (charSet == charsetNone)
        return connectionCodec.family() == TextCodec::Family::Utf8 ? &TextCodec::none() : &connectionCodec;
    // Any other set uses its own codec when known; an unknown id falls back to the connection's
    // codec rather than failing.
    const TextCodec* codec = TextCodec::find(charSet);
    return codec ? codec : &connectionCodec;
}

// Builds one ColumnInfo per message field. Null metadata, meaning no parameters or no output,
// gives an empty list. Names arrive as C strings and are decoded with the connection codec.
QList<ColumnInfo> describe(Firebird::IMessageMetadata* meta, const TextCodec& codec)
{
    QList<ColumnInfo> result;
    if (!meta)
        return result;
    Status st;
    const unsigned count = meta->getCount(st.get());
    // A failed count throws before any column is read.
    st.check();
    auto text = [&](const char* s) { return s ? codec.decode(s, qstrlen(s)) : QString(); };
    for (unsigned i = 0; i < count; ++i) {
        ColumnInfo c;
        c.name = text(meta->getField(st.get(), i));
        c.relation = text(meta->getRelation(st.get(), i));
        c.owner = text(meta->getOwner(st.get(), i));
        c.alias = text(meta->getAlias(st.get(), i));
        // The low bit of the type code is the nullable flag; clearing it gives the plain SQL type,
        // so a nullable VARCHAR's odd code becomes SQL_VARYING.
        c.sqlType = meta->getType(st.get(), i) & ~1u;
        c.subType = meta->getSubType(st.get(), i);
        c.scale = meta->getScale(st.get(), i);
        c.length = meta->getLength(st.get(), i);
        // Only the low byte is kept as the character set id.
        c.charSetId = meta->getCharSet(st.get(), i) & 0xFF;
        c.nullable = meta->isNullable(st.get(), i);
        // One status serves all the getters above and is checked once per column.
        st.check();
        c.kind = kindOf(c.sqlType, c.subType, c.scale, c.charSetId);
        if (c.kind == ValueKind::Text || c.kind == ValueKind::Octets) {
            const TextCodec* cs = TextCodec::find(c.charSetId);
            // Length is in bytes, so the character count divides by the set's maximum bytes per
            // character, e.g. 80 bytes in a 4-byte set gives 20. An unknown set counts one byte
            // per character.
            c.charLength = int(c.length) / (cs ? cs->bytesPerChar() : 1);
        }
        result.append(c);
    }
    return result;
}

// Copies sizeof(T) bytes out of the message buffer, so a field at an unaligned offset is read
// without a misaligned pointer cast.
template <class T> T get(const unsigned char* buffer, unsigned offset)
{
    T value;
    std::memcpy(&value, buffer + offset, sizeof value);
    return value;
}

} // namespace

// A catalog-declared type (declaredType) takes precedence; otherwise sqlType decides. Scaled
// integers show as NUMERIC whose precision is fixed by the storage size, e.g. SQL_LONG with scale
// -2 gives NUMERIC(9,2).
QString ColumnInfo::typeName() const
{
    auto exact = [this](const char* plain, int precision) {
        return scale ? QStringLiteral("NUMERIC(%1,%2)").arg(precision).arg(-scale)
                     : QString::fromLatin1(plain);
    };
    switch (declaredType) {
    case catalogDecFloat16:
        return QStringLiteral("DECFLOAT(16)");
    case catalogDecFloat34:
        return QStringLiteral("DECFLOAT(34)");
    case catalogInt128:
        // INT128 with subtype 1 or 2, or with a scale, shows as NUMERIC or DECIMAL, with precision
        // defaulting to 38 when unrecorded; e.g. subtype 2, precision 0, scale -4 gives
        // DECIMAL(38,4).
        if (subType == 1 || subType == 2 || scale != 0)
            return QStringLiteral("%1(%2,%3)")
                .arg(subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC"))
                .arg(precision > 0 ? precision : 38)
                .arg(-scale);
        return QStringLiteral("INT128");
    case catalogTimeTz:
        return QStringLiteral("TIME WITH TIME ZONE");
    case catalogTimestampTz:
        return QStringLiteral("TIMESTAMP WITH TIME ZONE");
    default:
        break;
    }
    switch (sqlType) {
    case SQL_TEXT:
        return QStringLiteral("CHAR(%1)").arg(charLength);
    case SQL_VARYING:
        return QStringLiteral("VARCHAR(%1)").arg(charLength);
    case SQL_SHORT:
        return exact("SMALLINT", 4);
    case SQL_LONG:
        return exact("INTEGER", 9);
    case SQL_INT64:
        return exact("BIGINT", 18);
    case SQL_BLOB:
        if (subType == 1)
            return QStringLiteral("BLOB SUB_TYPE TEXT");
        if (subType == 0)
            return QStringLiteral("BLOB SUB_TYPE BINARY");
        return QStringLiteral("BLOB SUB_TYPE %1").arg(subType);
    default:
        // Any other type falls back to the generic name of its kind.
        return valueKindName(kind);
    }
}

Statement::Statement(Connection& connection, Transaction& transaction)
    : FConnection(&connection), FTransaction(&transaction), FHandles(std::make_unique<Handles>())
{
    // Registers with the connection, which keeps a list of its live statements.
    connection.FStatements.push_back(this);
}

Statement::~Statement()
{
    // Frees the cursor and server statement first; reset() is noexcept, so the destructor cannot
    // throw from here.
    reset();
    // When FConnection is null, there is no connection list to leave.
    if (FConnection) {
        auto& list = FConnection->FStatements;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

bool Statement::isPrepared() const
{
    return bool(FHandles->statement);
}

bool Statement::isOpen() const
{
    return bool(FHandles->cursor);
}

// Returns the object to the unprepared state: closes the cursor, frees the server statement, and
// clears metadata, buffers, parameter values, blob cache and the cached plan. Errors are swallowed
// rather than thrown.
void Statement::reset() noexcept
{
    close();
    if (FHandles->statement) {
        Status st;
        FHandles->statement->free(st.get());
        // After a successful free() the handle is dropped. Either way the next line leaves the
        // handle empty, so isPrepared() is false afterwards.
        if (!st.failed())
            FHandles->statement.drop();
        FHandles->statement.reset();
    }
    FHandles->input.reset();
    FHandles->output.reset();
    FType = StatementType::Unknown;
    FHasCursor = false;
    FHasRow = false;
    FHasBlobs = false;
    FRawPlan.reset();
    FColumns.clear();
    FParameters.clear();
    FFields.clear();
    FRow.clear();
    FParamValues.clear();
    FBlobCache.clear();
}

void Statement::prepare(const QString& sql)
{
    prepare(sql, *FTransaction);
}

void Statement::prepare(const QString& sql, Transaction& prepareIn)
{
    // Resetting first means a failed prepare leaves the statement unprepared instead of still
    // holding the previous one.
    reset();
    if (!FConnection)
        throw Error(QStringLiteral("The statement's connection no longer exists"));
    Firebird::IAttachment* attachment = FConnection->handle();
    if (!attachment)
        throw Error(QStringLiteral("The connection is not attached"));
    if (!prepareIn.isActive())
        throw Error(QStringLiteral("The transaction is not active"));
    const TextCodec& codec = FConnection->codec();
    // The metadata names returned below are decoded with this same codec.
    const QByteArray text = codec.encode(sql);

    if (FConnection)
        FConnection->noteCall();
    Status st;
    Handles& h = *FHandles;
    // Counts every prepare attempt in the connection's traffic statistics, including failed ones.
    ++FConnection->FTraffic.prepares;
    // PREPARE_PREFETCH_METADATA has the metadata sent along with the prepare, so the getters that
    // follow need no further round trips.
    h.statement.reset(attachment->prepare(st.get(), prepareIn.handle(), unsigned(text.size()),
                                          text.constData(), SQL_DIALECT_V6,
                                          Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    st.check();
    // Any failure once the handle exists resets everything before rethrowing, so no field
    // describes a half-prepared statement.
    try {
        FType = typeFromInfo(h.statement->getType(st.get()));
        st.check();
        FHasCursor = h.statement->getFlags(st.get()) & Firebird::IStatement::FLAG_HAS_CURSOR;
        st.check();
        h.input.reset(h.statement->getInputMetadata(st.get()));
        st.check();
        h.output.reset(h.statement->getOutputMetadata(st.get()));
        st.check();
        FParameters = describe(h.input.get(), codec);
        FColumns = describe(h.output.get(), codec);
        // The connection's declared-type lookup amends the columns. The query runs in this
        // statement's own transaction, not in prepareIn.
        FConnection->declaredTypes().apply(*FConnection, *FTransaction, FColumns);

        FFields.reserve(size_t(FColumns.size()));
        // Index i in FFields matches FColumns and the output message layout, because the offsets
        // come from the same output metadata.
        for (unsigned i = 0; i < unsigned(FColumns.size()); ++i) {
            const ColumnInfo& c = FColumns.at(i);
            Field f{};
            f.type = c.sqlType;
            f.offset = h.output->getOffset(st.get(), i);
            st.check();
            f.nullOffset = h.output->getNullOffset(st.get(), i);
            st.check();
            f.length = c.length;
            f.scale = c.scale;
            f.charLength = c.charLength;
            f.kind = c.kind;
            f.codec = codecFor(c.charSetId, codec);
            // Lets fetch() skip clearing the blob cache when no column is a blob.
            FHasBlobs = FHasBlobs || f.type == SQL_BLOB;
            FFields.push_back(f);
        }
        // With no output metadata, FRow stays empty, which execute() takes to mean there is no
        // output row.
        if (h.output) {
            FRow.assign(h.output->getMessageLength(st.get()), 0);
            st.check();
        }
        // Every parameter starts unset, and every column gets an empty blob cache slot.
        FParamValues.assign(size_t(FParameters.size()), std::nullopt);
        FBlobCache.assign(FFields.size(), std::nullopt);
    } catch (...) {
        reset();
        throw;
    }
}

void Statement::requirePrepared() const
{
    if (!FHandles->statement)
        throw Error(QStringLiteral("The statement is not prepared"));
}

// Computed once and memoized. A failed request, no connection, or an unprepared statement leave an
// empty plan cached until reset() clears it.
const QString& Statement::rawPlan() const
{
    if (!FRawPlan) {
        // Asked for only when wanted: over TCP it costs a round trip.
        FRawPlan.emplace();
        if (FHandles->statement) {
            if (FConnection)
                FConnection->noteCall();
            Status st;
            // FB_FALSE asks for the plain plan, not the detailed one.
            const char* plan = FHandles->statement->getPlan(st.get(), FB_FALSE);
            if (!st.failed() && plan && FConnection)
                *FRawPlan = FConnection->codec().decode(plan, qstrlen(plan));
        }
    }
    return *FRawPlan;
}

QString Statement::plan() const
{
    const QString& raw = rawPlan();
    // E.g. "\nPLAN (T NATURAL)" becomes "PLAN (T NATURAL)".
    return raw.startsWith(QLatin1Char('\n')) ? raw.mid(1) : raw;
}

// Search order is exact-case alias, exact-case field name, then both again ignoring case, so "id"
// matches a column aliased ID only when nothing matches exactly. The first position wins among
// duplicates.
int Statement::columnIndex(QStringView name) const
{
    for (int pass = 0; pass < 2; ++pass) {
        const Qt::CaseSensitivity cs = pass == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
        for (int i = 0; i < FColumns.size(); ++i)
            if (name.compare(FColumns.at(i).alias, cs) == 0)
                return i;
        for (int i = 0; i < FColumns.size(); ++i)
            if (name.compare(FColumns.at(i).name, cs) == 0)
                return i;
    }
    return -1;
}

void Statement::setParameter(int index, const Value& value)
{
    requirePrepared();
    // Indexes are zero-based, but the message counts from one: index 3 on a 3-parameter statement
    // reports parameter 4 of 3.
    if (index < 0 || index >= parameterCount())
        throw Error(QStringLiteral("Parameter %1 is out of range (the statement has %2)")
                        .arg(index + 1)
                        .arg(parameterCount()));
    FParamValues[size_t(index)] = value;
}

void Statement::clearParameters()
{
    // Keeps the vector's size so setParameter indexes stay valid.
    FParamValues.assign(FParamValues.size(), std::nullopt);
}

qint64 Statement::execute()
{
    requirePrepared();
    // Cursor statements are delegated to open() and return -1.
    if (FHasCursor) {
        open();
        return -1;
    }
    if (FType == StatementType::StartTransaction || FType == StatementType::Commit ||
        FType == StatementType::Rollback)
        throw Error(QStringLiteral("Transaction control statements are run through fb::Transaction"));
    if (!FTransaction->isActive())
        throw Error(QStringLiteral("The transaction is not active"));
    // Closes any cursor left by an earlier open() and invalidates the current row before running
    // again.
    close();

    // Built afresh from the current values on every run, so BLOB parameters get new blobs each
    // time.
    InputMessage input = buildInputMessage(FHandles->input.get(), FParamValues, FConnection->codec(),
                                           FConnection->handle(), FTransaction->handle());
    if (FConnection)
        FConnection->noteCall();
    Status st;
    // True for statements with an output message but no cursor, such as EXECUTE PROCEDURE and
    // RETURNING forms; their single row lands directly in FRow.
    const bool hasOutput = !FRow.empty();
    ++FConnection->FTraffic.runs;
    FHandles->statement->execute(st.get(), FTransaction->handle(), input.metadata.get(),
                                 input.buffer.empty() ? nullptr : input.buffer.data(),
                                 hasOutput ? FHandles->output.get() : nullptr,
                                 hasOutput ? FRow.data() : nullptr);
    st.check();
    // Set only after success; a failed execute leaves FHasRow false, as close() set it.
    FHasRow = hasOutput;
    // Cached blobs belonged to the previous row.
    FBlobCache.assign(FFields.size(), std::nullopt);
    // DDL can change declared types, so the connection's lookup cache is discarded.
    if (FType == StatementType::Ddl)
        FConnection->declaredTypes().clear();

    switch (FType) {
    case StatementType::Insert:
    case StatementType::Update:
    case StatementType::Delete:
    // Affected-record count is read only for these types; e.g. an UPDATE touching 3 rows returns
    // 3.
    case StatementType::ExecProcedure: {
        const ISC_UINT64 count = FHandles->statement->getAffectedRecords(st.get());
        st.check();
        return qint64(count);
    }
    default:
        return -1;
    }
}

void Statement::open()
{
    requirePrepared();
    if (!FHasCursor)
        throw Error(QStringLiteral("The statement does not return a cursor"));
    if (!FTransaction->isActive())
        throw Error(QStringLiteral("The transaction is not active"));
    // Opening again discards the previous cursor and row.
    close();

    InputMessage input = buildInputMessage(FHandles->input.get(), FParamValues, FConnection->codec(),
                                           FConnection->handle(), FTransaction->handle());
    if (FConnection)
        FConnection->noteCall();
    Status st;
    ++FConnection->FTraffic.runs;
    FHandles->cursor.reset(FHandles->statement->openCursor(
        st.get(), FTransaction->handle(), input.metadata.get(),
        input.buffer.empty() ? nullptr : input.buffer.data(), FHandles->output.get(), 0));
    st.check();
    // Rearms fetch(), which stops calling the server once it has seen the end.
    FAtEnd = false;
}

bool Statement::fetch()
{
    if (!FHandles->cursor)
        throw Error(QStringLiteral("The statement has no open cursor"));
    // After the end is reached, further calls return false without a server call until open() runs
    // again.
    if (FAtEnd)
        return false;
    if (FConnection)
        FConnection->noteCall();
    Status st;
    const int rc = FHandles->cursor->fetchNext(st.get(), FRow.data());
    // Cleared before the status check, so a failed fetch leaves no stale row readable.
    FHasRow = false;
    st.check();
    if (rc == Firebird::IStatus::RESULT_NO_DATA) {
        FAtEnd = true;
        return false;
    }
    FHasRow = true;
    // Blob values cached for the previous row are dropped, so value() rereads them for this row.
    if (FHasBlobs) {
        for (auto& cached : FBlobCache)
            cached.reset();
    }
    return true;
}

void Statement::close()
{
    // Always clears the current row, even when no cursor is open; execute() and reset() rely on
    // this.
    FHasRow = false;
    if (!FHandles->cursor)
        return;
    if (FConnection)
        FConnection->noteCall();
    Status st;
    FHandles->cursor->close(st.get());
    if (!st.failed())
        FHandles->cursor.drop();
    FHandles->cursor.reset(); // a cursor already gone with its transaction is just released
}

void Statement::requireRow(int index) const
{
    if (!FHasRow)
        throw Error(QStringLiteral("There is no current row"));
    if (index < 0 || index >= int(FFields.size()))
        throw Error(QStringLiteral("Column %1 is out of range (the statement has %2)")
                        .arg(index + 1)
                        .arg(FFields.size()));
}

bool Statement::isNull(int index) const
{
    requireRow(index);
    // The null indicator is a 16-bit short at nullOffset; nonzero means NULL.
    return get<short>(FRow.data(), FFields[size_t(index)].nullOffset) != 0;
}

Value Statement::value(int index) const
{
    requireRow(index);
    return decode(index);
}

QString Statement::decodeAs(int index, const QByteArray& bytes) const
{
    // Needs no current row, only the column's codec.
    if (index < 0 || index >= int(FFields.size()))
        throw Error(QStringLiteral("The statement has no column %1").arg(index));
    return FFields[size_t(index)].codec->decode(bytes);
}

Value Statement::value(QStringView columnName) const
{
    const int index = columnIndex(columnName);
    if (index < 0)
        throw Error(QStringLiteral("The statement has no column %1").arg(columnName.toString()));
    return value(index);
}

// Callers have already checked the row and index. The null flag is read first, so a NULL never
// touches the data bytes.
Value Statement::decode(int index) const
{
    const Field& f = FFields[size_t(index)];
    const unsigned char* row = FRow.data();
    if (get<short>(row, f.nullOffset) != 0)
        return Value::null(f.kind);
    const unsigned char* data = row + f.offset;
    const auto* chars = reinterpret_cast<const char*>(data);

    switch (f.type) {
    case SQL_TEXT: {
        if (f.kind == ValueKind::Octets)
            return Value::fromOctets(QByteArray(chars, f.length));
        QString text = f.codec->decode(chars, f.length);
        // A multi-byte CHAR is padded to its byte length; keep only the declared characters.
        if (f.codec->bytesPerChar() > 1)
            text = truncateToChars(std::move(text), f.charLength);
        return Value::fromText(text);
    }
    case SQL_VARYING: {
        // VARCHAR data begins with a 2-byte length and the text follows at offset 2, e.g. length 5
        // uses bytes 2 to 6.
        const quint16 length = get<quint16>(data, 0);
        if (f.kind == ValueKind::Octets)
            return Value::fromOctets(QByteArray(chars + 2, length));
        // Kinds that arrive as server text keep that text; a timestamp with time zone is passed
        // through isoTimestampText first.
        if (f.kind == ValueKind::TimestampTz)
            return Value::fromServerText(f.kind, isoTimestampText(f.codec->decode(chars + 2, length)));
        if (isServerTextKind(f.kind))
            return Value::fromServerText(f.kind, f.codec->decode(chars + 2, length));
        return Value::fromText(f.codec->decode(chars + 2, length));
    }
    case SQL_SHORT:
        return f.scale ? Value::fromNumeric(get<qint16>(data, 0), f.scale)
                       : Value::fromSmallInt(get<qint16>(data, 0));
    case SQL_LONG:
        return f.scale ? Value::fromNumeric(get<qint32>(data, 0), f.scale)
                       : Value::fromInt(get<qint32>(data, 0));
    case SQL_INT64:
        // A plain BIGINT also goes through fromNumeric, with scale 0.
        return Value::fromNumeric(get<qint64>(data, 0), f.scale);
    case SQL_FLOAT:
        return Value::fromFloat(get<float>(data, 0));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return Value::fromDouble(get<double>(data, 0));
    case SQL_TYPE_DATE:
        return Value::fromIscDate(get<ISC_DATE>(data, 0));
    case SQL_TYPE_TIME:
        return Value::fromIscTime(get<ISC_TIME>(data, 0));
    case SQL_TIMESTAMP: {
        const auto stamp = get<ISC_TIMESTAMP>(data, 0);
        return Value::fromIscTimestamp(stamp.timestamp_date, stamp.timestamp_time);
    }
    case SQL_BOOLEAN:
        return Value::fromBool(get<FB_BOOLEAN>(data, 0) != 0);
    case SQL_BLOB: {
        // The cache is mutable, so this const method can store the blob it reads.
        std::optional<Value>& cached = FBlobCache[size_t(index)];
        if (!cached) {
            // A blob id can be read only while the statement's transaction is active.
            if (!FTransaction->isActive())
                throw Error(QStringLiteral("Blob content needs the statement's transaction to be active"));
            const QByteArray bytes =
                readBlob(FConnection->handle(), FTransaction->handle(), get<ISC_QUAD>(data, 0));
            cached = f.kind == ValueKind::TextBlob ? Value::fromTextBlob(f.codec->decode(bytes))
                                                   : Value::fromBinaryBlob(bytes);
        }
        return *cached;
    }
    case SQL_NULL:
        return Value();
    default:
        return Value::unsupported(f.kind);
    }
}

} // namespace fb
