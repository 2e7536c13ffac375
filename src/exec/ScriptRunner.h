#pragma once

#include "ExecView.h"
#include "ScriptExecutor.h"

#include <QObject>
#include <QString>
#include <functional>

class Prompt;
class TDm;

// What the script branch needs from elsewhere; unset ones are skipped.
struct ScriptRunnerHooks
{
    std::function<void()> setButtonState;
    // The Commit and Rollback commands' steps around a COMMIT or ROLLBACK of the script: the
    // edits of the result windows are posted before the script runs, and the results closed
    // after it when the script ended the transaction.
    std::function<void()> prepareTransactionEnd;
    std::function<void()> afterTransactionEnd;
};

// The Execute command on the "Script" tab: runs the selection or the whole script through
// its script executor on the session's thread; the status bar shows statement
// i of n with Cancel (or Esc), which stops it between statements or inside a long one. Reports
// success in a box. The first failure ends the run and reaches the caller with the line of
// the failing statement.
class ScriptRunner : public QObject
{
    Q_OBJECT
public:
    ScriptRunner(TDm& dm, Prompt& prompt, ExecView view, std::function<QString()> defaultDB,
                 QObject* parent = nullptr);

    void setHooks(ScriptRunnerHooks hooks) { FHooks = std::move(hooks); }
    const ScriptRunnerHooks& hooks() const { return FHooks; }
    void ExecuteScript();

private:
    TDm& FDm;
    Prompt& FPrompt;
    ExecView FView;
    // Runs on the connection and the user's transaction; used on the session's thread only.
    ScriptExecutor FExecutor;
    std::function<QString()> FDefaultDB;
    ScriptRunnerHooks FHooks;
};
