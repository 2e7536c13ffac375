/*
 * Packs fb::Value cells into byte chunks and unpacks them on demand. Each cell is a tag byte
 * holding its kind, with a high bit marking NULL, followed by a fixed-size field or a
 * length-prefixed byte run. Rows are appended in order into chunks of ChunkRows rows, and each
 * chunk records where every row starts. A row is therefore found by division, and a cell by
 * skipping the cells before it. pack, unpack and skip must agree on each kind's layout.
 */
#include "RowStore.h"

#include <cstring>
#include <stdexcept>

namespace {

// Kind values must stay below this bit, because unpack clears it to recover the kind.
constexpr quint8 kNullBit = 0x80;

// Appends the value's bytes in host order through memcpy, so the byte vector needs no alignment.
template <class T> void put(std::vector<char>& out, T value)
{
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}

template <class T> T take(const char*& p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    p += sizeof(T);
    return value;
}

// The length is stored seven bits per byte, low bits first, with the high bit meaning more bytes
// follow. For example, 300 becomes 0xAC 0x02, and any length under 128 takes one byte.
void putLength(std::vector<char>& out, quint32 n)
{
    while (n >= 0x80) {
        out.push_back(char(quint8(n) | 0x80));
        n >>= 7;
    }
    out.push_back(char(n));
}

// Reverses putLength: 0xAC contributes 44 and continues, and 0x02 adds 2 shifted by 7, which is
// 256, giving 300.
quint32 takeLength(const char*& p)
{
    quint32 n = 0;
    for (int shift = 0;; shift += 7) {
        const quint8 b = quint8(*p++);
        n |= quint32(b & 0x7f) << shift;
        if (!(b & 0x80))
            return n;
    }
}

void putBytes(std::vector<char>& out, const QByteArray& bytes)
{
    putLength(out, quint32(bytes.size()));
    out.insert(out.end(), bytes.constData(), bytes.constData() + bytes.size());
}

QByteArray takeBytes(const char*& p)
{
    const quint32 n = takeLength(p);
    QByteArray bytes(p, qsizetype(n));
    p += n;
    return bytes;
}

void pack(std::vector<char>& out, const fb::Value& v)
{
    const fb::ValueKind kind = v.kind();
    // A NULL keeps its kind in the tag and stores nothing after it, so a typed NULL unpacks with
    // the same kind.
    out.push_back(char(quint8(kind) | (v.isNull() ? kNullBit : 0)));
    if (v.isNull())
        return;
    switch (kind) {
    case fb::ValueKind::Null:
    case fb::ValueKind::Array:
    case fb::ValueKind::Unsupported:
        return;
    case fb::ValueKind::Text:
    case fb::ValueKind::TextBlob:
    case fb::ValueKind::Int128:
    case fb::ValueKind::DecFloat:
    case fb::ValueKind::TimeTz:
    case fb::ValueKind::TimestampTz:
        // These kinds are kept as their text in UTF-8, and unpack rebuilds them from that text.
        putBytes(out, v.toString().toUtf8());
        return;
    case fb::ValueKind::Octets:
    case fb::ValueKind::BinaryBlob:
        putBytes(out, v.toBytes());
        return;
    case fb::ValueKind::SmallInt:
        // Integer kinds store the unscaled value at their own width. Only Numeric puts a scale
        // byte ahead of its 64-bit value.
        put<qint16>(out, qint16(v.unscaled()));
        return;
    case fb::ValueKind::Integer:
        put<qint32>(out, qint32(v.unscaled()));
        return;
    case fb::ValueKind::BigInt:
        put<qint64>(out, v.unscaled());
        return;
    case fb::ValueKind::Numeric:
        put<qint8>(out, qint8(v.scale()));
        put<qint64>(out, v.unscaled());
        return;
    case fb::ValueKind::Float:
        put<float>(out, float(v.toDouble()));
        return;
    case fb::ValueKind::Double:
        put<double>(out, v.toDouble());
        return;
    case fb::ValueKind::Date:
        put<qint32>(out, v.iscDate());
        return;
    case fb::ValueKind::Time:
        put<quint32>(out, v.iscTime());
        return;
    case fb::ValueKind::Timestamp:
        put<qint32>(out, v.iscDate());
        put<quint32>(out, v.iscTime());
        return;
    case fb::ValueKind::Boolean:
        out.push_back(char(v.toBool() ? 1 : 0));
        return;
    }
}

fb::Value unpack(const char*& p)
{
    const quint8 tag = quint8(*p++);
    const auto kind = fb::ValueKind(tag & ~kNullBit);
    if (tag & kNullBit)
        return kind == fb::ValueKind::Null ? fb::Value() : fb::Value::null(kind);
    switch (kind) {
    case fb::ValueKind::Null:
        return fb::Value();
    case fb::ValueKind::Array:
    case fb::ValueKind::Unsupported:
        return fb::Value::unsupported(kind);
    case fb::ValueKind::Text:
        return fb::Value::fromText(QString::fromUtf8(takeBytes(p)));
    case fb::ValueKind::TextBlob:
        return fb::Value::fromTextBlob(QString::fromUtf8(takeBytes(p)));
    case fb::ValueKind::Int128:
    case fb::ValueKind::DecFloat:
    case fb::ValueKind::TimeTz:
    case fb::ValueKind::TimestampTz:
        return fb::Value::fromServerText(kind, QString::fromUtf8(takeBytes(p)));
    case fb::ValueKind::Octets:
        return fb::Value::fromOctets(takeBytes(p));
    case fb::ValueKind::BinaryBlob:
        return fb::Value::fromBinaryBlob(takeBytes(p));
    case fb::ValueKind::SmallInt:
        return fb::Value::fromSmallInt(take<qint16>(p));
    case fb::ValueKind::Integer:
        return fb::Value::fromInt(take<qint32>(p));
    case fb::ValueKind::BigInt:
        return fb::Value::fromBigInt(take<qint64>(p));
    case fb::ValueKind::Numeric: {
        // Each field is read in its own statement because the evaluation order of a call's
        // arguments is unspecified, and the first field was written first; Timestamp does the
        // same.
        const int scale = take<qint8>(p);
        return fb::Value::fromNumeric(take<qint64>(p), scale);
    }
    case fb::ValueKind::Float:
        return fb::Value::fromFloat(take<float>(p));
    case fb::ValueKind::Double:
        return fb::Value::fromDouble(take<double>(p));
    case fb::ValueKind::Date:
        return fb::Value::fromIscDate(take<qint32>(p));
    case fb::ValueKind::Time:
        return fb::Value::fromIscTime(take<quint32>(p));
    case fb::ValueKind::Timestamp: {
        const qint32 days = take<qint32>(p);
        return fb::Value::fromIscTimestamp(days, take<quint32>(p));
    }
    case fb::ValueKind::Boolean:
        return fb::Value::fromBool(*p++ != 0);
    }
    // Reached for a tag whose kind none of the cases name, such as bytes that pack did not write.
    throw std::logic_error("RowStore: unknown value kind");
}

// Moves p past one packed value.
void skip(const char*& p)
{
    // Variable-length kinds jump over their bytes using the length alone, without decoding them.
    const quint8 tag = quint8(p[0]);
    if (tag & kNullBit) {
        ++p;
        return;
    }
    switch (fb::ValueKind(tag)) {
    case fb::ValueKind::Text:
    case fb::ValueKind::TextBlob:
    case fb::ValueKind::Octets:
    case fb::ValueKind::BinaryBlob:
    case fb::ValueKind::Int128:
    case fb::ValueKind::DecFloat:
    case fb::ValueKind::TimeTz:
    case fb::ValueKind::TimestampTz: {
        ++p;
        const quint32 n = takeLength(p);
        p += n;
        return;
    }
    default:
        unpack(p); // fixed size and cheap
        return;
    }
}

} // namespace

void RowStore::append(const fb::Value* cells)
{
    // A new chunk starts once the last one holds ChunkRows rows. Reserving its row offsets up
    // front keeps starts from regrowing.
    if (FChunks.empty() || int(FChunks.back().starts.size()) == ChunkRows) {
        if (!FChunks.empty())
            FChunks.back().data.shrink_to_fit(); // a full chunk does not grow again
        FChunks.emplace_back();
        FChunks.back().starts.reserve(ChunkRows);
    }
    Chunk& chunk = FChunks.back();
    // The offset is recorded before packing, so starts[r] marks where row r's first cell begins;
    // FColumns cells are read from cells.
    chunk.starts.push_back(quint32(chunk.data.size()));
    for (int c = 0; c < FColumns; ++c)
        pack(chunk.data, cells[c]);
    ++FRows;
}

void RowStore::append(RowStore&& rows)
{
    if (rows.FRows == 0)
        return;
    // Whole chunks move when ours end on a chunk boundary; otherwise the packed bytes are copied.
    if (FRows % ChunkRows == 0) {
        if (!FChunks.empty())
            FChunks.back().data.shrink_to_fit();
        // Moved chunks keep their own offsets, which count from zero within each chunk, so nothing
        // needs rebasing.
        for (Chunk& chunk : rows.FChunks)
            FChunks.push_back(std::move(chunk));
        FRows += rows.FRows;
    } else {
        for (const Chunk& from : rows.FChunks) {
            for (size_t r = 0; r < from.starts.size(); ++r) {
                // A row's bytes run from its start to the next row's start, or to the end of data
                // for the chunk's last row. They are copied unchanged and given a fresh offset in
                // the receiving chunk.
                const size_t begin = from.starts[r];
                const size_t end = r + 1 < from.starts.size() ? from.starts[r + 1] : from.data.size();
                if (int(FChunks.back().starts.size()) == ChunkRows) {
                    FChunks.back().data.shrink_to_fit();
                    FChunks.emplace_back();
                    FChunks.back().starts.reserve(ChunkRows);
                }
                Chunk& to = FChunks.back();
                to.starts.push_back(quint32(to.data.size()));
                to.data.insert(to.data.end(), from.data.begin() + qsizetype(begin),
                               from.data.begin() + qsizetype(end));
                ++FRows;
            }
        }
    }
    // The source is left empty so its chunks are never read twice.
    rows.FChunks.clear();
    rows.FRows = 0;
}

void RowStore::truncate(int rows)
{
    // Rows are dropped from the end one at a time: data is cut back to the last row's start, and
    // an emptied chunk is removed. Asking for rowCount() rows or more changes nothing.
    while (FRows > rows) {
        Chunk& chunk = FChunks.back();
        chunk.data.resize(chunk.starts.back());
        chunk.starts.pop_back();
        if (chunk.starts.empty())
            FChunks.pop_back();
        --FRows;
    }
}

const char* RowStore::rowData(int row) const
{
    // With 1024 rows per chunk, row 2500 is in chunk 2 at slot 452. This relies on every chunk
    // before the last holding exactly ChunkRows rows.
    const Chunk& chunk = FChunks[size_t(row / ChunkRows)];
    return chunk.data.data() + chunk.starts[size_t(row % ChunkRows)];
}

fb::Value RowStore::value(int row, int column) const
{
    const char* p = rowData(row);
    // Cells have no fixed offsets, so reaching column c means skipping the c cells before it.
    // Reading a whole row through row() avoids repeating those skips.
    for (int c = 0; c < column; ++c)
        skip(p);
    return unpack(p);
}

std::vector<fb::Value> RowStore::row(int row) const
{
    std::vector<fb::Value> cells;
    cells.reserve(size_t(FColumns));
    const char* p = rowData(row);
    for (int c = 0; c < FColumns; ++c)
        cells.push_back(unpack(p));
    return cells;
}

qint64 RowStore::bytes() const
{
    // Counts capacities rather than sizes, so reserved and unshrunk space is included, along with
    // the Chunk headers themselves.
    qint64 total = qint64(FChunks.capacity() * sizeof(Chunk));
    for (const Chunk& chunk : FChunks)
        total += qint64(chunk.data.capacity() + chunk.starts.capacity() * sizeof(quint32));
    return total;
}
