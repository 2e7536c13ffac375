#include "ScriptRunner.h"

#include "BusyCursor.h"
#include "Prompt.h"
#include "TDm.h"

#include <Qsci/qsciscintilla.h>

#include <QProgressDialog>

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
    : QObject(parent), FDm(dm), FPrompt(prompt), FView(view), FDefaultDB(std::move(defaultDB))
{
}

void ScriptRunner::ExecuteScript()
{
    if (!FDefaultDB || FDefaultDB().isEmpty())
        return;
    BusyCursor busy;
    QsciScintilla* memo = FView.MemoScript;
    FDm.IBScript.setScript(memo->hasSelectedText() ? memo->selectedText() : memo->text());

    // Modal, so the window's other commands wait; events are handled between statements.
    QProgressDialog progress(FView.window);
    progress.setObjectName(QStringLiteral("ScriptProgress"));
    progress.setWindowTitle(QStringLiteral("Tarnwick"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(ProgressDelay);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setCancelButtonText(QStringLiteral("Cancel"));

    ScriptHooks hooks;
    hooks.commit = FHooks.commit;
    hooks.rollback = FHooks.rollback;
    hooks.progress = [&progress](int number, int count) {
        if (progress.maximum() != count)
            progress.setRange(0, count);
        progress.setLabelText(QStringLiteral("Statement %1 of %2").arg(number).arg(count));
        progress.setValue(number - 1); // handles events once the dialog is up
        return !progress.wasCanceled();
    };
    {
        ProgressHookGuard guard(FDm.IBScript, std::move(hooks));
        FDm.IBScript.ExecuteScript();
    }
    progress.close();
    if (FHooks.setButtonState)
        FHooks.setButtonState();
    FPrompt.information(QStringLiteral("Script executado com sucesso."));
}
