/*
 * Runs one extraction: it turns the requested kind and name into a catalog scope, reads the whole
 * catalog for that scope inside a guarded transaction, and then builds the script lines from the
 * in-memory catalog alone. The guard is a local RAII class that starts the transaction only when
 * it is inactive and, in that case only, commits or rolls it back on leaving the read block. The
 * statement count is taken from the catalog on success and on failure, so statementsSent() reports
 * the work done even when the read throws.
 */
#include "MetadataExtractor.h"

#include "DdlScript.h"
#include "FbConnection.h"
#include "FbError.h"
#include "FbTransaction.h"
#include "MetaCatalog.h"

namespace {

// Starts the transaction when it is not active and commits it on every exit, so an
// extraction leaves the caller's transaction as it found it.
class TransactionScope
{
public:
    // FOwned is fixed before start() runs, so the destructor ends only a transaction this guard
    // started; one that was already active stays running.
    explicit TransactionScope(fb::Transaction& t) : FTransaction(t), FOwned(!t.isActive())
    {
        if (FOwned)
            FTransaction.start();
    }
    ~TransactionScope()
    {
        if (!FOwned || !FTransaction.isActive())
            return;
        // A failed commit falls back to a rollback, and both errors are swallowed, because a
        // destructor that throws during unwinding would terminate the program.
        try {
            FTransaction.commit();
        } catch (const fb::Error&) {
            try {
                FTransaction.rollback();
            } catch (const fb::Error&) {
                // The connection is gone; detaching ends the transaction.
            }
        }
    }
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

private:
    fb::Transaction& FTransaction;
    bool FOwned;
};

} // namespace

MetadataExtractor::MetadataExtractor(fb::Connection& connection, fb::Transaction& transaction)
    : FConnection(connection), FTransaction(transaction)
{
}

QStringList MetadataExtractor::ExtractObject(ObjectKind kind, const QString& name)
{
    // Reset first, so Items() and statementsSent() describe this call even when it throws at once
    // for a detached connection.
    FItems.clear();
    FStatementsSent = 0;
    if (!FConnection.isAttached())
        throw fb::Error(QStringLiteral("Database not connected"));
    meta::Scope scope;
    scope.name = name;
    // System objects are read only for a whole-database script and only while setIncludeSystem
    // left them on; they are on by default.
    scope.system = FIncludeSystem && kind == ObjectKind::Database;
    scope.kind = kind == ObjectKind::Table       ? meta::Scope::Kind::Table
                 : kind == ObjectKind::Procedure ? meta::Scope::Kind::Procedure
                                                 : meta::Scope::Kind::Database;
    meta::MetaCatalog catalog;
    {
        // The guard's block closes before the script is built, so the transaction ends as soon as
        // the catalog is read; DdlScript receives only the catalog.
        TransactionScope guard(FTransaction);
        try {
            catalog.read(FConnection, FTransaction, scope);
        } catch (...) {
            // The count is saved before rethrowing; the guard then commits, or rolls back, a
            // transaction it started.
            FStatementsSent = catalog.statementsSent();
            throw;
        }
    }
    FStatementsSent = catalog.statementsSent();
    switch (kind) {
    case ObjectKind::Database:
        FItems = meta::DdlScript::database(catalog);
        break;
    case ObjectKind::Table:
        FItems = meta::DdlScript::table(catalog, name);
        break;
    case ObjectKind::Procedure:
        FItems = meta::DdlScript::procedure(catalog, name);
        break;
    }
    return FItems;
}
