#pragma once

#include "FbStatement.h"
#include "FbValue.h"
#include "RowStore.h"

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace fb {
class Session;
class Transaction;
} // namespace fb

// The read-only query of a result window. Over the database it keeps a cursor open on the
// given transaction; the cursor lives on the session's thread, which fetches rows when asked
// and hands them over in batches, keeping the ones fetched. Rows read from a data file are all
// there from the start. Fetched rows are held packed in a RowStore (about their raw size); an
// editable copy shares them instead of copying them.
class ResultQuery : public QObject
{
    Q_OBJECT
public:
    // Rows handed over at once while fetching everything.
    static constexpr int HandOverRows = 4096;

    ResultQuery(fb::Session& session, fb::Transaction& transaction, QObject* parent = nullptr);
    ~ResultQuery() override;

    // Prepares and opens the statement and fetches its first rows, waiting on the session
    // (the window keeps turning). Throws fb::Error; the failure of the first rows too.
    void open(const QString& sql, int firstRows);
    // Shows rows that came from elsewhere (a data file); nothing is left to fetch.
    void openRows(QList<fb::ColumnInfo> columns, std::vector<fb::Value> cells, const QString& source);
    // The rows go now; the cursor is closed on the session's thread. Never throws.
    void close();

    bool isOpen() const { return FOpen; }
    bool isDataFile() const { return FDataFile; }
    const QString& sql() const { return FSql; }
    const QString& plan() const { return FPlan; }

    const QList<fb::ColumnInfo>& columns() const { return FColumns; }
    int columnCount() const { return int(FColumns.size()); }
    int rowCount() const { return FRowCount; } // fetched so far
    bool atEnd() const { return !FOpen || FAtEnd; }
    // A fetch is under way on the session.
    bool isFetching() const { return FFetching; }

    using Done = std::function<void(std::exception_ptr failure)>;
    // Asks for up to count more rows (all of them when count < 0); they arrive in batches
    // (rowsAppended) and done runs when the fetch has ended. Asked while a fetch is under way,
    // it follows that one; with nothing left to fetch it only calls done. A failed or
    // cancelled fetch keeps what came; a cancelled one can be asked for again.
    void requestRows(int count, Done done = {});
    // Fetches up to count more rows (all when count < 0) and waits for them; returns how many
    // came. Throws what the fetch raised.
    int fetchMore(int count);
    void fetchAll() { fetchMore(-1); }

    fb::Value value(int row, int column) const;
    // The cells of one row, column by column.
    std::vector<fb::Value> row(int row) const;
    // The rows fetched so far; they stay valid for the holder after the query is closed or
    // run again.
    std::shared_ptr<const RowStore> rows() const { return FRows; }

signals:
    void aboutToReset();
    void wasReset();
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended();
    void fetchingChanged(bool fetching);

private:
    struct Cursor;
    struct Request
    {
        int count;
        Done done;
    };
    void clearRows();
    void takeRows(quint64 generation, RowStore&& rows, bool atEnd);

    fb::Session& FSession;
    fb::Transaction& FTransaction;
    std::shared_ptr<Cursor> FCursor; // used on the session's thread only
    QString FSql;
    QString FPlan;
    QList<fb::ColumnInfo> FColumns;
    std::shared_ptr<RowStore> FRows;
    int FRowCount = 0;
    bool FOpen = false;
    bool FAtEnd = true;
    bool FDataFile = false;
    bool FFetching = false;
    std::vector<Request> FQueued; // asked for while a fetch was under way
    quint64 FGeneration = 0;
};
