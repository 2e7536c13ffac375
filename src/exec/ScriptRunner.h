#pragma once

#include "ExecView.h"

#include <QObject>
#include <QString>
#include <functional>

class Prompt;
class TDm;

// What the script branch needs from elsewhere; unset ones are skipped.
struct ScriptRunnerHooks
{
    std::function<void()> setButtonState;
    std::function<void()> commit;   // a COMMIT in the script: the Commit command's steps
    std::function<void()> rollback; // a ROLLBACK in the script: the Rollback command's steps
};

// The Execute command on the "Script" tab: runs the selection or the whole script through
// the data module's script executor, with a modal progress dialog (statement i of n, Cancel)
// for scripts that take a while, and reports success in a box. The first failure ends the
// run and reaches the caller with the line of the failing statement.
class ScriptRunner : public QObject
{
    Q_OBJECT
public:
    ScriptRunner(TDm& dm, Prompt& prompt, ExecView view, std::function<QString()> defaultDB,
                 QObject* parent = nullptr);

    void setHooks(ScriptRunnerHooks hooks) { FHooks = std::move(hooks); }
    const ScriptRunnerHooks& hooks() const { return FHooks; }
    void ExecuteScript();

    // How long a script runs before its progress dialog shows, in milliseconds.
    int ProgressDelay = 700;

private:
    TDm& FDm;
    Prompt& FPrompt;
    ExecView FView;
    std::function<QString()> FDefaultDB;
    ScriptRunnerHooks FHooks;
};
