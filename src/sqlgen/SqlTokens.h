#pragma once

#include <QList>
#include <QStringView>

// A statement cut into its tokens, as the server reads it: blanks, line breaks and comments
// between tokens are dropped; string literals (also q'…') and quoted names are one token each.
struct SqlToken
{
    enum class Kind {
        Word,       // a keyword or a regular name: letters, digits, "_" and "$"
        QuotedName, // "…", quotes included
        String,     // '…' or q'…', quotes included
        Number,
        Symbol, // any other character, one per token
    };
    Kind kind;
    QStringView text;

    bool isWord(QLatin1StringView word) const
    {
        return kind == Kind::Word && text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(char symbol) const { return kind == Kind::Symbol && text.front() == QLatin1Char(symbol); }
};

// The tokens of sql, which must outlive them. An unclosed literal, name or comment runs to
// the end of the text.
QList<SqlToken> sqlTokens(QStringView sql);
