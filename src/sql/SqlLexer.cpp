/*
 * Cuts Firebird SQL text into tokens. next looks at one or two characters at the position and
 * scans to the token's end, so each call consumes at least one character. Quoted tokens and
 * q-strings use helper scans that clear a flag when the text ends before the closing quote. The
 * free functions each run a fresh Lexer over a whole text and return all tokens, only the
 * significant ones, a statement's leading words, or whether the text ends in a line comment.
 */
#include "SqlLexer.h"

namespace sql {

namespace {

// Bracket openers close with their partner and any other character with itself: q'(x)' ends at
// ")", and q'!x!' at "!".
QChar closingDelimiter(QChar open)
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

} // namespace

// Scanning starts after the opening quote, and a doubled quote is skipped as content, so 'it''s'
// ends after its last quote. The result is one past the closing quote, or the text size when
// closed is cleared.
qsizetype Lexer::quotedEnd(QChar quote, bool& closed) const
{
    for (qsizetype i = FPos + 1; i < FText.size(); ++i) {
        if (FText.at(i) != quote)
            continue;
        if (i + 1 < FText.size() && FText.at(i + 1) == quote) {
            ++i;
            continue;
        }
        return i + 1;
    }
    closed = false;
    return FText.size();
}

// q'<x>...<x>': nothing inside is special; brackets close with their partners.
qsizetype Lexer::qStringEnd(bool& closed) const
{
    // q, the quote and a delimiter must all be present. Matching starts after the delimiter, so in
    // q'!a!' the "!" at offset 4, followed by a quote, ends the token at 6.
    if (FPos + 2 < FText.size()) {
        const QChar close = closingDelimiter(FText.at(FPos + 2));
        for (qsizetype i = FPos + 3; i + 1 < FText.size(); ++i) {
            if (FText.at(i) == close && FText.at(i + 1) == QLatin1Char('\''))
                return i + 2;
        }
    }
    closed = false;
    return FText.size();
}

// Reads the character at the position without a bounds check, which is why it must not be called
// at the end.
Token Lexer::next()
{
    const qsizetype n = FText.size();
    const QChar c = FText.at(FPos);
    // A null QChar past the end matches none of the two-character openers.
    const QChar next = FPos + 1 < n ? FText.at(FPos + 1) : QChar();
    Token token;
    token.start = FPos;
    qsizetype end = FPos + 1;
    if (c.isSpace()) {
        token.kind = Token::Kind::Blank;
        while (end < n && FText.at(end).isSpace())
            ++end;
    } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
        token.kind = Token::Kind::LineComment;
        // The line break is left out and starts the following Blank token.
        end = FText.indexOf(QLatin1Char('\n'), FPos + 2);
        if (end < 0)
            end = n;
    } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
        token.kind = Token::Kind::BlockComment;
        end = FText.indexOf(QLatin1String("*/"), FPos + 2);
        if (end < 0) {
            token.closed = false;
            end = n;
        } else {
            end += 2;
        }
    } else if (c == QLatin1Char('\'')) {
        token.kind = Token::Kind::String;
        end = quotedEnd(c, token.closed);
    } else if (c == QLatin1Char('"')) {
        token.kind = Token::Kind::QuotedName;
        end = quotedEnd(c, token.closed);
    } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\'')) {
        token.kind = Token::Kind::String;
        end = qStringEnd(token.closed);
    } else if (isWordStart(c)) {
        token.kind = Token::Kind::Word;
        while (end < n && isWordPart(FText.at(end)))
            ++end;
    } else if (c.isDigit() || (c == QLatin1Char('.') && next.isDigit())) {
        token.kind = Token::Kind::Number;
        while (end < n && (FText.at(end).isLetterOrNumber() || FText.at(end) == QLatin1Char('.')))
            ++end;
    } else {
        // Anything else is a one-character Symbol, such as ";" or a lone ".".
        token.kind = Token::Kind::Symbol;
    }
    token.length = end - FPos;
    FPos = end;
    return token;
}

QList<Token> tokens(QStringView text)
{
    QList<Token> list;
    for (Lexer lexer(text); !lexer.atEnd();)
        list.append(lexer.next());
    return list;
}

QList<Token> significantTokens(QStringView text)
{
    QList<Token> list;
    for (Lexer lexer(text); !lexer.atEnd();) {
        const Token token = lexer.next();
        if (!token.isSkippable())
            list.append(token);
    }
    return list;
}

QStringList leadingWords(QStringView statement, int count)
{
    QStringList words;
    for (Lexer lexer(statement); !lexer.atEnd() && words.size() < count;) {
        const Token token = lexer.next();
        // ";" is passed over like a blank, while any other symbol, literal or number stops the
        // count. "; select * from t" with count 3 gives [SELECT].
        if (token.isSkippable() || lexer.isSymbol(token, ';'))
            continue;
        if (token.kind != Token::Kind::Word)
            break;
        words << lexer.text(token).toString().toUpper();
    }
    return words;
}

bool endsInLineComment(QStringView text)
{
    // Lexes the whole text to find its last token. A final -- comment has no break after it, since
    // a break would be a Blank token of its own: "x -- y" gives true, "x -- y\n" gives false.
    Token last;
    bool any = false;
    for (Lexer lexer(text); !lexer.atEnd();) {
        last = lexer.next();
        any = true;
    }
    return any && last.kind == Token::Kind::LineComment && last.end() == text.size();
}

} // namespace sql
