#include "ExecController.h"

#include "DeferredErrors.h"
#include "ResultWindows.h"
#include "ScriptRunner.h"
#include "StatementRunner.h"
#include "TransactionController.h"

#include <QAction>

ExecController::ExecController(TDm& dm, Prompt& prompt, ExecView view, std::function<QString()> defaultDB,
                               QObject* parent)
    : QObject(parent), FView(view), FResults(new ResultWindows(dm, prompt, view.PageControlConsultas, this)),
      FRunner(new StatementRunner(dm, *FResults, view, this)),
      FTransactions(new TransactionController(dm, prompt, *FResults, *FRunner, view, defaultDB, this)),
      FScript(new ScriptRunner(dm, prompt, view, defaultDB, this))
{
    RunnerHooks hooks;
    hooks.defaultDB = defaultDB;
    hooks.setButtonState = [this] { FTransactions->SetButtonState(); };
    FRunner->setHooks(hooks);
}

ExecController::~ExecController()
{
    // Result windows hold statements of the connection; they go first.
    delete FScript;
    delete FTransactions;
    delete FRunner;
    delete FResults;
}

void ExecController::setConnectionLost(std::function<bool(const std::exception&)> lost)
{
    RunnerHooks hooks = FRunner->hooks();
    hooks.connectionLost = std::move(lost);
    FRunner->setHooks(hooks);
}

void ExecController::connectActions()
{
    // An error of a command is shown by the application's handler once the action returns.
    connect(FView.ActionExecute, &QAction::triggered, this,
            [this] { runDeferringErrors(this, [this] { FRunner->ActionExecuteExecute(); }); });
    connect(FView.ActionCommit, &QAction::triggered, this,
            [this] { runDeferringErrors(this, [this] { FTransactions->ActionCommitExecute(); }); });
    connect(FView.ActionRollback, &QAction::triggered, this,
            [this] { runDeferringErrors(this, [this] { FTransactions->ActionRollbackExecute(); }); });
}
