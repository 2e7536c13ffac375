/*
 * Adapts two row producers to RowSource. StatementRowSource prepares and opens its query in the
 * constructor, fetches one row per next() and closes the cursor in the destructor.
 * CallbackRowSource reads rows held in memory through a callback indexed by the current row.
 */
#include "RowSource.h"

StatementRowSource::StatementRowSource(fb::Connection& connection, fb::Transaction& transaction,
                                       const QString& sql)
    : FStatement(std::make_unique<fb::Statement>(connection, transaction))
{
    FStatement->prepare(sql);
    FStatement->open();
}

StatementRowSource::~StatementRowSource()
{
    FStatement->close();
}

QStringList StatementRowSource::labels() const
{
    QStringList names;
    for (const fb::ColumnInfo& c : FStatement->columns())
        names << c.label();
    return names;
}

const QList<fb::ColumnInfo>& StatementRowSource::columns() const
{
    return FStatement->columns();
}

bool StatementRowSource::next()
{
    return FStatement->fetch();
}

fb::Value StatementRowSource::value(int column) const
{
    return FStatement->value(column);
}

CallbackRowSource::CallbackRowSource(QList<fb::ColumnInfo> columns, QStringList labels, int rows, Cell cell)
    : FColumns(std::move(columns)), FLabels(std::move(labels)), FRows(rows), FCell(std::move(cell))
{
}

// FRow starts at -1. With 3 rows, the calls return true at rows 0, 1 and 2, then false. Later
// calls stay false because FRow stops at FRows.
bool CallbackRowSource::next()
{
    if (FRow >= FRows)
        return false;
    ++FRow;
    return FRow < FRows;
}
