/*
 * Splits SQL text into words, numbers, quoted strings, quoted names and one-character symbols,
 * each a view into the input. Blanks and both kinds of comment are skipped and give no token.
 * Quoted runs keep doubled quotes inside them, and q'…' strings end at the partner of their
 * opening character. A run or comment that is never closed takes the rest of the text.
 */
#include "SqlTokens.h"

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordPart(QChar c)
{
    // '$' may appear inside a word but cannot start one.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

QChar closingOf(QChar open)
{
    // Brackets close with their partner; any other character closes itself, so q'!…!' ends at
    // "!'".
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

// The end of a quoted run starting at at (on the opening quote); a doubled quote stays inside.
qsizetype quotedEnd(QStringView sql, qsizetype at, QChar quote)
{
    for (qsizetype i = at + 1; i < sql.size(); ++i) {
        if (sql.at(i) != quote)
            continue;
        // A doubled quote is skipped as one character of the text, so 'it''s' is a single run.
        if (i + 1 < sql.size() && sql.at(i + 1) == quote) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return sql.size();
}

} // namespace

QList<SqlToken> sqlTokens(QStringView sql)
{
    QList<SqlToken> tokens;
    qsizetype at = 0;
    const qsizetype size = sql.size();
    auto add = [&](SqlToken::Kind kind, qsizetype end) {
        tokens.append(SqlToken{kind, sql.mid(at, end - at)});
        at = end;
    };
    while (at < size) {
        const QChar c = sql.at(at);
        const QChar next = at + 1 < size ? sql.at(at + 1) : QChar();
        if (c.isSpace()) {
            ++at;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // A line comment stops before the '\n', which the next pass then skips as a blank.
            while (at < size && sql.at(at) != QLatin1Char('\n'))
                ++at;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), at + 2);
            // An unclosed block comment swallows the rest of the text.
            at = end < 0 ? size : end + 2;
        } else if (c == QLatin1Char('\'')) {
            add(SqlToken::Kind::String, quotedEnd(sql, at, c));
        } else if (c == QLatin1Char('"')) {
            add(SqlToken::Kind::QuotedName, quotedEnd(sql, at, c));
        } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\'') &&
                   at + 2 < size) {
            // q'<x>…<x>' with brackets closed by their partners.
            const QChar close = closingOf(sql.at(at + 2));
            qsizetype end = size;
            // The search starts after the opening character and needs a closing character followed
            // by a quote. For q'{it's}' it ends after "}'", and with no match the token runs to
            // the end.
            for (qsizetype i = at + 3; i + 1 < size; ++i) {
                if (sql.at(i) == close && sql.at(i + 1) == QLatin1Char('\'')) {
                    end = i + 2;
                    break;
                }
            }
            add(SqlToken::Kind::String, end);
        } else if (isWordStart(c)) {
            qsizetype end = at + 1;
            while (end < size && isWordPart(sql.at(end)))
                ++end;
            add(SqlToken::Kind::Word, end);
        } else if (c.isDigit() || (c == QLatin1Char('.') && next.isDigit())) {
            qsizetype end = at + 1;
            // The number takes letters and dots greedily, so "1.5e3" is one token, and so is
            // "12abc".
            while (end < size && (sql.at(end).isLetterOrNumber() || sql.at(end) == QLatin1Char('.')))
                ++end;
            add(SqlToken::Kind::Number, end);
        } else {
            // Every other character is a Symbol of its own, such as "(", "," or ";".
            add(SqlToken::Kind::Symbol, at + 1);
        }
    }
    return tokens;
}
