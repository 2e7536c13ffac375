#pragma once

#include "FbStatement.h"

#include <QString>
#include <QStringList>

class TDm;
namespace fb {
class Transaction;
}
class TMemTable;

// How many statements the catalog browser has sent, for the benchmark and the tests.
struct CatalogStats
{
    qint64 statementsSent = 0;
};

// Holds IBTransactionInternal for one catalog read: starts it when inactive and commits
// what it started on every exit, so the user's own transaction is never touched and nothing
// is held between commands. On the session's thread.
class InternalReadGuard
{
public:
    explicit InternalReadGuard(TDm& dm);
    ~InternalReadGuard(); // commits; rolls back if that fails; never throws
    InternalReadGuard(const InternalReadGuard&) = delete;
    InternalReadGuard& operator=(const InternalReadGuard&) = delete;

private:
    TDm& FDm;
    bool FStarted;
};

// One IBTransactionInternal for several catalog reads made from the window's thread (those
// of a connect): each transaction is two round trips on a remote server. Starts it through
// the session and commits it when the batch ends, also when a read failed or was cancelled.
class CatalogReadBatch
{
public:
    explicit CatalogReadBatch(TDm& dm); // may throw what the start threw
    ~CatalogReadBatch();                // never throws
    CatalogReadBatch(const CatalogReadBatch&) = delete;
    CatalogReadBatch& operator=(const CatalogReadBatch&) = delete;

private:
    TDm& FDm;
    bool FStarted = false;
};

// One catalog statement on IBDatabase and IBTransactionInternal. Every catalog read goes
// through here, so each statement sent is counted.
class CatalogQuery
{
public:
    CatalogQuery(TDm& dm, CatalogStats& stats);

    // The lines are joined with line breaks and prepared as one statement.
    void prepare(const QStringList& lines);
    const QString& sql() const { return FSql; }
    void setText(int parameter, const QString& value);
    void open(); // sends the statement
    bool fetch();
    void close();

    // Column values of the current row; SQL NULL reads as an empty text or 0.
    QString text(int column) const;
    QString text(QStringView column) const;
    qint64 int64(int column) const;
    qint64 int64(QStringView column) const;
    bool isNull(QStringView column) const;

private:
    int requireColumn(QStringView column) const;

    fb::Statement FStatement;
    CatalogStats& FStats;
    QString FSql;
};

// Where a DDL read for the browser runs, on the session's thread: the user's transaction when
// it is active (it sees the user's own uncommitted DDL), else the catalog read's when a batch
// holds it (no start and commit of its own), else the user's, started for the read.
fb::Transaction& ddlReadTransaction(TDm& dm);

// Catalog lists are read on the session's thread into a table nobody shows, then copied
// into the shown one here, on the window's thread, as one refresh of its grids. AfterScroll
// runs once, on the first record, not once per record.
// With append the records go after those already there.
void copyRecords(TMemTable& from, TMemTable& to, bool append = false);
