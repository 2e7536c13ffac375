/*
 * Pure text helpers for the statement runner. splitText drives the lexer from one ";" to the next,
 * cutting the text into trimmed statements and keeping apart a tail that starts with an unclosed
 * literal or comment. The parameter functions parse "SET name=value", store it in the Name and
 * Value fields of a memory table, read those rows back, substitute them into statements and format
 * them for display. isTransactionControl recognises the statements that start or end the
 * transaction, so the runner can refuse them.
 */
#include "SqlStatements.h"

#include "MemTable.h"
#include "SqlLexer.h"

#include <stdexcept>

namespace SqlStatements {

namespace {

bool isBlank(QChar c)
{
    // Every code point up to space counts as blank, control characters included.
    return c.unicode() <= 0x20;
}

// Position of the first ";" at or after from that ends a statement; -1 when none. A
// literal, quoted identifier or block comment still open at the end sets *unclosed.
qsizetype findTerminator(const QString& s, qsizetype from, bool* unclosed = nullptr)
{
    // The lexer starts at from, so each search resumes right after the previous terminator.
    for (sql::Lexer lexer(s, from); !lexer.atEnd();) {
        const sql::Token token = lexer.next();
        if (lexer.isSymbol(token, ';'))
            return token.start;
        // An unclosed token runs to the end of the text, so no terminator can follow it.
        if (!token.closed) {
            if (unclosed)
                *unclosed = true;
            return -1;
        }
    }
    return -1;
}

} // namespace

QString trimmed(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

Pieces splitText(const QString& text)
{
    // For example, "select 1" has no terminator and nothing unclosed, so it becomes "select 1;"
    // and yields one statement; an empty text becomes ";".
    QString rest = trimmed(text);
    bool unclosed = false;
    if (findTerminator(rest, 0, &unclosed) < 0 && !unclosed)
        rest.append(QLatin1Char(';'));
    Pieces pieces;
    qsizetype start = 0;
    // Reset because the probe above may have set it.
    unclosed = false;
    // Each terminator closes the piece from start through the ";" inclusive: for "a; b;" the
    // pieces are "a;" and, after trimming, "b;".
    for (qsizetype end = findTerminator(rest, 0, &unclosed); end >= 0;
         end = findTerminator(rest, start, &unclosed)) {
        pieces.statements.append(trimmed(rest.mid(start, end - start + 1)));
        start = end + 1;
    }
    // Text after the last terminator is either the unclosed tail (from the start of its statement)
    // or a final statement without ";", e.g. "a; b" gives "a;" and "b".
    if (start < rest.size()) {
        if (unclosed)
            pieces.unclosed = trimmed(rest.mid(start));
        else
            pieces.statements.append(trimmed(rest.mid(start)));
    }
    return pieces;
}

QStringList split(const QString& text)
{
    const Pieces pieces = splitText(text);
    // split does not keep the unclosed tail apart; it becomes one last statement.
    return pieces.unclosed.isEmpty() ? pieces.statements : pieces.statements + QStringList{pieces.unclosed};
}

std::optional<Parameter> parameterDefinition(const QString& statement)
{
    // The prefix must be exactly "SET " with a space, in any letter case; "SET TRANSACTION" or
    // "SET GENERATOR g TO 5" have no "=" and return nothing below.
    if (statement.left(4).toUpper() != QLatin1String("SET "))
        return std::nullopt;
    const qsizetype equals = statement.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    // Blanks around the name and value are kept: "SET id = 5;" gives name "ID " and value " 5".
    const QString name = statement.mid(4, equals - 4);
    if (trimmed(name).isEmpty())
        return std::nullopt;
    QString value = statement.mid(equals + 1);
    if (value.endsWith(QLatin1Char(';')))
        value.chop(1);
    return Parameter{name.toUpper(), value};
}

QString substitute(QString statement, const QList<Parameter>& parameters)
{
    for (const Parameter& p : parameters) {
        // For each parameter the "%NAME%" form is replaced before ":NAME", and earlier parameters
        // are replaced before later ones.
        statement.replace(QLatin1Char('%') + p.name + QLatin1Char('%'), p.value, Qt::CaseInsensitive);
        statement.replace(QLatin1Char(':') + p.name, p.value, Qt::CaseInsensitive);
    }
    return statement;
}

QList<Parameter> parameters(const TMemTable& table)
{
    QList<Parameter> list;
    const int name = table.fieldIndex(QStringLiteral("Name"));
    const int value = table.fieldIndex(QStringLiteral("Value"));
    for (int row = 0; row < table.recordCount(); ++row)
        list.append({table.valueAt(row, name).toString(), table.valueAt(row, value).toString()});
    return list;
}

void define(TMemTable& table, const Parameter& parameter)
{
    const int nameField = table.fieldIndex(QStringLiteral("Name"));
    const int valueField = table.fieldIndex(QStringLiteral("Value"));
    auto check = [&](int field, const QString& text, const char* what) {
        // A field width of zero or less means no limit is checked.
        const int width = table.fields().at(field).size;
        if (width > 0 && text.size() > width)
            throw std::length_error(QStringLiteral("The parameter %1 is longer than %2 characters: %3")
                                        .arg(QLatin1String(what))
                                        .arg(width)
                                        .arg(text)
                                        .toStdString());
    };
    // Both lengths are checked before the table is touched, so a refusal leaves it unchanged.
    check(nameField, parameter.name, "name");
    check(valueField, parameter.value, "value");
    int found = -1;
    // The first row whose name matches without regard to case is edited; later duplicates are
    // never reached.
    for (int row = 0; row < table.recordCount() && found < 0; ++row) {
        if (table.valueAt(row, nameField).toString().compare(parameter.name, Qt::CaseInsensitive) == 0)
            found = row;
    }
    if (found >= 0) {
        table.moveTo(found);
        table.edit();
    } else {
        table.append();
    }
    try {
        table.setValue(nameField, parameter.name);
        table.setValue(valueField, parameter.value);
        // A post refused without an exception is turned into one, so both kinds of failure go
        // through the cancel below.
        if (!table.post())
            throw std::runtime_error("The parameter could not be stored.");
    } catch (...) {
        // Cancelling undoes the edit or the appended row, so the table is not left in edit state
        // when the error propagates.
        table.cancel();
        throw;
    }
}

QString parameterLine(const QList<Parameter>& parameters)
{
    QStringList parts;
    for (const Parameter& p : parameters)
        parts.append(p.name + QLatin1Char('=') + p.value);
    // For example, A=1 and B=2 give "A=1 - B=2".
    return parts.join(QStringLiteral(" - "));
}

bool isTransactionControl(const QString& statement)
{
    // Only the first three words are needed to tell ROLLBACK from ROLLBACK WORK TO.
    const QStringList words = sql::leadingWords(statement, 3);
    const QString first = words.value(0);
    if (first == QLatin1String("COMMIT"))
        return true;
    if (first == QLatin1String("ROLLBACK")) {
        // ROLLBACK [WORK] TO [SAVEPOINT] name keeps the transaction.
        const QString next = words.value(1) == QLatin1String("WORK") ? words.value(2) : words.value(1);
        return next != QLatin1String("TO");
    }
    return first == QLatin1String("SET") && words.value(1) == QLatin1String("TRANSACTION");
}

QString transactionControlRefusal()
{
    return QStringLiteral(
        "COMMIT, ROLLBACK and SET TRANSACTION are not run from the SQL editor: press the "
        "Commit or Rollback button to end the transaction. Nothing was committed or rolled back.");
}

} // namespace SqlStatements
