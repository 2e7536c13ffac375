#include "ScriptRunner.h"

#include "FbSession.h"
#include "Prompt.h"
#include "TDm.h"

#include <QStringList>
#include <Qsci/qsciscintilla.h>

namespace {

// The executor keeps its hooks between runs; this run's progress leaves with it.
class ProgressHookGuard
{
public:
    ProgressHookGuard(ScriptExecutor& executor, ScriptHooks hooks) : FExecutor(executor)
    {
        FExecutor.setHooks(std::move(hooks));
    }
    ~ProgressHookGuard() { FExecutor.setHooks({}); }
    ProgressHookGuard(const ProgressHookGuard&) = delete;
    ProgressHookGuard& operator=(const ProgressHookGuard&) = delete;

private:
    ScriptExecutor& FExecutor;
};

} // namespace

ScriptRunner::ScriptRunner(TDm& dm, Prompt& prompt, ExecView view, std::function<QString()> defaultDB,
                           QObject* parent)
    : QObject(parent), FDm(dm), FPrompt(prompt), FView(view), FExecutor(dm.IBDatabase, dm.IBTransaction),
      FDefaultDB(std::move(defaultDB))
{
}

void ScriptRunner::ExecuteScript()
{
    if (!FDefaultDB || FDefaultDB().isEmpty())
        return;
    QsciScintilla* memo = FView.MemoScript;
    const QString text = memo->hasSelectedText() ? memo->selectedText() : memo->text();
    if (FHooks.prepareTransactionEnd)
        FHooks.prepareTransactionEnd();

    // The hooks run on the session's thread: they touch the connection only.
    bool ended = false;
    fb::Session& session = FDm.session;
    ScriptHooks hooks;
    hooks.commit = [this, &ended] {
        if (FDm.IBTransaction.isActive())
            FDm.IBTransaction.commit();
        ended = true;
    };
    hooks.rollback = [this, &ended] {
        if (FDm.IBTransaction.isActive())
            FDm.IBTransaction.rollback();
        ended = true;
    };
    int reached = 0;
    int total = 0;
    hooks.progress = [&session, &reached, &total](int number, int count) {
        reached = number;
        total = count;
        session.setWork(QStringLiteral("Script: statement %1 of %2").arg(number).arg(count));
        session.setRows(0);
        return !session.cancelRequested();
    };
    // Skipped isql commands (SHOW …) are told, not silently dropped.
    QStringList notes;
    hooks.note = [&notes](const QString& note) { notes << note; };
    // What the script did to the transaction shows whether it ended well or not.
    auto afterRun = [this, &ended] {
        if (ended && FHooks.afterTransactionEnd)
            FHooks.afterTransactionEnd();
        if (FHooks.setButtonState)
            FHooks.setButtonState();
    };
    try {
        session.run(QStringLiteral("Running the script"), [this, &hooks, &text, &session] {
            ProgressHookGuard guard(FExecutor, hooks);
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
        afterRun();
        if (!fb::Session::isCancellation(e))
            throw;
        FPrompt.warning(
            QStringLiteral("Script cancelled by the user at statement %1 of %2. What ran before it "
                           "stays: data definitions are committed, the rest waits in the "
                           "transaction for Commit or Rollback.")
                .arg(reached)
                .arg(total));
        return;
    }
    afterRun();
    QString done = QStringLiteral("Script executado com sucesso.");
    if (!notes.isEmpty())
        done += QStringLiteral("\n\n") + notes.join(QLatin1Char('\n'));
    FPrompt.information(done);
}
