/*
 * Strips the catalog's right-hand padding from names, and trims stored source, ending it on a new
 * line when a trailing -- comment would otherwise swallow any SQL appended after it.
 */
#include "SqlNames.h"

#include "SqlLexer.h"

namespace SqlNames {

QString trimRight(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return text.left(n);
}

QString source(const QString& text)
{
    const QString trimmed = text.trimmed();
    return sql::endsInLineComment(trimmed) ? trimmed + QLatin1Char('\n') : trimmed;
}

} // namespace SqlNames
