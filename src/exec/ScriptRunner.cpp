/*
 * Runs the Script tab's text as a script on the session, through an executor whose callbacks are
 * the nested RunSteps. RunSteps records whether the script committed or rolled back, how far it
 * got and any notes. ExecuteScript uses these after the run to close results when the transaction
 * ended, to refresh the command state and to word the success box or the cancellation warning.
 * Failures other than cancellation are passed on to the caller after that cleanup.
 */
#include "ScriptRunner.h"

#include "FbSession.h"
#include "Prompt.h"
#include "RunCommandState.h"
#include "TDm.h"
#include "TransactionController.h"

#include <QStringList>
#include <Qsci/qsciscintilla.h>

// FSteps is reused for every run, so its counters and notes are cleared before each one.
void ScriptRunner::RunSteps::startRun()
{
    ended = false;
    reached = 0;
    total = 0;
    notes.clear();
}

void ScriptRunner::RunSteps::commit()
{
    // Only an active transaction is committed, but ended is set either way, so afterRun still
    // closes the results.
    if (FDm.IBTransaction.isActive())
        FDm.IBTransaction.commit();
    ended = true;
}

void ScriptRunner::RunSteps::rollback()
{
    if (FDm.IBTransaction.isActive())
        FDm.IBTransaction.rollback();
    ended = true;
}

bool ScriptRunner::RunSteps::progress(int number, int count)
{
    reached = number;
    total = count;
    // The status text reads e.g. "Script: statement 3 of 10"; the row counter restarts for the new
    // statement.
    FDm.session.setWork(QStringLiteral("Script: statement %1 of %2").arg(number).arg(count));
    FDm.session.setRows(0);
    // The return value tells the executor whether to go on; a pending cancel request makes it
    // false.
    return !FDm.session.cancelRequested();
}

void ScriptRunner::RunSteps::note(const QString& text)
{
    notes << text;
}

ScriptRunner::ScriptRunner(TDm& dm, Prompt& prompt, ExecView view, ConnectionState& connection,
                           RunCommandsRefresh& runCommands, TransactionController& transactions,
                           QObject* parent)
    : QObject(parent), FDm(dm), FPrompt(prompt), FView(view), FConnection(connection),
      FRunCommands(runCommands), FTransactions(transactions), FSteps(dm),
      FExecutor(dm.IBDatabase, dm.IBTransaction, FSteps)
{
}

void ScriptRunner::ExecuteScript()
{
    if (FConnection.runnableProfile().isEmpty())
        return;
    QsciScintilla* memo = FView.MemoScript;
    // A selection runs alone; otherwise the whole script runs.
    const QString text = memo->hasSelectedText() ? memo->selectedText() : memo->text();
    // Done before the run, as Commit and Rollback do, so the result windows' edits are settled
    // before a COMMIT or ROLLBACK inside the script.
    FTransactions.prepareTransactionEnd();

    FSteps.startRun();
    fb::Session& session = FDm.session;
    // What the script did to the transaction shows whether it ended well or not.
    auto afterRun = [this] {
        if (FSteps.ended)
            FTransactions.afterTransactionEnd();
        FRunCommands.refreshRunCommands();
    };
    try {
        session.run(QStringLiteral("Running the script"), [this, &text, &session] {
            FExecutor.setScript(text);
            try {
                FExecutor.ExecuteScript();
            } catch (const std::exception&) {
                // Stopped by the user, between statements or inside one.
                session.throwIfCancelled();
                throw;
            }
        });
    } catch (const std::exception& e) {
        // Runs on every failure before it is rethrown, so the results and buttons reflect what the
        // script already did to the transaction.
        afterRun();
        // Only a cancellation is handled here; every other failure reaches the caller.
        if (!fb::Session::isCancellation(e))
            throw;
        FPrompt.warning(
            QStringLiteral("Script cancelled by the user at statement %1 of %2. What ran before it "
                           "stays: data definitions are committed, the rest waits in the "
                           "transaction for Commit or Rollback.")
                .arg(FSteps.reached)
                .arg(FSteps.total));
        return;
    }
    afterRun();
    // Notes collected by the steps follow the success line after a blank line.
    QString done = QStringLiteral("Script executado com sucesso.");
    if (!FSteps.notes.isEmpty())
        done += QStringLiteral("\n\n") + FSteps.notes.join(QLatin1Char('\n'));
    FPrompt.information(done);
}
