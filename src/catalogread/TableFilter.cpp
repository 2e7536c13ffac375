/*
 * Splits the table list's filter text into words, tests catalog names against those words and
 * builds each list item's text with the matched words in bold. FilterWords runs first, and its
 * words feed both the match test and the markup; TableListItemText then lower-cases the marked-up
 * result.
 */
#include "TableFilter.h"

QStringList FilterWords(const QString& filterText)
{
    QStringList words = filterText.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& w : words)
        w = w.trimmed();
    if (words.isEmpty())
        words.append(QString());
    return words;
}

bool TableMatchesFilter(const QString& catalogName, const QStringList& words, TableFilterMode mode)
{
    const QString name = catalogName.toUpper();
    for (const QString& word : words) {
        const QString w = word.toUpper();
        // Any mode other than Begins, Field included, tests for containment.
        if (mode == TableFilterMode::Begins ? name.startsWith(w) : (!w.isEmpty() && name.contains(w)))
            return true;
    }
    return false;
}

QString MarkUpTableName(const QString& name, const QStringList& words)
{
    QString n = name;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words.at(i);
        if (w.isEmpty() || w == QLatin1String("B") || w == QLatin1String("b"))
            continue;
        // A later word right after a blank keeps the blank inside the bold run.
        const QString spaced = QLatin1Char(' ') + w;
        // Only words after the first take this path. For name "order item" and words "order",
        // "item", the first pass gives "<b>order</b> item" and this one gives "<b>order</b><b>
        // item</b>".
        if (i > 0 && n.contains(spaced, Qt::CaseSensitive)) {
            const qsizetype at = n.indexOf(spaced, 0, Qt::CaseInsensitive);
            n.replace(at, spaced.size(), QStringLiteral("<b> ") + w + QStringLiteral("</b>"));
            continue;
        }
        const qsizetype at = n.indexOf(w, 0, Qt::CaseInsensitive);
        if (at >= 0)
            n.replace(at, w.size(), QStringLiteral("<b>") + w + QStringLiteral("</b>"));
    }
    return n;
}

QString TableListItemText(const QString& strippedName, const QStringList& words)
{
    return MarkUpTableName(strippedName, words).toLower();
}
