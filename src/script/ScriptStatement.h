#pragma once

#include "FbError.h"

#include <QList>
#include <QString>

// One statement of a script as it will run.
struct ScriptStatement
{
    enum class Kind {
        Sql,               // sent to the server in the default transaction
        Ddl,               // a data definition, committed at once in a transaction of its own
        Query,             // returns rows: run in the default transaction, rows read and dropped
        Commit,            // COMMIT [WORK]
        Rollback,          // ROLLBACK [WORK]
        CommitRetaining,   // COMMIT [WORK] RETAINING
        RollbackRetaining, // ROLLBACK [WORK] RETAINING
        Prepare,           // under SET PLANONLY: prepared in the default transaction, never run
        SetTransaction,    // ends the default transaction's work as isql does and starts it anew
        KeepTransaction,   // SET KEEP_TRAN_PARAMS: text is ON or OFF
        Note,              // an isql command that only prints: text says it was skipped
    };

    Kind kind = Kind::Sql;
    QString text;    // without its terminator; leading comments removed
    int line = 0;    // 1-based line of the statement's first character
    int maxRows = 0; // Query: rows fetched at most (SET ROWCOUNT); 0 for all
};

// A script that cannot run, or a statement of it that failed, with the line where the
// statement starts. The message already names the line.
class ScriptError : public fb::Error
{
public:
    ScriptError(const QString& message, int line, int sqlCode = 0, QList<qint64> gdsCodes = {})
        : fb::Error(message, sqlCode, std::move(gdsCodes)), FLine(line)
    {
    }
    int line() const { return FLine; }

private:
    int FLine;
};
