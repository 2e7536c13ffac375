#include "ExecController.h"

#include "DeferredErrors.h"

#include <QAction>

ExecController::ExecController(TDm& dm, Prompt& prompt, ExecView view, ConnectionState& connection,
                               ResultCommands& resultCommands, QObject* parent)
    : QObject(parent), FView(view), FRunCommands(dm, view, connection),
      FResults(dm, prompt, view.PageControlConsultas, resultCommands),
      // The script runner is made below; the runner only turns to it when Execute runs.
      FRunner(dm, FResults, view, connection, FRunCommands, FScript),
      FTransactions(dm, prompt, FResults, FRunner, view, connection, FRunCommands),
      FScript(dm, prompt, view, connection, FRunCommands, FTransactions)
{
}

ExecController::~ExecController() = default;

void ExecController::connectActions()
{
    // An error of a command is shown by the application's handler once the action returns.
    connect(FView.ActionExecute, &QAction::triggered, this,
            [this] { runDeferringErrors(this, [this] { FRunner.ActionExecuteExecute(); }); });
    connect(FView.ActionCommit, &QAction::triggered, this,
            [this] { runDeferringErrors(this, [this] { FTransactions.ActionCommitExecute(); }); });
    connect(FView.ActionRollback, &QAction::triggered, this,
            [this] { runDeferringErrors(this, [this] { FTransactions.ActionRollbackExecute(); }); });
}
