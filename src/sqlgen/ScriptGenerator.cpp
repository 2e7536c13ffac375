/*
 * Writes one INSERT or UPDATE line per row of a ScriptRows into ScriptLines. Each column value
 * becomes an Item through SqlLiteral::value. Values that cannot be written are listed in a leading
 * comment instead. fitStatement then drops the largest items until the statement's UTF-8 size is
 * within MaxStatementBytes. scriptTableName finds the table by walking the statement's tokens at
 * bracket depth zero.
 */
#include "ScriptGenerator.h"

#include "QueryText.h"
#include "SqlLexer.h"
#include "SqlLiteral.h"

#include <algorithm>

namespace {

// The progress callback gets the running row count after every 4096 rows.
constexpr qint64 ProgressEvery = 4096;
const QString kTooLong = QStringLiteral("the statement would pass the server's 10 MB limit");

struct Item
{
    QString name;    // as the column is named, for comments
    QString sqlName; // as SQL writes it
    QString text;    // what the statement holds for it
};

QString commentText(QString text)
{
    return text.replace(QLatin1String("*/"), QLatin1String("* /"));
}

// "/* A left out: why; B left out: why */ ", or nothing.
QString leftOutComment(const QStringList& leftOut)
{
    if (leftOut.isEmpty())
        return {};
    return QStringLiteral("/* ") + commentText(leftOut.join(QStringLiteral("; "))) + QStringLiteral(" */ ");
}

qsizetype utf8Bytes(const QString& text)
{
    return text.toUtf8().size();
}

// Drops the largest items until the statement fits; fixed is the size of everything else.
void fitStatement(QList<Item>& items, qsizetype fixed, QStringList& leftOut)
{
    // This first pass is a cheap bound on UTF-16 units. Each unit is at most 3 UTF-8 bytes, so the
    // exact byte count is only worked out when the bound could pass the limit. The 4 per item
    // leaves room for separators.
    qsizetype roughly = fixed;
    for (const Item& item : items)
        roughly += item.text.size() + item.sqlName.size() + 4;
    if (roughly * 3 <= MaxStatementBytes) // 3 UTF-8 bytes per UTF-16 unit at most
        return;
    QList<qsizetype> sizes;
    qsizetype total = fixed;
    for (const Item& item : items) {
        sizes << utf8Bytes(item.text) + utf8Bytes(item.sqlName) + 4;
        total += sizes.last();
    }
    // max_element returns the first of equal sizes, so ties drop the earliest column. Once the
    // list is empty the loop stops, even if fixed alone is over the limit.
    while (total > MaxStatementBytes && !items.isEmpty()) {
        const auto largest = std::max_element(sizes.begin(), sizes.end()) - sizes.begin();
        leftOut << items.at(largest).name + QStringLiteral(" left out: ") + kTooLong;
        total -= sizes.at(largest);
        items.removeAt(largest);
        sizes.removeAt(largest);
    }
}

QString joined(const QList<Item>& items, const QString& separator, bool withNames)
{
    QString out;
    for (const Item& item : items) {
        if (!out.isEmpty())
            out += separator;
        out += withNames ? item.sqlName : item.text;
    }
    return out;
}

} // namespace

QString scriptTableName(const QString& statement)
{
    // The FROM of the statement itself, not one inside a subquery, a literal or a comment.
    const QList<sql::Token> tokens = sql::significantTokens(statement);
    const sql::Lexer lexer(statement);
    int depth = 0;
    // Stops one token early so a FROM always has a following token. depth tracks parentheses, so a
    // FROM inside a subquery is skipped.
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        const sql::Token& token = tokens.at(i);
        if (lexer.isSymbol(token, '('))
            ++depth;
        else if (lexer.isSymbol(token, ')'))
            --depth;
        if (depth != 0 || !lexer.isWord(token, QLatin1StringView("FROM")))
            continue;
        const sql::Token& name = tokens.at(i + 1);
        if (name.kind == sql::Token::Kind::QuotedName)
            return lexer.text(name).toString();
        if (name.kind == sql::Token::Kind::Word)
            return lexer.text(name).toString().toUpper();
        // Anything other than a name after the top-level FROM, such as "(", ends the search and
        // falls back to PegaNomeTable.
        break;
    }
    return PegaNomeTable(statement);
}

QStringList scriptColumnNames(const QList<fb::ColumnInfo>& columns)
{
    QStringList names;
    for (const fb::ColumnInfo& c : columns) {
        if (c.kind != fb::ValueKind::Array)
            names << c.label();
    }
    return names;
}

ScriptLines MontacomandoInsert(ScriptRows& Tabela, const QString& table, const ScriptProgress& progress)
{
    ScriptLines out;
    const QList<fb::ColumnInfo>& columns = Tabela.columns();
    QList<QString> names;
    // Names are built for every column, arrays included, so names.at(c) lines up with column c in
    // the loop below.
    for (const fb::ColumnInfo& c : columns)
        names << SqlLiteral::identifier(c.label());
    const QString head = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (");
    qint64 rows = 0;
    while (Tabela.next()) {
        QList<Item> items;
        QStringList leftOut;
        for (int c = 0; c < columns.size(); ++c) {
            if (columns.at(c).kind == fb::ValueKind::Array)
                continue;
            QString reason;
            const std::optional<QString> literal =
                SqlLiteral::value(Tabela.value(c), SqlLiteral::Use::Value, &reason);
            if (literal)
                items << Item{columns.at(c).label(), names.at(c), *literal};
            else
                leftOut << columns.at(c).label() + QStringLiteral(" left out: ") + reason;
        }
        // The fixed part is the head plus room for ") VALUES (" and ");".
        fitStatement(items, head.size() + 16, leftOut);
        out.append(leftOutComment(leftOut) + head + joined(items, QStringLiteral(","), true) +
                   QStringLiteral(") VALUES (") + joined(items, QStringLiteral(","), false) +
                   QStringLiteral(");"));
        if (progress && ++rows % ProgressEvery == 0)
            progress(rows);
    }
    return out;
}

ScriptLines MontaComandoUpdate(ScriptRows& Tabela, const QString& table, const ConditionChooser& chooser,
                               const ScriptProgress& progress)
{
    const QList<fb::ColumnInfo>& columns = Tabela.columns();
    // Without a chooser this acts as a cancel: no lines are written and no row is read.
    const std::optional<QStringList> conditions =
        chooser ? chooser(scriptColumnNames(columns)) : std::nullopt;
    if (!conditions)
        return {};
    ScriptLines out;
    QList<QString> names;
    QList<bool> isCondition;
    for (const fb::ColumnInfo& c : columns) {
        names << SqlLiteral::identifier(c.label());
        // Conditions are matched by label, so every column that shares a chosen label becomes a
        // condition.
        isCondition << conditions->contains(c.label());
    }
    const QString head = QStringLiteral("update ") + table + QStringLiteral(" set ");
    qint64 rows = 0;
    while (Tabela.next()) {
        QList<Item> set;
        QString condition;
        QStringList leftOut;
        bool conditionLost = false;
        for (int c = 0; c < columns.size(); ++c) {
            if (columns.at(c).kind == fb::ValueKind::Array)
                continue;
            const fb::Value v = Tabela.value(c);
            QString reason;
            if (isCondition.at(c)) {
                if (!condition.isEmpty())
                    condition += QStringLiteral(" and ");
                // A null condition is written as IS NULL because "= null" never matches a row.
                if (v.isNull()) {
                    condition += names.at(c) + QStringLiteral(" IS NULL");
                } else if (const auto literal = SqlLiteral::value(v, SqlLiteral::Use::Condition, &reason)) {
                    condition += names.at(c) + QStringLiteral(" = ") + *literal;
                } else {
                    leftOut << columns.at(c).label() + QStringLiteral(" left out: ") + reason;
                    conditionLost = true;
                }
                continue;
            }
            if (const auto literal = SqlLiteral::value(v, SqlLiteral::Use::Value, &reason))
                set << Item{columns.at(c).label(), names.at(c),
                            names.at(c) + QStringLiteral(" = ") + *literal};
            else
                leftOut << columns.at(c).label() + QStringLiteral(" left out: ") + reason;
        }
        // A row that loses any condition is written only as a comment naming the columns that were
        // left out.
        if (conditionLost) {
            // Without all its conditions the statement would change other rows too.
            out.append(QStringLiteral("/* row not written: ") +
                       commentText(leftOut.join(QStringLiteral("; "))) + QStringLiteral(" */"));
        } else {
            // The condition is never shortened; only the set items can be dropped to fit.
            fitStatement(set, head.size() + condition.toUtf8().size() + 16, leftOut);
            // When every set item was left out or dropped, the row gives no line at all, and its
            // left-out comment is lost with it.
            if (!set.isEmpty())
                out.append(leftOutComment(leftOut) + head + joined(set, QStringLiteral(", "), false) +
                           QStringLiteral(" where ") + condition + QLatin1Char(';'));
        }
        if (progress && ++rows % ProgressEvery == 0)
            progress(rows);
    }
    return out;
}
