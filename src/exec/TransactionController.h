#pragma once

#include "ExecView.h"

#include <QObject>
#include <QString>
#include <functional>

class Prompt;
class ResultWindows;
class StatementRunner;
class TDm;

// Ends the default transaction (Commit, Rollback), keeps the Commit, Rollback and Execute
// buttons in step with it, and asks before the program closes or the connection drops
// while it may hold changes (TDm::FCommitRollback).
class TransactionController : public QObject
{
    Q_OBJECT
public:
    TransactionController(TDm& dm, Prompt& prompt, ResultWindows& results, StatementRunner& runner,
                          ExecView view, std::function<QString()> defaultDB, QObject* parent = nullptr);

    // Commit and Rollback buttons follow the default transaction, Execute the profile in use.
    // The commands themselves (menu entries, keys) stay enabled and check for themselves.
    void SetButtonState();
    void ActionCommitExecute();
    void ActionRollbackExecute();
    // True when the program may close; asks "Transaction is active. Do you want commit ?"
    // when changes may be pending. An error while ending the transaction keeps it open and
    // is shown.
    bool CheckTransaction();
    bool FormCloseQuery() { return CheckTransaction(); }
    // "Apply updates ?": Yes commits, No rolls back; false when the user cancelled.
    bool ApplyUpdates();
    // Before a command reads FCommitRollback or drops the results: an open cell editor
    // is closed as Enter would, and a typed value not posted yet counts as a change.
    void closeCellEditors();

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
    std::function<QString()> FDefaultDB;
};
