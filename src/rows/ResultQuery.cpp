#include "ResultQuery.h"

#include "FbError.h"
#include "FbSession.h"
#include "FbTransaction.h"
#include "FreedMemory.h"

#include <QElapsedTimer>
#include <QPointer>

// The statement and what the worker knows of it; shared so a job in flight keeps it alive.
struct ResultQuery::Cursor
{
    std::unique_ptr<fb::Statement> statement;
    std::atomic<quint64> generation{0}; // the query's generation the cursor belongs to
};

ResultQuery::ResultQuery(fb::Session& session, fb::Transaction& transaction, QObject* parent)
    : QObject(parent), FSession(session), FTransaction(transaction), FCursor(std::make_shared<Cursor>())
{
}

ResultQuery::~ResultQuery()
{
    // The statement is freed on the thread that uses it.
    FSession.postCleanup([cursor = std::move(FCursor)]() mutable { cursor.reset(); });
    // Nobody waits for rows any more.
    FQueued.clear();
}

void ResultQuery::clearRows()
{
    // A copy that shares the rows keeps them; otherwise they go now.
    const bool held = FRows && FRows->rowCount() > 0;
    FRows.reset();
    FRowCount = 0;
    if (held)
        giveBackFreedMemory();
}

void ResultQuery::close()
{
    if (!FOpen && !FRows && FColumns.isEmpty())
        return;
    emit aboutToReset();
    // A fetch still on its way belongs to the old rows: what it hands over is dropped.
    FCursor->generation = ++FGeneration;
    if (!FDataFile) {
        FSession.postCleanup([cursor = FCursor] {
            if (cursor->statement)
                cursor->statement->close();
        });
    }
    FOpen = false;
    FAtEnd = true;
    FDataFile = false;
    FColumns.clear();
    FPlan.clear();
    clearRows();
    FQueued.clear();
    if (FFetching) {
        FFetching = false;
        emit fetchingChanged(false);
    }
    emit wasReset();
}

void ResultQuery::open(const QString& sql, int firstRows)
{
    close();
    FSql = sql;
    const quint64 generation = ++FGeneration;
    auto rows = std::make_shared<RowStore>(0);
    QList<fb::ColumnInfo> columns;
    QString plan;
    bool atEnd = false;
    std::shared_ptr<Cursor> cursor = FCursor;
    fb::Transaction* transaction = &FTransaction;
    fb::Session* session = &FSession;
    FSession.run(QStringLiteral("Running the query"), [&, cursor, transaction, session] {
        if (!cursor->statement)
            cursor->statement = std::make_unique<fb::Statement>(session->connection(), *transaction);
        fb::Statement& statement = *cursor->statement;
        cursor->generation = generation;
        statement.prepare(sql);
        statement.open();
        try {
            columns = statement.columns();
            plan = statement.plan();
            // The first rows, and any error they raise.
            *rows = RowStore(int(columns.size()));
            std::vector<fb::Value> cells(size_t(columns.size()));
            int fetched = 0;
            while (fetched < firstRows) {
                if (!statement.fetch()) {
                    atEnd = true;
                    break;
                }
                for (int c = 0; c < int(cells.size()); ++c)
                    cells[size_t(c)] = statement.value(c);
                rows->append(cells.data());
                ++fetched;
                session->setRows(fetched);
            }
        } catch (...) {
            statement.close(); // nothing will read this cursor
            throw;
        }
    });
    emit aboutToReset();
    FColumns = std::move(columns);
    FPlan = std::move(plan);
    FRows = std::move(rows);
    FRowCount = FRows->rowCount();
    FOpen = true;
    FAtEnd = atEnd;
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

void ResultQuery::takeRows(quint64 generation, RowStore&& rows, bool atEnd)
{
    if (generation != FGeneration || !FRows)
        return;
    const int count = rows.rowCount();
    if (count > 0) {
        emit rowsAboutToBeAppended(FRowCount, FRowCount + count - 1);
        FRows->append(std::move(rows));
        FRowCount = FRows->rowCount();
        emit rowsAppended();
    }
    if (atEnd)
        FAtEnd = true;
}

void ResultQuery::requestRows(int count, Done done)
{
    if (FFetching && !atEnd() && count != 0) {
        // One fetch at a time: this one follows the fetch under way (Last while the grid's
        // batch comes).
        FQueued.push_back({count, std::move(done)});
        return;
    }
    if (atEnd() || count == 0) {
        if (done)
            done(nullptr);
        return;
    }
    FFetching = true;
    emit fetchingChanged(true);
    const quint64 generation = FGeneration;
    const int columns = int(FColumns.size());
    const int already = FRowCount;
    QPointer<ResultQuery> self(this);
    std::shared_ptr<Cursor> cursor = FCursor;
    fb::Session* session = &FSession;
    const QString work = count < 0 ? QStringLiteral("Fetching every row") : QStringLiteral("Fetching rows");
    FSession.post(
        work,
        [self, cursor, session, generation, columns, count, already] {
            fb::Statement* statement = cursor->statement.get();
            if (!statement || cursor->generation != generation || !statement->isOpen())
                return;
            std::vector<fb::Value> cells(static_cast<size_t>(columns));
            RowStore batch(columns);
            qint64 fetched = 0;
            QElapsedTimer sinceHandOver;
            sinceHandOver.start();
            auto handOver = [&](bool atEnd) {
                if (!self)
                    return;
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, generation, atEnd, rows = std::make_shared<RowStore>(std::move(batch))]() mutable {
                        if (self)
                            self->takeRows(generation, std::move(*rows), atEnd);
                    },
                    Qt::QueuedConnection);
                batch = RowStore(columns);
                sinceHandOver.restart();
            };
            try {
                while (count < 0 || fetched < count) {
                    // Stopping between rows keeps the cursor for a later Last.
                    if (session->cancelRequested() || cursor->generation != generation)
                        break;
                    if (!statement->fetch()) {
                        handOver(true);
                        return;
                    }
                    for (int c = 0; c < columns; ++c)
                        cells[size_t(c)] = statement->value(c);
                    batch.append(cells.data());
                    ++fetched;
                    session->setRows(already + fetched);
                    // Large batches keep the hand-over cheap; a slow cursor still shows its rows.
                    if (batch.rowCount() >= HandOverRows ||
                        (batch.rowCount() > 0 && sinceHandOver.elapsed() >= 250))
                        handOver(false);
                }
            } catch (...) {
                // What came before the failure is kept; a cursor that failed has nothing more
                // to give, unless the user only cancelled it.
                const bool cancelled = fb::Session::isCancellation(std::current_exception());
                handOver(!cancelled);
                throw;
            }
            handOver(false);
            session->throwIfCancelled();
        },
        [self, done = std::move(done)](std::exception_ptr failure) {
            std::vector<Request> queued;
            if (self) {
                queued.swap(self->FQueued);
                if (self->FFetching) {
                    self->FFetching = false;
                    emit self->fetchingChanged(false);
                }
            }
            if (done)
                done(failure);
            // A cancel stops what waited behind the fetch too; a failed cursor gives nothing more.
            const bool cancelled = fb::Session::isCancellation(failure);
            for (Request& r : queued) {
                if (self && !cancelled)
                    self->requestRows(r.count, std::move(r.done));
                else if (r.done)
                    r.done(cancelled ? failure : nullptr);
            }
        });
}

int ResultQuery::fetchMore(int count)
{
    if (atEnd() || count == 0)
        return 0;
    const int before = FRowCount;
    std::exception_ptr failure;
    bool ended = false;
    if (FFetching) {
        // One fetch at a time: wait for the one under way, then go on.
        FSession.waitIdle();
        if (atEnd())
            return FRowCount - before;
    }
    requestRows(count, [&](std::exception_ptr e) {
        failure = e;
        ended = true;
    });
    if (!ended)
        FSession.waitIdle();
    if (failure)
        std::rethrow_exception(failure);
    return FRowCount - before;
}

fb::Value ResultQuery::value(int row, int column) const
{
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
