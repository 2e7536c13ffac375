/*
 * Ends the default transaction for Commit, Rollback and the close-time check. Each path first
 * closes cell editors. It then posts or cancels the edits in every numbered result window, and
 * commits or rolls back through the session. Commit and Rollback then clear the parameters and
 * hide the results. A commit that leaves rows unwritten throws and keeps FCommitRollback set, so
 * the transaction stays open.
 */
#include "TransactionController.h"

#include "EditableCopy.h"
#include "FbSession.h"
#include "FbTransaction.h"
#include "Prompt.h"
#include "ResultWindows.h"
#include "RunCommandState.h"
#include "SqlStatements.h"
#include "StatementRunner.h"
#include "TDm.h"

#include <QAction>
#include <QToolButton>
#include <stdexcept>

TransactionController::TransactionController(TDm& dm, Prompt& prompt, ResultWindows& results,
                                             StatementRunner& runner, ExecView view,
                                             ConnectionState& connection, RunCommandsRefresh& runCommands,
                                             QObject* parent)
    : QObject(parent), FDm(dm), FPrompt(prompt), FResults(results), FRunner(runner), FView(view),
      FConnection(connection), FRunCommands(runCommands)
{
}

void TransactionController::endTransaction(bool commit)
{
    // An empty runnable profile ends nothing: edits, parameters and results stay as they are.
    if (FConnection.runnableProfile().isEmpty())
        return;
    // Closing the editors first means a typed value is part of the copy that writeAll or cancelAll
    // then handles.
    FResults.closeCellEditors();
    // Result windows are numbered from 1 to FFormSelectCount inclusive.
    for (int i = 1; i <= FResults.FFormSelectCount(); ++i) {
        EditableCopy& copy = FResults.window(i)->copy();
        if (commit)
            copy.writeAll(); // each row again, the ones refused before included
        else
            copy.cancelAll();
    }
    // A Commit never drops an edit: rows the database refused keep the transaction open and
    // stay in their grids to be corrected or cancelled.
    if (const QString unwritten = FResults.unwrittenRows(); commit && !unwritten.isEmpty()) {
        // The throw skips endUserTransaction and afterTransactionEnd, so the refreshed commands
        // still show an open transaction and the grids keep the refused rows.
        FDm.FCommitRollback = true;
        FRunCommands.refreshRunCommands();
        throw std::runtime_error(QStringLiteral("Nothing was committed. These rows were not written to the "
                                                "database; correct them, or cancel them (Cancel), and "
                                                "Commit again:\n%1")
                                     .arg(unwritten)
                                     .toStdString());
    }
    endUserTransaction(commit);
    afterTransactionEnd();
}

void TransactionController::prepareTransactionEnd()
{
    FResults.closeCellEditors();
    for (int i = 1; i <= FResults.FFormSelectCount(); ++i)
        FResults.window(i)->copy().finishEdit();
}

void TransactionController::afterTransactionEnd()
{
    FDm.cdsParamBy.emptyTable();
    FView.PanelParamBy->hide();
    FDm.FCommitRollback = false;
    FRunCommands.refreshRunCommands();
    FRunner.HideResults();
}

void TransactionController::endUserTransaction(bool commit)
{
    // With no active transaction this returns quietly, and endTransaction still runs
    // afterTransactionEnd.
    if (!FDm.IBTransaction.isActive())
        return;
    // The label names the step the session shows while the commit or rollback runs.
    FDm.session.run(commit ? QStringLiteral("Committing") : QStringLiteral("Rolling back"), [this, commit] {
        if (commit)
            FDm.IBTransaction.commit();
        else
            FDm.IBTransaction.rollback();
    });
}

void TransactionController::ActionCommitExecute()
{
    endTransaction(true);
}

void TransactionController::ActionRollbackExecute()
{
    endTransaction(false);
}

bool TransactionController::CheckTransaction()
{
    try {
        FResults.closeCellEditors();
    } catch (const std::exception& e) {
        FPrompt.error(QString::fromUtf8(e.what()));
        return false;
    }
    // Without pending changes nothing is asked and closing goes ahead.
    if (!FDm.FCommitRollback)
        return true;
    const Prompt::Answer answer =
        FPrompt.askYesNoCancel(QStringLiteral("Transaction is active. Do you want commit ?"));
    if (answer == Prompt::Answer::Cancel)
        return false;
    try {
        const bool commit = answer == Prompt::Answer::Yes;
        // Unlike endTransaction, no unwritten rows are checked here and afterTransactionEnd is not
        // run; any exception from the windows or the session returns false.
        for (int i = 1; i <= FResults.FFormSelectCount(); ++i) {
            EditableCopy& copy = FResults.window(i)->copy();
            if (commit)
                copy.applyAll();
            else
                copy.cancelAll();
        }
        endUserTransaction(commit);
    } catch (const std::exception& e) {
        // The program stays open with the transaction as it is, and says why.
        FPrompt.error(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void TransactionController::closeCellEditors()
{
    FResults.closeCellEditors();
}

bool TransactionController::ApplyUpdates()
{
    // Yes and No go through endTransaction, whose error on unwritten rows is not caught here and
    // reaches the caller.
    switch (FPrompt.askYesNoCancel(QStringLiteral("Apply updates ?"))) {
    case Prompt::Answer::Yes:
        ActionCommitExecute();
        return true;
    case Prompt::Answer::No:
        ActionRollbackExecute();
        return true;
    case Prompt::Answer::Cancel:
        break;
    }
    return false;
}
