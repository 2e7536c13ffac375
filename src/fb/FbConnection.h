#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <vector>

class QThread;

namespace Firebird {
class IAttachment;
}

namespace fb {
namespace detail {
class DeclaredTypes;
}

class Statement;
class TextCodec;
class Transaction;

// One attachment to a database: a file path (embedded), host:path or host/port:path.
// A connection and the transactions and statements made on it belong to one thread.
class Connection
{
public:
    Connection();
    ~Connection(); // detaches like detach(), never throws
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // paramLines: "user_name=SYSDBA", "password=...", "lc_ctype=UTF8", "sql_role_name=...";
    // keys are case-insensitive and may carry an "isc_dpb_" prefix; unknown keys are ignored.
    void attach(const QString& databaseName, const QStringList& paramLines);
    // Frees the statements made on this connection (they stay usable: prepare again after
    // a new attach), ends transactions still active the way their destructor does (commit,
    // roll back if that fails), then detaches. The client library must not see a statement
    // or cursor call after its attachment is gone: it aborts the process.
    void detach();
    bool isAttached() const { return FAttachment != nullptr; }
    // Drops the attached database and ends the attachment.
    void dropDatabase();

    const QString& databaseName() const { return FDatabaseName; }
    // The lc_ctype in use (NONE when none was given) and its codec.
    QString charsetName() const;
    const TextCodec& codec() const { return *FCodec; }

    // Server version lines as the client reports them (attached connections only).
    QStringList serverVersion() const;
    // Major version of the attached database's on-disk format: 12 for Firebird 3.0 files,
    // 13 for 4.0 and 5.0 ones.
    int onDiskMajor() const;

    // Runs CREATE DATABASE '<name>' USER ... PASSWORD ... [PAGE_SIZE n] [DEFAULT CHARACTER SET cs]
    // in dialect 3; the new database is left detached.
    static void createDatabase(const QString& createStatementSql);

    // What was sent on this connection, whoever sent it: statements prepared, and runs
    // (execute or open). Firebird keeps no such count; benchmarks and tests read this one.
    // These are calls, not round trips: the client defers some and batches fetches, and
    // transactions, blobs and info requests cost their own (bench_catalog counts real ones).
    struct Traffic
    {
        qint64 prepares = 0;
        qint64 runs = 0;
        qint64 calls() const { return prepares + runs; }
    };
    const Traffic& traffic() const { return FTraffic; }

    // Stops what the attachment is running (fb_cancel_raise): the one call that may come
    // from another thread while the owner works. Never throws; nothing running is no error.
    void cancelOperation() noexcept;
    // A cancel that arrived when nothing ran stays pending in the server and would stop the
    // next call; this drops it. On the owner thread, between calls.
    void clearPendingCancel() noexcept;

    // The thread that alone may use this connection (a session's worker); null: any. Calls
    // made from another thread are counted, so tests can show that none happen.
    void setOwnerThread(QThread* thread) { FOwnerThread.store(thread); }
    static qint64 foreignThreadCalls();

    // For the rest of the layer.
    Firebird::IAttachment* handle() const { return FAttachment; }
    // Counts a client call made off the owner thread.
    void noteCall() const;
    detail::DeclaredTypes& declaredTypes() { return *FDeclaredTypes; }

private:
    friend class Transaction;
    friend class Statement;
    void endDependents();

    Firebird::IAttachment* FAttachment = nullptr;
    QString FDatabaseName;
    const TextCodec* FCodec;
    std::vector<Transaction*> FTransactions;
    std::vector<Statement*> FStatements;
    Traffic FTraffic;
    std::atomic<QThread*> FOwnerThread{nullptr};
    std::unique_ptr<detail::DeclaredTypes> FDeclaredTypes;
    mutable int FOdsMajor = 0; // read once per attach
};

} // namespace fb
