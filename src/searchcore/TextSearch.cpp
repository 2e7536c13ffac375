/*
 * Text matching for the find commands, kept free of widgets: find locates one occurrence within
 * bounds taken from the selection, findInEditors lists every occurrence in the editors' lines, and
 * dataItem formats one data hit. Case-insensitive work compares the fold of both sides, which
 * leaves offsets unchanged, so positions found in folded text apply to the original.
 */
#include "TextSearch.h"

#include "WordJump.h"

namespace TextSearch {

QString fold(const QString& text)
{
    return WordJump::upperSameLength(text);
}

bool isWordChar(QChar c)
{
    // Combining marks count as word characters too, so a letter followed by a separate accent does
    // not end a word.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.isMark();
}

namespace {

bool isWholeWord(const QString& text, qsizetype start, qsizetype length)
{
    // A match is whole when the character before its start and the one after its end are each
    // either absent or a non-word character.
    if (start > 0 && isWordChar(text.at(start - 1)))
        return false;
    const qsizetype end = start + length;
    return end >= text.size() || !isWordChar(text.at(end));
}

} // namespace

std::optional<Match> find(const QString& text, const QString& pattern, qsizetype selectionStart,
                          qsizetype selectionLength, TFindOptions options)
{
    if (pattern.isEmpty())
        return std::nullopt;
    const bool exact = options.testFlag(foCaseSensitive);
    const QString haystack = exact ? text : fold(text);
    const QString needle = exact ? pattern : fold(pattern);
    const bool backward = options.testFlag(foBackward);

    qsizetype from = 0;
    qsizetype to = haystack.size();
    // Example: a selection starting at 3 with length 2 in a 10-unit text; forward searches from 5
    // to 10, backward from 0 up to 3, so the selection itself is not found again.
    if (options.testFlag(foFromCursor)) {
        selectionStart = qBound(qsizetype(0), selectionStart, qsizetype(haystack.size()));
        if (backward)
            to = selectionStart;
        else
            from = qMin(selectionStart + qMax(selectionLength, qsizetype(0)), qsizetype(haystack.size()));
    }
    const qsizetype n = needle.size();
    if (to - from < n)
        return std::nullopt;

    auto accept = [&](qsizetype at) {
        return !options.testFlag(foWholeWord) || isWholeWord(haystack, at, n);
    };
    if (!backward) {
        for (qsizetype at = haystack.indexOf(needle, from); at >= 0 && at + n <= to;
             at = haystack.indexOf(needle, at + 1)) {
            if (accept(at))
                return Match{at, n};
        }
    } else {
        // Starting at to - n keeps the match inside the range; at 0 the loop ends instead of
        // calling lastIndexOf with -1, which would start again from the end of the text.
        for (qsizetype at = haystack.lastIndexOf(needle, to - n); at >= from;
             at = at > 0 ? haystack.lastIndexOf(needle, at - 1) : -1) {
            if (accept(at))
                return Match{at, n};
        }
    }
    return std::nullopt;
}

QList<EditorHit> findInEditors(const QList<EditorText>& editors, const QString& text, bool caseSensitive)
{
    QList<EditorHit> hits;
    if (text.isEmpty())
        return hits;
    const QString needle = caseSensitive ? text : fold(text);
    for (const EditorText& editor : editors) {
        for (int lineNo = 0; lineNo < editor.lines.size(); ++lineNo) {
            const QString& line = editor.lines.at(lineNo);
            const QString haystack = caseSensitive ? line : fold(line);
            // Each search resumes one character after the last start, so overlaps are found.
            for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1)) {
                EditorHit hit;
                hit.editor = editor.index;
                hit.line = lineNo;
                hit.column = int(at) + 1;
                hit.length = int(needle.size());
                // Taken from the original line, not the folded one, so the hit shows the user's
                // own case.
                hit.found = line.mid(at, needle.size());
                hit.key = QStringLiteral("%1 %2").arg(editor.index, 2, 10, QLatin1Char('0')).arg(hit.column);
                QString marked = line;
                // The closing tag goes in first so that at still points at the start of the
                // occurrence.
                marked.insert(at + needle.size(), QStringLiteral("</b>"));
                marked.insert(at, QStringLiteral("<b>"));
                hit.item = editor.name + QStringLiteral(" -> ") + marked + QStringLiteral(" = ") + hit.key;
                hits.append(hit);
            }
        }
    }
    return hits;
}

QString dataItem(const QString& table, const QString& column, const QString& text)
{
    QString literal = text;
    // Quotes are doubled as in SQL: it's becomes 'it''s'.
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("Table = ") + table + QStringLiteral(" Campo = ") + column +
           QStringLiteral(" Valor = '") + literal + QLatin1Char('\'');
}

} // namespace TextSearch
