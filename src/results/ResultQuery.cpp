/*
 * Holds one result. open prepares and opens a statement and fetchMore pulls rows into a shared
 * RowStore, while openRows loads every row of a data file at once. Resets are bracketed by
 * aboutToReset and wasReset and appends by rowsAboutToBeAppended and rowsAppended, the pairs a
 * model turns into its begin and end calls, so each pair must stay around the state change it
 * announces.
 */
#include "ResultQuery.h"

#include "FbConnection.h"
#include "FbError.h"
#include "FbTransaction.h"
#include "FreedMemory.h"

ResultQuery::ResultQuery(fb::Connection& connection, fb::Transaction& transaction, QObject* parent)
    : QObject(parent), FConnection(connection), FTransaction(transaction)
{
}

ResultQuery::~ResultQuery() = default;

void ResultQuery::clearRows()
{
    // A copy that shares the rows keeps them; otherwise they go now.
    const bool held = FRows && FRows->rowCount() > 0;
    FRows.reset();
    FRowCount = 0;
    if (held)
        giveBackFreedMemory();
}

void ResultQuery::publish(int fetched)
{
    if (fetched == 0)
        return;
    // first and last are inclusive: with 100 rows shown and 256 fetched the signal says 100..355,
    // and FRowCount changes only between the two signals.
    emit rowsAboutToBeAppended(FRowCount, FRowCount + fetched - 1);
    FRowCount += fetched;
    emit rowsAppended();
}

void ResultQuery::close()
{
    // An already empty query emits no reset pair.
    if (!FOpen && !FRows && FColumns.isEmpty())
        return;
    emit aboutToReset();
    // The statement object is kept for the next open; only its cursor is closed here.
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
    // close emits its own reset pair; a second pair follows once the new columns are known, and if
    // prepare or open throws the query stays closed.
    close();
    FSql = sql;
    if (!FStatement)
        FStatement = std::make_unique<fb::Statement>(FConnection, FTransaction);
    FStatement->prepare(sql);
    FStatement->open();
    emit aboutToReset();
    FColumns = FStatement->columns();
    FRows = std::make_shared<RowStore>(int(FColumns.size()));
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
    FRows = std::make_shared<RowStore>(int(FColumns.size()));
    const size_t rowSize = size_t(FColumns.size());
    // With no columns nothing is stored; otherwise cells is cut into rows of rowSize values and a
    // trailing partial row is dropped, e.g. 7 cells over 3 columns give 2 rows.
    if (rowSize > 0) {
        for (size_t at = 0; at + rowSize <= cells.size(); at += rowSize)
            FRows->append(cells.data() + at);
    }
    FRowCount = FRows->rowCount();
    FOpen = true;
    FAtEnd = true;
    FDataFile = true;
    emit wasReset();
}

QString ResultQuery::plan() const
{
    // Empty for data files and unprepared statements.
    return FStatement && FStatement->isPrepared() && !FDataFile ? FStatement->plan() : QString();
}

int ResultQuery::fetchMore(int count)
{
    if (atEnd() || count <= 0)
        return 0;
    // Rows go straight into the store and are published together afterwards; a row is
    // stored only once all its values were read.
    const int columns = int(FColumns.size());
    std::vector<fb::Value> cells(static_cast<size_t>(columns));
    int fetched = 0;
    try {
        while (fetched < count && FStatement->fetch()) {
            for (int c = 0; c < columns; ++c)
                cells[size_t(c)] = FStatement->value(c);
            FRows->append(cells.data());
            ++fetched;
        }
        // A short batch means the cursor ran dry, so later calls return 0 at once, e.g. 10 rows
        // back for a request of 4096.
        if (fetched < count)
            FAtEnd = true;
    } catch (...) {
        FAtEnd = true; // a cursor that failed gives nothing more; what came is kept
        publish(fetched);
        throw;
    }
    publish(fetched);
    return fetched;
}

void ResultQuery::fetchAll()
{
    // Loops in batches of 4096 until a short batch sets FAtEnd; an exception from fetchMore leaves
    // the loop with what came already published.
    while (!atEnd())
        fetchMore(4096);
}

fb::Value ResultQuery::value(int row, int column) const
{
    // Checked against FRowCount, not the store, so a row stored but not yet published cannot be
    // read.
    if (row < 0 || row >= FRowCount || column < 0 || column >= FColumns.size())
        throw fb::Error(QStringLiteral("No cell at row %1, column %2 of the result").arg(row).arg(column));
    return FRows->value(row, column);
}

std::vector<fb::Value> ResultQuery::row(int row) const
{
    if (row < 0 || row >= FRowCount)
        throw fb::Error(QStringLiteral("No row %1 in the result").arg(row));
    return FRows->row(row);
}
