#pragma once

#include "ExecView.h"
#include "WindowLinks.h"

#include <QObject>
#include <QString>

class ConnectionState;
class Prompt;
class ResultWindows;
class StatementRunner;
class TDm;

// Ends the default transaction (Commit, Rollback) and asks before the program closes or the
// connection drops while it may hold changes (TDm::FCommitRollback).
class TransactionController : public QObject, public PendingEdits
{
    Q_OBJECT
public:
    TransactionController(TDm& dm, Prompt& prompt, ResultWindows& results, StatementRunner& runner,
                          ExecView view, ConnectionState& connection, RunCommandsRefresh& runCommands,
                          QObject* parent = nullptr);
    void ActionCommitExecute();
    void ActionRollbackExecute();
    // True when the program may close; asks "Transaction is active. Do you want commit ?"
    // when changes may be pending. An error while ending the transaction keeps it open and
    // is shown.
    bool CheckTransaction();
    bool FormCloseQuery() { return CheckTransaction(); }
    // "Apply updates ?": Yes commits, No rolls back; false when the user cancelled.
    bool ApplyUpdates();
    bool applyUpdates() override { return ApplyUpdates(); }
    // Before a command reads FCommitRollback or drops the results: an open cell editor
    // is closed as Enter would, and a typed value not posted yet counts as a change.
    void closeCellEditors() override;

    // The steps of Commit and Rollback around the end of the transaction itself: edits in
    // the result windows posted first; parameters cleared and results closed after.
    void prepareTransactionEnd();
    void afterTransactionEnd();

private:
    void endTransaction(bool commit);
    // Commits or rolls back the user's transaction on the session, waiting for it.
    void endUserTransaction(bool commit);

    TDm& FDm;
    Prompt& FPrompt;
    ResultWindows& FResults;
    StatementRunner& FRunner;
    ExecView FView;
    ConnectionState& FConnection;
    RunCommandsRefresh& FRunCommands;
};
