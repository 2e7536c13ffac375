#pragma once

#include "ExecView.h"

#include <QObject>
#include <QString>
#include <exception>
#include <functional>

class Prompt;
class ResultWindows;
class ScriptRunner;
class StatementRunner;
class TDm;
class TransactionController;

// Running SQL as one piece for the main window: the result windows, the statement runner,
// transaction control and the script runner, made together and wired to the window's commands.
class ExecController : public QObject
{
    Q_OBJECT
public:
    // defaultDB: the profile in use (empty when none), read whenever needed.
    ExecController(TDm& dm, Prompt& prompt, ExecView view, std::function<QString()> defaultDB,
                   QObject* parent = nullptr);
    ~ExecController() override;

    ResultWindows& results() { return *FResults; }
    StatementRunner& runner() { return *FRunner; }
    TransactionController& transactions() { return *FTransactions; }
    ScriptRunner& script() { return *FScript; }

    // ActionExecute, ActionCommit and ActionRollback run their commands.
    void connectActions();
    // Asked about every failure of a run; true stops the run (the link is gone).
    void setConnectionLost(std::function<bool(const std::exception&)> lost);

private:
    ExecView FView;
    ResultWindows* FResults;
    StatementRunner* FRunner;
    TransactionController* FTransactions;
    ScriptRunner* FScript;
};
