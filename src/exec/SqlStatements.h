#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TMemTable;

// Pure text rules of the statement runner: cutting a text into statements and the
// "SET name=value" parameters.
namespace SqlStatements {

// Blanks and control characters off both ends.
QString trimmed(const QString& text);

// Cuts the text at every ";" that ends a statement: one inside a string literal ('..',
// q'{..}'), a quoted identifier ("..") or a comment (-- .., /* .. */) does not. A text with
// no such ";" gets one appended first. Each piece is trimmed and keeps its ";"; a last piece
// without one is kept too. A piece of ";" alone (from ";;" or an empty text) is a statement
// like any other.
QStringList split(const QString& text);

struct Pieces
{
    QStringList statements; // complete, as split() cuts them
    // From the start of the statement holding a literal, quoted identifier or block comment
    // that is never closed, to the end of the text; empty when everything is closed.
    QString unclosed;
};
// As split(), but the statement with an unclosed literal and all after it are kept apart:
// sent as one statement they would swallow every statement behind the opening quote.
Pieces splitText(const QString& text);

struct Parameter
{
    QString name;  // upper-cased; compared without regard to case
    QString value; // as typed
};

// "SET name=value" (with or without the final ";"): name and value as they stand around the
// first "=", blanks included. Nothing for a statement that does not begin with "SET ", has
// no "=", or whose name is blank: such a statement goes to the server.
std::optional<Parameter> parameterDefinition(const QString& statement);

// Replaces "%NAME%" and then ":NAME" by the value, for each parameter in order, without
// regard to letter case; the rest of the statement stays as typed.
QString substitute(QString statement, const QList<Parameter>& parameters);

// The parameter table (cdsParamBy: Name, Value).
QList<Parameter> parameters(const TMemTable& table);
// Adds the parameter or replaces the value of the one with that name. A name or value
// wider than the table's field is refused (std::length_error), not cut.
void define(TMemTable& table, const Parameter& parameter);
// "NAME=value - NAME2=value2"; empty without parameters.
QString parameterLine(const QList<Parameter>& parameters);

// COMMIT, ROLLBACK (without TO SAVEPOINT) and SET TRANSACTION, with or without WORK, RETAIN
// and the ";", after any blanks and comments: they end or start the user's transaction, which
// the Commit and Rollback commands own.
bool isTransactionControl(const QString& statement);
// What the user is told instead of running one.
QString transactionControlRefusal();

} // namespace SqlStatements
