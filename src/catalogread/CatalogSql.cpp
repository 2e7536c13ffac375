/*
 * Forwards quoting, delimiting and trimming to the sql and SqlNames helpers, and adds ASCII-only
 * case changes and the captions for dependency kinds.
 */
#include "CatalogSql.h"

#include "SqlIdentifiers.h"
#include "SqlNames.h"

namespace CatalogSql {

namespace {

QChar asciiUpper(QChar c)
{
    // ASCII upper- and lower-case letters are 32 code points apart; characters outside that range,
    // such as é, come back unchanged.
    return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c;
}

QChar asciiLower(QChar c)
{
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c;
}

} // namespace

QString literal(const QString& text)
{
    return sql::stringLiteral(text);
}

QString delimited(const QString& name)
{
    return sql::delimited(name);
}

bool needsDelimiting(const QString& name)
{
    return sql::needsDelimiting(name);
}

QString identifier(const QString& name)
{
    return sql::identifier(name);
}

QString trimRight(const QString& text)
{
    return SqlNames::trimRight(text);
}

QString upperAscii(const QString& text)
{
    QString s = text;
    for (QChar& c : s)
        c = asciiUpper(c);
    return s;
}

QString domainCaption(const QString& domainName)
{
    QString s = domainName;
    // Only the first character is raised and all others are lowered, so an empty name gives an
    // empty caption.
    for (qsizetype i = 0; i < s.size(); ++i)
        s[i] = i == 0 ? asciiUpper(s[i]) : asciiLower(s[i]);
    return s;
}

QString dependencyKindSuffix(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral(" (Table)");
    case 1:
        return QStringLiteral(" (View)");
    case 2:
        return QStringLiteral(" (Trigger)");
    case 3:
        return QStringLiteral(" (Computed field)");
    case 4:
        return QStringLiteral(" (Validation)");
    case 5:
        return QStringLiteral(" (Procedure)");
    case 6:
        return QStringLiteral(" (Expression index)");
    case 7:
        return QStringLiteral(" (Exception)");
    case 8:
        return QStringLiteral(" (User)");
    case 9:
        return QStringLiteral(" (Field)");
    case 10:
        return QStringLiteral(" (Index)");
    case 14:
        return QStringLiteral(" (Generator)");
    // Codes 11 to 13 and anything above 14 fall here and get no caption.
    default:
        return {};
    }
}

} // namespace CatalogSql
