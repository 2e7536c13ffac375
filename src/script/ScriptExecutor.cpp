#include "ScriptExecutor.h"

#include "FbConnection.h"
#include "FbStatement.h"
#include "ScriptParser.h"

void DirectScriptSteps::commit()
{
    if (FDefault.isActive())
        FDefault.commit();
}

void DirectScriptSteps::rollback()
{
    if (FDefault.isActive())
        FDefault.rollback();
}

ScriptExecutor::ScriptExecutor(fb::Connection& connection, fb::Transaction& defaultTransaction,
                               ScriptSteps& steps)
    : FConnection(connection), FDefault(defaultTransaction), FDdl(connection), FSteps(steps)
{
}

ScriptExecutor::~ScriptExecutor() = default;

QList<ScriptStatement> ScriptExecutor::parse() const
{
    ScriptParseOptions options;
    options.terminator = Terminator;
    if (FConnection.isAttached())
        options.connectionCharset = FConnection.charsetName();
    return parseScript(FScript, options);
}

void ScriptExecutor::ExecuteScript()
{
    const QList<ScriptStatement> statements = parse();
    FKeepParams = false;
    FKeptParams.clear();
    const int count = int(statements.size());
    for (int i = 0; i < count; ++i) {
        const ScriptStatement& statement = statements.at(i);
        if (!FSteps.progress(i + 1, count))
            throw ScriptError(QStringLiteral("The script was stopped before statement %1 of %2, at line %3.\n"
                                             "The statements before it were run.")
                                  .arg(i + 1)
                                  .arg(count)
                                  .arg(statement.line),
                              statement.line);
        try {
            run(statement);
        } catch (const ScriptError&) {
            throw;
        } catch (const fb::Error& e) {
            throw ScriptError(
                QStringLiteral("%1\n\nThe statement at line %2 failed.").arg(e.message()).arg(statement.line),
                statement.line, e.sqlCode(), e.gdsCodes());
        }
    }
}

void ScriptExecutor::startDefault()
{
    if (FDefault.isActive())
        return;
    if (FKeepParams)
        FDefault.start(FKeptParams);
    else
        FDefault.start(DefaultOptions);
}

void ScriptExecutor::run(const ScriptStatement& statement)
{
    using Kind = ScriptStatement::Kind;
    switch (statement.kind) {
    case Kind::Sql:
        runSql(statement.text);
        break;
    case Kind::Ddl:
        runDdl(statement.text);
        break;
    case Kind::Query:
        runQuery(statement);
        break;
    case Kind::Commit:
        FSteps.commit();
        break;
    case Kind::Rollback:
        rollbackDefault();
        break;
    case Kind::CommitRetaining:
        if (FDefault.isActive())
            FDefault.commitRetaining();
        break;
    case Kind::RollbackRetaining:
        if (FDefault.isActive())
            FDefault.rollbackRetaining();
        break;
    case Kind::Prepare:
        prepareOnly(statement.text);
        break;
    case Kind::SetTransaction:
        setTransaction(statement);
        break;
    case Kind::KeepTransaction: {
        // Turned on, it starts from isql's plain SET TRANSACTION, not an earlier one.
        const bool keep = statement.text == QStringLiteral("ON");
        if (keep != FKeepParams)
            FKeptParams = QStringLiteral("SET TRANSACTION");
        FKeepParams = keep;
        break;
    }
    case Kind::Note:
        FSteps.note(statement.text);
        break;
    }
}

void ScriptExecutor::rollbackDefault()
{
    FSteps.rollback();
}

// In a read committed default transaction in one call. A snapshot does not see the tables
// the script created after it began, so, as isql does, the statement is prepared in a read
// committed transaction of its own and run in the default one.
void ScriptExecutor::runSql(const QString& sql)
{
    startDefault();
    if (FDefault.isReadCommitted()) {
        FDefault.executeImmediate(sql);
        return;
    }
    fb::Statement statement(FConnection, FDefault);
    prepare(statement, sql);
    statement.execute();
}

void ScriptExecutor::prepare(fb::Statement& statement, const QString& sql)
{
    if (FDefault.isReadCommitted()) {
        statement.prepare(sql);
        return;
    }
    fb::TransactionOptions options;
    options.readOnly = true;
    fb::Transaction prepareIn(FConnection);
    prepareIn.start(options);
    statement.prepare(sql, prepareIn);
    prepareIn.commit();
}

void ScriptExecutor::runDdl(const QString& sql)
{
    FDdl.start();
    try {
        FDdl.executeImmediate(sql);
        FDdl.commit();
    } catch (...) {
        if (FDdl.isActive()) {
            try {
                FDdl.rollback();
            } catch (const fb::Error&) {
                // The statement's own error is the one to report.
            }
        }
        throw;
    }
}

void ScriptExecutor::runQuery(const ScriptStatement& statement)
{
    startDefault();
    fb::Statement query(FConnection, FDefault);
    prepare(query, statement.text);
    // Rows are read as isql reads them (a selectable procedure does the work of each row
    // fetched), then dropped.
    if (query.hasCursor()) {
        query.open();
        for (int rows = 0; statement.maxRows == 0 || rows < statement.maxRows; ++rows) {
            if (!query.fetch())
                break;
        }
        query.close();
    } else {
        query.execute();
    }
}

void ScriptExecutor::prepareOnly(const QString& sql)
{
    startDefault();
    fb::Statement statement(FConnection, FDefault);
    prepare(statement, sql);
}

// As isql run from a file does: the pending work is rolled back, then the statement
// starts the default transaction with its own options.
void ScriptExecutor::setTransaction(const ScriptStatement& statement)
{
    if (FDefault.isActive()) {
        rollbackDefault();
        FSteps.note(QStringLiteral("Line %1: SET TRANSACTION rolled back the work not yet committed, as isql "
                                   "does.")
                        .arg(statement.line));
    }
    if (FDefault.isActive()) // steps whose rollback kept it
        FDefault.rollback();
    FDefault.start(statement.text);
    if (FKeepParams)
        FKeptParams = statement.text;
}
