/*
 * Adapts a result window's rows to the ScriptRows walk. QueryRows reads the query by row index and
 * fetches more when the walk passes what has come so far. CopyRows reads the editable copy's table
 * by index.
 */
#include "ResultRows.h"

#include "CopyValues.h"
#include "EditableCopy.h"
#include "MemTable.h"
#include "ResultQuery.h"

namespace {

constexpr int FetchBatch = 65536;

} // namespace

const QList<fb::ColumnInfo>& QueryRows::columns() const
{
    return FQuery.columns();
}

bool QueryRows::next()
{
    ++FRow;
    // This blocks on one batch only when the walk steps past the last fetched row and the cursor
    // has more. If that fetch brings nothing, next returns false.
    if (FRow >= FQuery.rowCount() && !FQuery.atEnd())
        FQuery.fetchMore(FetchBatch);
    return FRow < FQuery.rowCount();
}

fb::Value QueryRows::value(int column) const
{
    return FQuery.value(FRow, column);
}

const QList<fb::ColumnInfo>& CopyRows::columns() const
{
    return FCopy.columns();
}

bool CopyRows::next()
{
    ++FRow;
    return FCopy.table() && FRow < FCopy.table()->recordCount();
}

fb::Value CopyRows::value(int column) const
{
    const fb::ColumnInfo& info = FCopy.columns().at(column);
    if (!CopyValues::isWritable(info))
        return fb::Value::unsupported(info.kind);
    fb::Value v = FCopy.value(FRow, column);
    // The copy holds a FLOAT as a double; narrowed again it is written as short as it reads.
    if (info.kind == fb::ValueKind::Float && !v.isNull())
        v = fb::Value::fromFloat(float(v.toDouble()));
    return v;
}
