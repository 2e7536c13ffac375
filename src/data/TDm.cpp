/*
 * Owns the database connection, its two transactions and the in-memory catalog tables. Every call
 * on the connection or a transaction is wrapped in session.run, together with a caption that
 * describes it.
 */
#include "TDm.h"

#include "TableDefs.h"

TDm::TDm()
    : IBTransaction(IBDatabase), IBTransactionInternal(IBDatabase),
      cdsDatabases(QStringLiteral("cdsDatabases"), TableDefs::profiles()),
      cdsDomains(QStringLiteral("cdsDomains"), TableDefs::domains()),
      cdsGenerators(QStringLiteral("cdsGenerators"), TableDefs::generators()),
      cdsStoreProcedure(QStringLiteral("cdsStoreProcedure"), TableDefs::procedures()),
      cdsStructures(QStringLiteral("cdsStructures"), TableDefs::structures()),
      cdsParamBy(QStringLiteral("cdsParamBy"), TableDefs::paramBy()), session(IBDatabase)
{
}

TDm::~TDm() = default;

void TDm::DataModuleCreate()
{
    // A fresh module holds no uncommitted user changes and no catalog rows from an earlier
    // connection.
    FCommitRollback = false;
    for (TMemTable* t :
         {&cdsDatabases, &cdsDomains, &cdsGenerators, &cdsStoreProcedure, &cdsStructures, &cdsParamBy})
        t->emptyTable();
}

void TDm::disconnect()
{
    if (IBDatabase.isAttached())
        session.run(QStringLiteral("Disconnecting"), [this] { IBDatabase.detach(); });
}

void TDm::connect(const QString& databaseName, const QStringList& params)
{
    // The flag is shared by session.run and the lambda, so it outlives connect() when the wait is
    // given up. The lambda captures the connection pointer and copies of the arguments, not this.
    auto abandoned = std::make_shared<std::atomic<bool>>(false);
    fb::Connection* connection = &IBDatabase;
    session.run(
        QStringLiteral("Connecting to %1").arg(databaseName),
        [connection, databaseName, params, abandoned] {
            connection->attach(databaseName, params);
            // The wait was given up before the server answered, so the attachment just made is
            // detached and the outcome is reported as a cancel.
            if (abandoned->load()) {
                try {
                    connection->detach();
                } catch (...) {
                    // Nobody waits for this attachment any more.
                }
                throw fb::Cancelled();
            }
        },
        abandoned);
}

void TDm::startTransaction()
{
    session.run(QStringLiteral("Starting the transaction"), [this] {
        // A transaction is started only when none is active, so a repeated call is harmless.
        if (!IBTransaction.isActive())
            IBTransaction.start();
    });
}

void TDm::commitTransaction()
{
    // This test runs on the calling thread; with no active transaction, nothing is sent to the
    // session.
    if (IBTransaction.isActive())
        session.run(QStringLiteral("Committing"), [this] { IBTransaction.commit(); });
}

void TDm::rollbackTransaction()
{
    if (IBTransaction.isActive())
        session.run(QStringLiteral("Rolling back"), [this] { IBTransaction.rollback(); });
}
