#include "ScriptExecutor.h"

#include "FbConnection.h"
#include "FbStatement.h"
#include "ScriptParser.h"

ScriptExecutor::ScriptExecutor(fb::Connection& connection, fb::Transaction& defaultTransaction)
    : FConnection(connection), FDefault(defaultTransaction), FDdl(connection)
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
    const int count = int(statements.size());
    for (int i = 0; i < count; ++i) {
        const ScriptStatement& statement = statements.at(i);
        if (FHooks.progress && !FHooks.progress(i + 1, count))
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
    if (!FDefault.isActive())
        FDefault.start();
}

void ScriptExecutor::run(const ScriptStatement& statement)
{
    using Kind = ScriptStatement::Kind;
    switch (statement.kind) {
    case Kind::Sql:
        startDefault();
        FDefault.executeImmediate(statement.text);
        break;
    case Kind::Ddl:
        runDdl(statement.text);
        break;
    case Kind::Query:
        runQuery(statement.text);
        break;
    case Kind::Commit:
        if (FHooks.commit)
            FHooks.commit();
        else if (FDefault.isActive())
            FDefault.commit();
        break;
    case Kind::Rollback:
        if (FHooks.rollback)
            FHooks.rollback();
        else if (FDefault.isActive())
            FDefault.rollback();
        break;
    case Kind::CommitRetaining:
        if (FDefault.isActive())
            FDefault.commitRetaining();
        break;
    case Kind::RollbackRetaining:
        if (FDefault.isActive())
            FDefault.rollbackRetaining();
        break;
    }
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

void ScriptExecutor::runQuery(const QString& sql)
{
    startDefault();
    if (!FQuery)
        FQuery = std::make_unique<fb::Statement>(FConnection, FDefault);
    FQuery->prepare(sql);
    // Rows are read as isql reads them (a selectable procedure may do work), then dropped.
    if (FQuery->hasCursor()) {
        FQuery->open();
        while (FQuery->fetch()) {
        }
        FQuery->close();
    } else {
        FQuery->execute();
    }
}
