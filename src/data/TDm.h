#pragma once

#include "FbConnection.h"
#include "FbSession.h"
#include "FbTransaction.h"
#include "MemTable.h"

// The data module: one for the whole run. Owns the connection and its two transactions;
// the in-memory tables and query objects join it as their subsystems arrive.
class TDm
{
public:
    TDm();
    ~TDm();
    TDm(const TDm&) = delete;
    TDm& operator=(const TDm&) = delete;

    // Puts every member into its empty starting state.
    void DataModuleCreate();

    bool isConnected() const { return IBDatabase.isAttached(); }
    // Ends both transactions the way stopping them does (commit) and detaches, on the
    // session's thread.
    void disconnect();
    // Attaches IBDatabase on the session's thread; the window goes on while it waits, and a
    // cancel gives up waiting even when the server does not answer (the late attachment is
    // then detached). Throws fb::Error, or fb::Cancelled.
    void connect(const QString& databaseName, const QStringList& params);
    // The user's transaction, on the session's thread, waiting for it.
    void startTransaction();
    void commitTransaction();
    void rollbackTransaction();

    fb::Connection IBDatabase;
    // The user's transaction: everything the user runs.
    fb::Transaction IBTransaction;
    // Catalog reads and generator changes, so they never touch the user's transaction.
    fb::Transaction IBTransactionInternal;
    // The user's transaction may hold changes neither committed nor rolled back.
    bool FCommitRollback = false;

    // Connection profiles, ordered as listed.
    TMemTable cdsDatabases;
    // Catalog lists of the connected database.
    TMemTable cdsDomains;
    TMemTable cdsGenerators;
    TMemTable cdsStoreProcedure;
    // Columns of the selected table.
    TMemTable cdsStructures;
    // Parameters defined by SET statements; they outlive connections.
    TMemTable cdsParamBy;

    // Runs every call on IBDatabase on its own thread. Declared last: it goes first and
    // detaches the connection on that thread.
    fb::Session session;
};
