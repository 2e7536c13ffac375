/*
 * Three text helpers over SQL statements and times: one picks the table name after FROM, one
 * formats an elapsed time, and one recognises a statement that only names a data file.
 */
#include "QueryText.h"

#include <QLocale>

QString PegaNomeTable(const QString& S)
{
    QString s = QLocale().toUpper(S);
    const qsizetype from = s.indexOf(QLatin1String("FROM"));
    if (from < 0)
        return QString();
    // "select id from customer where x" becomes "CUSTOMER WHERE X" here, and the loop below then
    // cuts it at the blank to CUSTOMER.
    s.remove(0, from + 5); // FROM and the character after it
    // A line break or tab ends the name as a blank does.
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i).isSpace()) {
            s.truncate(i);
            break;
        }
    }
    const qsizetype semicolon = s.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        s.truncate(semicolon);
    return s;
}

QString ElapsedTimeText(qint64 milliseconds)
{
    if (milliseconds < 0)
        milliseconds = 0;
    // 125678 ms gives minutes 2, seconds 5 and millis 678, so the text is "2:05.678".
    const qint64 minutes = milliseconds / 60000 % 60;
    const qint64 seconds = milliseconds / 1000 % 60;
    const qint64 millis = milliseconds % 1000;
    return QStringLiteral("%1:%2.%3")
        .arg(minutes)
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(millis, 3, 10, QLatin1Char('0'));
}

QString dataFileName(const QString& statement)
{
    QString name = statement.trimmed();
    if (name.endsWith(QLatin1Char(';')))
        name = name.chopped(1).trimmed();
    // ".xml" alone is four characters and is refused: it names no file.
    if (name.size() <= 4 || !name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        return {};
    for (const QChar c : name)
        if (c.isSpace() || c == QLatin1Char('\'') || c == QLatin1Char('"'))
            return {};
    return name;
}
