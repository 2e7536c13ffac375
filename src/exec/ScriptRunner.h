#pragma once

#include "ExecView.h"
#include "ScriptExecutor.h"

#include <QObject>
#include <QString>
#include <QStringList>

class ConnectionState;
class Prompt;
class RunCommandsRefresh;
class TDm;
class TransactionController;

// The Execute command on the "Script" tab: runs the selection or the whole script through
// its script executor on the session's thread; the status bar shows statement
// i of n with Cancel (or Esc), which stops it between statements or inside a long one. Reports
// success in a box. The first failure ends the run and reaches the caller with the line of
// the failing statement.
class ScriptRunner : public QObject
{
    Q_OBJECT
public:
    // transactions: the Commit and Rollback commands' steps around a COMMIT or ROLLBACK of the
    // script: the edits of the result windows are posted before the script runs, and the
    // results closed after it when the script ended the transaction.
    ScriptRunner(TDm& dm, Prompt& prompt, ExecView view, ConnectionState& connection,
                 RunCommandsRefresh& runCommands, TransactionController& transactions,
                 QObject* parent = nullptr);

    void ExecuteScript();

private:
    // The executor's steps for one run of the window: the script's COMMIT and ROLLBACK end the
    // user's transaction, progress shows in the status bar, notes are kept for the closing box.
    // They run on the session's thread and touch the connection only.
    class RunSteps : public ScriptSteps
    {
    public:
        explicit RunSteps(TDm& dm) : FDm(dm) {}
        void startRun();
        void commit() override;
        void rollback() override;
        bool progress(int number, int count) override;
        void note(const QString& text) override;

        // This run's: whether the script ended the transaction, where it got, what it noted.
        bool ended = false;
        int reached = 0;
        int total = 0;
        QStringList notes;

    private:
        TDm& FDm;
    };

    TDm& FDm;
    Prompt& FPrompt;
    ExecView FView;
    ConnectionState& FConnection;
    RunCommandsRefresh& FRunCommands;
    TransactionController& FTransactions;
    RunSteps FSteps;
    // Runs on the connection and the user's transaction; used on the session's thread only.
    ScriptExecutor FExecutor;
};
