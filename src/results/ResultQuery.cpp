#include "ResultQuery.h"

#include "FbConnection.h"
#include "FbError.h"
#include "FbTransaction.h"

ResultQuery::ResultQuery(fb::Connection& connection, fb::Transaction& transaction, QObject* parent)
    : QObject(parent), FConnection(connection), FTransaction(transaction)
{
}

ResultQuery::~ResultQuery() = default;

void ResultQuery::clearRows()
{
    std::vector<fb::Value>().swap(FCells);
    FRowCount = 0;
}

void ResultQuery::close()
{
    if (!FOpen && FCells.empty() && FColumns.isEmpty())
        return;
    emit aboutToReset();
    if (FStatement)
        FStatement->close();
    FOpen = false;
    FAtEnd = true;
    FDataFile = false;
    FColumns.clear();
    clearRows();
    emit wasReset();
}

void ResultQuery::open(const QString& sql)
{
    close();
    FSql = sql;
    if (!FStatement)
        FStatement = std::make_unique<fb::Statement>(FConnection, FTransaction);
    FStatement->prepare(sql);
    FStatement->open();
    emit aboutToReset();
    FColumns = FStatement->columns();
    FOpen = true;
    FAtEnd = false;
    emit wasReset();
}

void ResultQuery::openRows(QList<fb::ColumnInfo> columns, std::vector<fb::Value> cells, const QString& source)
{
    close();
    emit aboutToReset();
    FSql = source;
    FColumns = std::move(columns);
    FCells = std::move(cells);
    FRowCount = FColumns.isEmpty() ? 0 : int(FCells.size() / size_t(FColumns.size()));
    FOpen = true;
    FAtEnd = true;
    FDataFile = true;
    emit wasReset();
}

QString ResultQuery::plan() const
{
    return FStatement && FStatement->isPrepared() && !FDataFile ? FStatement->plan() : QString();
}

int ResultQuery::fetchMore(int count)
{
    if (atEnd() || count <= 0)
        return 0;
    const size_t columns = size_t(FColumns.size());
    std::vector<fb::Value> batch;
    batch.reserve(size_t(count) * columns);
    int fetched = 0;
    try {
        while (fetched < count && FStatement->fetch()) {
            for (size_t c = 0; c < columns; ++c)
                batch.push_back(FStatement->value(int(c)));
            ++fetched;
        }
        if (fetched < count)
            FAtEnd = true;
    } catch (...) {
        FAtEnd = true; // a cursor that failed gives nothing more
        throw;
    }
    if (fetched == 0)
        return 0;
    emit rowsAboutToBeAppended(FRowCount, FRowCount + fetched - 1);
    if (FCells.empty()) {
        FCells = std::move(batch);
    } else {
        FCells.insert(FCells.end(), std::make_move_iterator(batch.begin()),
                      std::make_move_iterator(batch.end()));
    }
    FRowCount += fetched;
    emit rowsAppended();
    return fetched;
}

void ResultQuery::fetchAll()
{
    while (!atEnd())
        fetchMore(4096);
}

const fb::Value& ResultQuery::value(int row, int column) const
{
    if (row < 0 || row >= FRowCount || column < 0 || column >= FColumns.size())
        throw fb::Error(QStringLiteral("No cell at row %1, column %2 of the result").arg(row).arg(column));
    return FCells[size_t(row) * size_t(FColumns.size()) + size_t(column)];
}
