/*
 * Turns one line of code back into SQL by cutting everything up to the quote after SQL.ADD( and
 * every "');".
 */
#include "CodeCleanup.h"

QString limpaSelectLine(const QString& line)
{
    QString out = line;
    const qsizetype p = out.toUpper().indexOf(QLatin1String("SQL.ADD("));
    if (p >= 0) {
        const QString prefix = out.left(p + 9);
        out.remove(prefix, Qt::CaseSensitive);
    }
    out.remove(QLatin1String("');"));
    return out;
}
