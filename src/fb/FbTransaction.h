#pragma once

class QString;

namespace Firebird {
class ITransaction;
}

namespace fb {

class Connection;

struct TransactionOptions
{
    enum class Isolation { ReadCommitted, Snapshot, Consistency };
    Isolation isolation = Isolation::ReadCommitted; // read committed uses rec_version
    bool readOnly = false;
    bool wait = false; // nowait by default: conflicts fail at once
};

// A transaction on one connection. start() defaults to read committed, record
// version, nowait, read-write. A transaction still active when destroyed (or when
// its connection detaches) is committed; if that fails it is rolled back; the
// destructor never throws.
class Transaction
{
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void start(const TransactionOptions& options = {});
    // Starts with the options of a SET TRANSACTION statement, as the server reads them
    // (isolation, lock timeout, RESERVING, NO AUTO UNDO ...).
    void start(const QString& setTransaction);
    void commit();
    void rollback();
    void commitRetaining();
    void rollbackRetaining();
    bool isActive() const { return FTransaction != nullptr; }
    // Started read committed (by options or by its SET TRANSACTION's words).
    bool isReadCommitted() const { return FReadCommitted; }

    // Runs one statement that returns no rows in one call, without a separate prepare and
    // describe: the cheap path for scripts that send many different texts once each.
    // A statement that ends the transaction (COMMIT, ROLLBACK) leaves it inactive.
    void executeImmediate(const QString& sql);

    Connection* connection() const { return FConnection; }
    Firebird::ITransaction* handle() const { return FTransaction; }

private:
    friend class Connection;
    void endImplicitly() noexcept;

    Connection* FConnection;
    Firebird::ITransaction* FTransaction = nullptr;
    bool FReadCommitted = false;
};

} // namespace fb
