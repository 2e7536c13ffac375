#pragma once

#include "FbStatement.h"
#include "FbValue.h"
#include "RowStore.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

namespace fb {
class Connection;
class Transaction;
} // namespace fb

// The read-only query of a result window. Over the database it keeps a cursor open on the
// given transaction and fetches rows only when asked, keeping the ones fetched; rows read
// from a data file are all there from the start. Fetched rows are held packed in a RowStore
// (about their raw size); an editable copy shares them instead of copying them.
class ResultQuery : public QObject
{
    Q_OBJECT
public:
    ResultQuery(fb::Connection& connection, fb::Transaction& transaction, QObject* parent = nullptr);
    ~ResultQuery() override;

    // Prepares and opens the statement; no row is fetched yet. Throws fb::Error.
    void open(const QString& sql);
    // Shows rows that came from elsewhere (a data file); nothing is left to fetch.
    void openRows(QList<fb::ColumnInfo> columns, std::vector<fb::Value> cells, const QString& source);
    void close(); // never throws

    bool isOpen() const { return FOpen; }
    bool isDataFile() const { return FDataFile; }
    const QString& sql() const { return FSql; }
    QString plan() const;

    const QList<fb::ColumnInfo>& columns() const { return FColumns; }
    int columnCount() const { return int(FColumns.size()); }
    int rowCount() const { return FRowCount; } // fetched so far
    bool atEnd() const { return !FOpen || FAtEnd; }

    // Fetches up to count more rows; returns how many came. Throws fb::Error, after which
    // nothing more is fetched.
    int fetchMore(int count);
    void fetchAll();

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

private:
    void clearRows();
    void publish(int fetched);

    fb::Connection& FConnection;
    fb::Transaction& FTransaction;
    std::unique_ptr<fb::Statement> FStatement;
    QString FSql;
    QList<fb::ColumnInfo> FColumns;
    std::shared_ptr<RowStore> FRows; // the last ones may not be published yet
    int FRowCount = 0;               // rows the views may see
    bool FOpen = false;
    bool FAtEnd = true;
    bool FDataFile = false;
};
