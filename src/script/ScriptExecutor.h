#pragma once

#include "FbTransaction.h"
#include "ScriptStatement.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace fb {
class Connection;
class Statement;
} // namespace fb

// What the executor asks of its owner; unset ones fall back to ending the default
// transaction directly and to running without progress.
struct ScriptHooks
{
    std::function<void()> commit;   // a COMMIT of the script
    std::function<void()> rollback; // a ROLLBACK of the script
    // Before statement `number` (1-based) of `count`; false stops the script there.
    std::function<bool(int number, int count)> progress;
};

// Runs scripts written for Firebird's isql on one connection. Data definitions commit at once,
// each in a short transaction of the executor's own (unless the script says SET AUTODDL OFF);
// everything else runs in the default transaction, started when needed and left open. The
// whole text is read before anything runs; the first failing statement ends the run with a
// ScriptError naming its line, and what ran before it stays done.
class ScriptExecutor
{
public:
    ScriptExecutor(fb::Connection& connection, fb::Transaction& defaultTransaction);
    ~ScriptExecutor();
    ScriptExecutor(const ScriptExecutor&) = delete;
    ScriptExecutor& operator=(const ScriptExecutor&) = delete;

    void setHooks(ScriptHooks hooks) { FHooks = std::move(hooks); }
    // The text stays until the next one is set.
    void setScript(const QString& text) { FScript = text; }
    const QString& script() const { return FScript; }
    // The terminator a script starts with.
    QString Terminator = QStringLiteral(";");

    // Reads the whole script (nothing runs when it cannot be read), then runs it.
    void ExecuteScript();
    // The statements of the script as they would run; throws what ExecuteScript would.
    QList<ScriptStatement> parse() const;

private:
    void run(const ScriptStatement& statement);
    void runDdl(const QString& sql);
    void runQuery(const QString& sql);
    void startDefault();

    fb::Connection& FConnection;
    fb::Transaction& FDefault;
    fb::Transaction FDdl;
    std::unique_ptr<fb::Statement> FQuery;
    ScriptHooks FHooks;
    QString FScript;
};
