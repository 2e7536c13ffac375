/*
 * Removes blanks before bold tags, so "< B >" becomes "<B>" and is removed too.
 */
#include "TableNames.h"

QString ExtractSpaces(const QString& itemText)
{
    QString s = itemText;
    s.remove(QLatin1Char(' '));
    for (const char* tag : {"<B>", "</B>", "<b>", "</b>"})
        s.remove(QLatin1String(tag), Qt::CaseSensitive);
    return s;
}
