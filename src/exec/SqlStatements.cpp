#include "SqlStatements.h"

#include "MemTable.h"

#include <stdexcept>

namespace SqlStatements {

namespace {

bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

QChar closingQuote(QChar open)
{
    switch (open.unicode()) {
    case '(':
        return QLatin1Char(')');
    case '[':
        return QLatin1Char(']');
    case '{':
        return QLatin1Char('}');
    case '<':
        return QLatin1Char('>');
    default:
        return open;
    }
}

// Position of the first ";" at or after from that ends a statement; -1 when none. A
// literal, quoted identifier or block comment still open at the end sets *unclosed.
qsizetype findTerminator(const QString& s, qsizetype from, bool* unclosed = nullptr)
{
    auto open = [unclosed] {
        if (unclosed)
            *unclosed = true;
        return qsizetype(-1);
    };
    const qsizetype n = s.size();
    qsizetype i = from;
    while (i < n) {
        const QChar c = s.at(i);
        if (c == QLatin1Char(';'))
            return i;
        if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = s.indexOf(QLatin1Char('\n'), i + 2);
            if (end < 0)
                return -1;
            i = end + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return open();
            i = end + 2;
        } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && i + 2 < n &&
                   s.at(i + 1) == QLatin1Char('\'') && (i == 0 || !isIdentifierChar(s.at(i - 1)))) {
            // q'<x>...<x>' takes any text up to the closing character followed by a quote.
            const QChar close = closingQuote(s.at(i + 2));
            qsizetype j = i + 3;
            while (j + 1 < n && !(s.at(j) == close && s.at(j + 1) == QLatin1Char('\'')))
                ++j;
            if (j + 1 >= n)
                return open();
            i = j + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote stands for itself and does not close.
            qsizetype j = i + 1;
            while (j < n) {
                if (s.at(j) == c) {
                    if (j + 1 < n && s.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            if (j >= n)
                return open();
            i = j + 1;
        } else {
            ++i;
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
    QString rest = trimmed(text);
    bool unclosed = false;
    if (findTerminator(rest, 0, &unclosed) < 0 && !unclosed)
        rest.append(QLatin1Char(';'));
    Pieces pieces;
    qsizetype start = 0;
    unclosed = false;
    for (qsizetype end = findTerminator(rest, 0, &unclosed); end >= 0;
         end = findTerminator(rest, start, &unclosed)) {
        pieces.statements.append(trimmed(rest.mid(start, end - start + 1)));
        start = end + 1;
    }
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
    return pieces.unclosed.isEmpty() ? pieces.statements : pieces.statements + QStringList{pieces.unclosed};
}

std::optional<Parameter> parameterDefinition(const QString& statement)
{
    if (statement.left(4).toUpper() != QLatin1String("SET "))
        return std::nullopt;
    const qsizetype equals = statement.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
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
        const int width = table.fields().at(field).size;
        if (width > 0 && text.size() > width)
            throw std::length_error(QStringLiteral("The parameter %1 is longer than %2 characters: %3")
                                        .arg(QLatin1String(what))
                                        .arg(width)
                                        .arg(text)
                                        .toStdString());
    };
    check(nameField, parameter.name, "name");
    check(valueField, parameter.value, "value");
    int found = -1;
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
        if (!table.post())
            throw std::runtime_error("The parameter could not be stored.");
    } catch (...) {
        table.cancel();
        throw;
    }
}

QString parameterLine(const QList<Parameter>& parameters)
{
    QStringList parts;
    for (const Parameter& p : parameters)
        parts.append(p.name + QLatin1Char('=') + p.value);
    return parts.join(QStringLiteral(" - "));
}

namespace {

// The leading words of a statement, upper-cased, passing blanks and comments.
QStringList leadingWords(const QString& statement, int count)
{
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = statement.size();
    while (i < n && words.size() < count) {
        const QChar c = statement.at(i);
        if (c.isSpace() || c == u';') {
            ++i;
        } else if (c == u'-' && i + 1 < n && statement.at(i + 1) == u'-') {
            while (i < n && statement.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && statement.at(i + 1) == u'*') {
            const qsizetype end = statement.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = i;
            while (i < n && (statement.at(i).isLetterOrNumber() || statement.at(i) == u'_'))
                ++i;
            words << statement.mid(start, i - start).toUpper();
        } else {
            break;
        }
    }
    return words;
}

} // namespace

bool isTransactionControl(const QString& statement)
{
    const QStringList words = leadingWords(statement, 3);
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
    return QStringLiteral("COMMIT, ROLLBACK and SET TRANSACTION are not run from the SQL editor: press the "
                          "Commit or Rollback button to end the transaction. Nothing was committed or rolled back.");
}

} // namespace SqlStatements
