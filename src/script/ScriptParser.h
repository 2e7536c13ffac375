#pragma once

#include "ScriptStatement.h"

#include <QList>
#include <QString>

// Reads a script in the dialect of Firebird's isql: statements end at the current terminator
// (SET TERM changes it); string literals, quoted identifiers, comments and, while the
// terminator is ";", PSQL bodies are read whole. isql's own commands are done here (SET TERM,
// SET AUTODDL, SET PLANONLY, SET ROWCOUNT, QUIT, EXIT), handed on (SET TRANSACTION, SHOW as a
// note), accepted without effect (display settings) or refused; what remains is what the
// executor runs. The whole text is read before anything runs.
struct ScriptParseOptions
{
    QString terminator = QStringLiteral(";");
    bool autoDdl = true;       // data definitions commit at once
    QString connectionCharset; // what SET NAMES must match; empty accepts any
};

// Throws ScriptError with the line of the fault when the text cannot be read or holds a
// command that is refused.
QList<ScriptStatement> parseScript(const QString& text, const ScriptParseOptions& options = {});

// The character set the script's first SET NAMES asks for (NONE for a bare SET NAMES);
// empty when it has none. Throws as parseScript does.
QString scriptCharset(const QString& text, const QString& terminator = QStringLiteral(";"));
