#include "RunCommandState.h"

#include "FbSession.h"
#include "FbTransaction.h"
#include "TDm.h"

#include <QAction>
#include <QToolButton>

RunCommandState::RunCommandState(TDm& dm, ExecView view, ConnectionState& connection)
    : FDm(dm), FView(view), FConnection(connection)
{
}

void RunCommandState::refreshRunCommands()
{
    // The buttons follow their actions whenever an action changes, so the actions go first.
    for (QAction* a : {FView.ActionCommit, FView.ActionRollback, FView.ActionExecute})
        if (a)
            a->setEnabled(true);
    // While the database works nothing else may be sent; the session's watch gives them back.
    const bool idle = !FDm.session.isBusy();
    // A closed or lost attachment leaves no transaction to end.
    const bool active = FDm.isConnected() && FDm.IBTransaction.isActive();
    FView.BtnCommit->setEnabled(idle && active);
    FView.BtnRollback->setEnabled(idle && active);
    FView.BtnExecute->setEnabled(idle && !FConnection.runnableProfile().isEmpty());
    if (!idle)
        for (QAction* a : {FView.ActionCommit, FView.ActionRollback, FView.ActionExecute})
            if (a)
                a->setEnabled(false);
}
