#pragma once

#include "FbTransaction.h"
#include "ScriptStatement.h"

#include <QList>
#include <QString>

namespace fb {
class Connection;
class Statement;
} // namespace fb

// What the executor asks of whoever runs the script: every owner says what a COMMIT does,
// how progress shows and where notes go, so none of it is left out by accident.
class ScriptSteps
{
public:
    virtual ~ScriptSteps() = default;
    virtual void commit() = 0;   // a COMMIT of the script
    virtual void rollback() = 0; // a ROLLBACK of the script
    // Before statement `number` (1-based) of `count`; false stops the script there.
    virtual bool progress(int number, int count) = 0;
    // Something the user should know that did not stop the script (a skipped SHOW, work
    // rolled back by SET TRANSACTION).
    virtual void note(const QString& text) = 0;
};

// For a script nobody watches: COMMIT and ROLLBACK end the default transaction directly,
// every statement runs, notes are dropped. Owners that show progress or notes override those.
class DirectScriptSteps : public ScriptSteps
{
public:
    explicit DirectScriptSteps(fb::Transaction& defaultTransaction) : FDefault(defaultTransaction) {}
    void commit() override;
    void rollback() override;
    bool progress(int, int) override { return true; }
    void note(const QString&) override {}

private:
    fb::Transaction& FDefault;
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
    ScriptExecutor(fb::Connection& connection, fb::Transaction& defaultTransaction, ScriptSteps& steps);
    ~ScriptExecutor();
    ScriptExecutor(const ScriptExecutor&) = delete;
    ScriptExecutor& operator=(const ScriptExecutor&) = delete;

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
    ScriptSteps& FSteps;
    QString FScript;
    // SET KEEP_TRAN_PARAMS ON: every new default transaction repeats the last SET TRANSACTION.
    bool FKeepParams = false;
    QString FKeptParams;
};
