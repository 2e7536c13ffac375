#pragma once

#include "FbStatement.h"
#include "FbValue.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The rows an export walks, one at a time from the first: a cursor of the database, the
// rows a window holds, or an editable copy. Nothing is kept behind the current row.
class RowSource
{
public:
    virtual ~RowSource() = default;

    // The names written in the header, one per column.
    virtual QStringList labels() const = 0;
    virtual const QList<fb::ColumnInfo>& columns() const = 0;
    // Moves to the next row (the first on the first call); false after the last.
    virtual bool next() = 0;
    // A value of the current row.
    virtual fb::Value value(int column) const = 0;
    // Rows in all, when known beforehand; -1 otherwise.
    virtual qint64 rowCount() const { return -1; }
};

// Runs a query on its own cursor and hands its rows on as they come.
class StatementRowSource : public RowSource
{
public:
    // Prepares and opens sql; throws fb::Error.
    StatementRowSource(fb::Connection& connection, fb::Transaction& transaction, const QString& sql);
    ~StatementRowSource() override;

    QStringList labels() const override;
    const QList<fb::ColumnInfo>& columns() const override;
    bool next() override;
    fb::Value value(int column) const override;

private:
    std::unique_ptr<fb::Statement> FStatement;
};

// Rows already in memory, reached through a function (row, column) -> value.
class CallbackRowSource : public RowSource
{
public:
    using Cell = std::function<fb::Value(int row, int column)>;
    CallbackRowSource(QList<fb::ColumnInfo> columns, QStringList labels, int rows, Cell cell);

    QStringList labels() const override { return FLabels; }
    const QList<fb::ColumnInfo>& columns() const override { return FColumns; }
    bool next() override;
    fb::Value value(int column) const override { return FCell(FRow, column); }
    qint64 rowCount() const override { return FRows; }

private:
    QList<fb::ColumnInfo> FColumns;
    QStringList FLabels;
    int FRows;
    Cell FCell;
    int FRow = -1;
};
