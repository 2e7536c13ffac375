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
    std::vector<std::vector<fb::Value>>().swap(FChunks);
    FStoredRows = 0;
    FRowCount = 0;
}

std::vector<fb::Value>& ResultQuery::chunkForNextRow()
{
    const size_t rowSize = size_t(FColumns.size());
    if (FChunks.empty() || FChunks.back().size() >= size_t(ChunkRows) * rowSize) {
        FChunks.emplace_back();
        FChunks.back().reserve(size_t(ChunkRows) * rowSize);
    }
    return FChunks.back();
}

void ResultQuery::publish(int fetched)
{
    if (fetched == 0)
        return;
    emit rowsAboutToBeAppended(FRowCount, FRowCount + fetched - 1);
    FRowCount += fetched;
    emit rowsAppended();
}

void ResultQuery::close()
{
    if (!FOpen && FChunks.empty() && FColumns.isEmpty())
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
    const size_t rowSize = size_t(FColumns.size());
    if (rowSize > 0) {
        for (size_t at = 0; at + rowSize <= cells.size(); at += rowSize) {
            std::vector<fb::Value>& chunk = chunkForNextRow();
            chunk.insert(chunk.end(), std::make_move_iterator(cells.begin() + qsizetype(at)),
                         std::make_move_iterator(cells.begin() + qsizetype(at + rowSize)));
            ++FStoredRows;
        }
    }
    FRowCount = FStoredRows;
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
    // Rows go straight into the chunks and are published together afterwards.
    const int columns = int(FColumns.size());
    int fetched = 0;
    try {
        while (fetched < count && FStatement->fetch()) {
            std::vector<fb::Value>& chunk = chunkForNextRow();
            for (int c = 0; c < columns; ++c)
                chunk.push_back(FStatement->value(c));
            ++FStoredRows;
            ++fetched;
        }
        if (fetched < count)
            FAtEnd = true;
    } catch (...) {
        FAtEnd = true; // a cursor that failed gives nothing more; what came is kept
        if (!FChunks.empty()) {
            const int rowsInLast = FStoredRows - int(FChunks.size() - 1) * ChunkRows;
            FChunks.back().resize(size_t(rowsInLast) * size_t(columns)); // drop a half-read row
        }
        publish(fetched);
        throw;
    }
    publish(fetched);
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
    return rowCells(row)[column];
}

const fb::Value* ResultQuery::rowCells(int row) const
{
    const std::vector<fb::Value>& chunk = FChunks[size_t(row / ChunkRows)];
    return chunk.data() + size_t(row % ChunkRows) * size_t(FColumns.size());
}
