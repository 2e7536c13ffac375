/*
 * Wraps one Firebird transaction interface, which is null whenever no transaction is active.
 * start() begins it either from TransactionOptions turned into a transaction parameter buffer, or
 * by running SET TRANSACTION text. commit(), rollback() and executeImmediate() end or replace it,
 * while the retaining variants keep it open. Each object registers in its connection's
 * FTransactions list and leaves on destruction, where an active transaction is committed, rolled
 * back if that fails, or else released.
 */
#include "FbTransaction.h"

#include "FbApi.h"
#include "FbCharset.h"
#include "FbConnection.h"
#include "FbServerText.h"

#include <algorithm>
#include <vector>

namespace fb {

using namespace detail;

Transaction::Transaction(Connection& connection) : FConnection(&connection)
{
    connection.FTransactions.push_back(this);
}

Transaction::~Transaction()
{
    endImplicitly();
    if (FConnection) {
        auto& list = FConnection->FTransactions;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void Transaction::start(const TransactionOptions& options)
{
    if (FTransaction)
        throw Error(QStringLiteral("The transaction is already active"));
    if (!FConnection || !FConnection->handle())
        throw Error(QStringLiteral("The connection is not attached"));

    // The buffer starts with the version byte; e.g. a read-only snapshot with wait gives version3,
    // read, concurrency, wait.
    std::vector<unsigned char> tpb{isc_tpb_version3};
    tpb.push_back(options.readOnly ? isc_tpb_read : isc_tpb_write);
    switch (options.isolation) {
    case TransactionOptions::Isolation::ReadCommitted:
        tpb.push_back(isc_tpb_read_committed);
        // rec_version reads the latest committed version of a record rather than waiting on
        // uncommitted ones.
        tpb.push_back(isc_tpb_rec_version);
        break;
    case TransactionOptions::Isolation::Snapshot:
        tpb.push_back(isc_tpb_concurrency);
        break;
    case TransactionOptions::Isolation::Consistency:
        tpb.push_back(isc_tpb_consistency);
        break;
    }
    tpb.push_back(options.wait ? isc_tpb_wait : isc_tpb_nowait);

    if (FConnection)
        FConnection->noteCall();
    Status st;
    Firebird::ITransaction* tra =
        FConnection->handle()->startTransaction(st.get(), unsigned(tpb.size()), tpb.data());
    st.check();
    FTransaction = tra;
    // Taken from the options here; the SET TRANSACTION overload infers it from the text instead.
    FReadCommitted = options.isolation == TransactionOptions::Isolation::ReadCommitted;
}

void Transaction::start(const QString& setTransaction)
{
    if (FTransaction)
        throw Error(QStringLiteral("The transaction is already active"));
    if (!FConnection || !FConnection->handle())
        throw Error(QStringLiteral("The connection is not attached"));
    const QByteArray text = FConnection->codec().encode(setTransaction);
    Status st;
    // Without a transaction, SET TRANSACTION hands back the one it started.
    Firebird::ITransaction* tra =
        FConnection->handle()->execute(st.get(), nullptr, unsigned(text.size()), text.constData(),
                                       SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
    st.check();
    // A statement that starts no transaction returns null and is reported as an error.
    if (!tra)
        throw Error(QStringLiteral("The statement started no transaction: ") + setTransaction);
    FTransaction = tra;
    // simplified() collapses whitespace, so "READ    COMMITTED" still matches.
    FReadCommitted =
        setTransaction.simplified().contains(QLatin1String("READ COMMITTED"), Qt::CaseInsensitive);
}

void Transaction::commit()
{
    if (!FTransaction)
        throw Error(QStringLiteral("The transaction is not active"));
    if (FConnection)
        FConnection->noteCall();
    Status st;
    FTransaction->commit(st.get());
    st.check();
    FTransaction = nullptr; // released by a successful commit
}

void Transaction::rollback()
{
    if (!FTransaction)
        throw Error(QStringLiteral("The transaction is not active"));
    if (FConnection)
        FConnection->noteCall();
    Status st;
    FTransaction->rollback(st.get());
    if (st.failed()) {
        // A transaction that cannot be rolled back (link lost) is gone all the same.
        FTransaction->release();
        FTransaction = nullptr;
        // The object is already inactive by the time the error is thrown.
        st.throwError();
    }
    // A successful rollback releases the interface itself.
    FTransaction = nullptr;
}

void Transaction::commitRetaining()
{
    if (!FTransaction)
        throw Error(QStringLiteral("The transaction is not active"));
    if (FConnection)
        FConnection->noteCall();
    Status st;
    FTransaction->commitRetaining(st.get());
    // The interface stays valid, so FTransaction is kept.
    st.check();
}

void Transaction::rollbackRetaining()
{
    if (!FTransaction)
        throw Error(QStringLiteral("The transaction is not active"));
    if (FConnection)
        FConnection->noteCall();
    Status st;
    FTransaction->rollbackRetaining(st.get());
    st.check();
}

void Transaction::executeImmediate(const QString& sql)
{
    if (!FTransaction)
        throw Error(QStringLiteral("The transaction is not active"));
    if (!FConnection || !FConnection->handle())
        throw Error(QStringLiteral("The connection is not attached"));
    const QByteArray text = FConnection->codec().encode(sql);
    if (FConnection)
        FConnection->noteCall();
    Status st;
    Firebird::ITransaction* after =
        FConnection->handle()->execute(st.get(), FTransaction, unsigned(text.size()), text.constData(),
                                       SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
    st.check();
    // The text is never inspected, so the cache is cleared after every statement.
    FConnection->declaredTypes().clear(); // mostly DDL comes this way
    // COMMIT or ROLLBACK sent as SQL released the transaction (null comes back); SET
    // TRANSACTION hands back a new one, which then ends like any other.
    FTransaction = after;
}

// Commits, falls back to rollback, and as a last resort releases the interface, so destructors can
// call it without risk of a throw.
void Transaction::endImplicitly() noexcept
{
    if (!FTransaction)
        return;
    try {
        Status st;
        FTransaction->commit(st.get());
        if (!st.failed()) {
            FTransaction = nullptr;
            return;
        }
        // Clears the commit error so the rollback is judged on its own status.
        st.clear();
        FTransaction->rollback(st.get());
        if (!st.failed()) {
            FTransaction = nullptr;
            return;
        }
    } catch (...) {
    }
    // Reached when both commit and rollback fail or something throws; the reference is released
    // and the object becomes inactive.
    FTransaction->release();
    FTransaction = nullptr;
}

} // namespace fb
