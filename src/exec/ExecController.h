#pragma once

#include "ExecView.h"
#include "ResultWindows.h"
#include "RunCommandState.h"
#include "ScriptRunner.h"
#include "StatementRunner.h"
#include "TransactionController.h"

#include <QObject>
#include <QString>

class Prompt;
class ResultCommands;
class TDm;

// Running SQL as one piece for the main window: the state of the run commands, the result
// windows, the statement runner, transaction control and the script runner, made together
// and wired to the window's commands.
class ExecController : public QObject
{
    Q_OBJECT
public:
    ExecController(TDm& dm, Prompt& prompt, ExecView view, ConnectionState& connection,
                   ResultCommands& resultCommands, QObject* parent = nullptr);
    ~ExecController() override;

    RunCommandState& runCommands() { return FRunCommands; }
    ResultWindows& results() { return FResults; }
    StatementRunner& runner() { return FRunner; }
    TransactionController& transactions() { return FTransactions; }
    ScriptRunner& script() { return FScript; }

    // ActionExecute, ActionCommit and ActionRollback run their commands.
    void connectActions();

private:
    ExecView FView;
    // Destroyed bottom-up: the result windows hold statements of the connection and go
    // after everything that uses them.
    RunCommandState FRunCommands;
    ResultWindows FResults;
    StatementRunner FRunner;
    TransactionController FTransactions;
    ScriptRunner FScript;
};
