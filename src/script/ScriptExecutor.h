#pragma once

#include "FbTransaction.h"
#include "ScriptStatement.h"

#include <QList>
#include <QString>
#include <functional>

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
    // Something the user should know that did not stop the script (a skipped SHOW, work
    // rolled back by SET TRANSACTION).
    std::function<void(const QString& text)> note;
};

// Runs scripts written for Firebird's isql on one connection. Data definitions commit at once,
// each in a short transaction of the executor's own (unless the script says SET AUTODDL OFF);
// everything else runs in the default transaction, started when needed (with
// DefaultOptions, or a SET TRANSACTION's) and left open. Statements that may return values
// are prepared, run and their rows read and dropped; each prepared statement is freed as
// soon as it is done, so it holds no table. The whole text is read before anything runs;
// the first failing statement ends the run with a ScriptError naming its line, and what
// ran before it stays done.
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
    // How the default transaction starts when the script needs it and it is not active.
    fb::TransactionOptions DefaultOptions;

    // Reads the whole script (nothing runs when it cannot be read), then runs it.
    void ExecuteScript();
    // The statements of the script as they would run; throws what ExecuteScript would.
    QList<ScriptStatement> parse() const;

private:
    void run(const ScriptStatement& statement);
    void runSql(const QString& sql);
    void prepare(fb::Statement& statement, const QString& sql);
    void runDdl(const QString& sql);
    void runQuery(const ScriptStatement& statement);
    void prepareOnly(const QString& sql);
    void setTransaction(const ScriptStatement& statement);
    void rollbackDefault();
    void startDefault();

    fb::Connection& FConnection;
    fb::Transaction& FDefault;
    fb::Transaction FDdl;
    ScriptHooks FHooks;
    QString FScript;
    // SET KEEP_TRAN_PARAMS ON: every new default transaction repeats the last SET TRANSACTION.
    bool FKeepParams = false;
    QString FKeptParams;
};
