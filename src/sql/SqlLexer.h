#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Firebird SQL text cut into tokens, as the server and isql read it. Every character of the
// text belongs to exactly one token, so callers can cut, skip or copy by token positions.
namespace sql {

struct Token
{
    enum class Kind {
        Blank,        // a run of white space
        LineComment,  // -- up to the line break (which is not part of it)
        BlockComment, // /* ... */
        String,       // '...' (a doubled quote stays inside) or q'<x>...<x>'
        QuotedName,   // "..." (a doubled quote stays inside)
        Word,         // a keyword or regular name: a letter or "_", then letters, digits, "_", "$"
        Number,       // a digit (or "." and a digit), then letters, digits and "."
        Symbol,       // any other character, one per token
    };
    Kind kind = Kind::Symbol;
    qsizetype start = 0;
    qsizetype length = 0;
    // False for a string, quoted name or block comment that the text ends inside.
    bool closed = true;

    qsizetype end() const { return start + length; }
    bool isSkippable() const
    {
        return kind == Kind::Blank || kind == Kind::LineComment || kind == Kind::BlockComment;
    }
};

inline bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
inline bool isWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

class Lexer
{
public:
    explicit Lexer(QStringView text, qsizetype from = 0) : FText(text), FPos(from) {}

    bool atEnd() const { return FPos >= FText.size(); }
    qsizetype position() const { return FPos; }
    // The token at the position; the position moves past it. Not to be called at the end.
    Token next();

    QStringView text(const Token& token) const { return FText.mid(token.start, token.length); }
    bool isWord(const Token& token, QLatin1StringView word) const
    {
        return token.kind == Token::Kind::Word && text(token).compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const Token& token, char symbol) const
    {
        return token.kind == Token::Kind::Symbol && FText.at(token.start) == QLatin1Char(symbol);
    }

private:
    qsizetype quotedEnd(QChar quote, bool& closed) const;
    qsizetype qStringEnd(bool& closed) const;

    QStringView FText;
    qsizetype FPos;
};

// Every token of the text, blanks and comments included.
QList<Token> tokens(QStringView text);
// The tokens without blanks and comments.
QList<Token> significantTokens(QStringView text);

// The first count words of a statement, upper-cased, passing blanks, comments and ";";
// they stop at anything else.
QStringList leadingWords(QStringView statement, int count);

// True when the text ends inside a -- comment: what follows it must start on a new line.
bool endsInLineComment(QStringView text);

} // namespace sql
