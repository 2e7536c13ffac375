#pragma once

#include "ScriptLines.h"
#include "ScriptRows.h"

#include <QStringList>
#include <functional>
#include <optional>

// One INSERT or UPDATE statement per row, as text for the user to review; nothing is run.
// Values are written exactly (see SqlLiteral); names that need quotes get them.

// Called now and then with the number of rows written so far.
using ScriptProgress = std::function<void(qint64 rows)>;
// Gets the columns in order and returns the condition columns of the UPDATE (the chooser's
// right-hand list), or nullopt when the user cancels.
using ConditionChooser = std::function<std::optional<QStringList>(const QStringList& columns)>;

// The server refuses a statement longer than this many bytes.
constexpr qsizetype MaxStatementBytes = 10 * 1024 * 1024;

// The table name for the scripts: the name after the statement's own FROM (not one inside a
// subquery, a literal or a comment, whatever blanks, comments or line breaks come between),
// upper-cased, or kept as written when it is in double quotes. What PegaNomeTable gives when
// no name follows such a FROM.
QString scriptTableName(const QString& sql);

// "INSERT INTO T (A,B) VALUES ('1','x');" per row, also for a row without any column.
ScriptLines MontacomandoInsert(ScriptRows& Tabela, const QString& table, const ScriptProgress& progress = {});

// Asks chooser for the condition columns, then per row "update T set A = x, B = null where
// C = 'y' and D IS NULL;"; a row with nothing to set gives no line; no condition column
// gives "where ;". Cancelling the chooser gives no lines and reads no row.
ScriptLines MontaComandoUpdate(ScriptRows& Tabela, const QString& table, const ConditionChooser& chooser,
                               const ScriptProgress& progress = {});

// The names offered to the chooser: every column but arrays, in order.
QStringList scriptColumnNames(const QList<fb::ColumnInfo>& columns);
