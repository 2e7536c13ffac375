/*
 * Implements the text side of the word jump. wordAt takes the word around the caret, positions
 * finds every occurrence in the whole text, and offsetOf and lineColumnOf convert between line and
 * column and the flat offset that counts two units per line break. Every comparison goes through
 * upperSameLength, so an offset found in upper case is also the offset in the original lines.
 */
#include "WordJump.h"

namespace WordJump {

QString upperSameLength(const QString& text)
{
    QString upper = text;
    for (qsizetype i = 0; i < upper.size(); ++i) {
        const QChar c = upper.at(i);
        // A surrogate pair is mapped as one code point and both units stepped over.
        if (c.isHighSurrogate() && i + 1 < upper.size() && upper.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, upper.at(i + 1));
            const char32_t mapped = QChar::toUpper(code);
            // A mapping that would change the number of UTF-16 units is skipped and the character
            // kept as it is.
            if (QChar::requiresSurrogates(mapped)) {
                upper[i] = QChar(QChar::highSurrogate(mapped));
                upper[i + 1] = QChar(QChar::lowSurrogate(mapped));
            }
            ++i;
            continue;
        }
        const char32_t mapped = QChar::toUpper(c.unicode());
        if (!QChar::requiresSurrogates(mapped))
            upper[i] = QChar(static_cast<char16_t>(mapped));
    }
    return upper;
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char(';');
}

QString wordAt(const QString& line, int column)
{
    const qsizetype n = line.size();
    const qsizetype c = qBound(qsizetype(0), qsizetype(column), n);
    qsizetype from = 0;
    qsizetype to = 0;
    // At column 0 nothing lies left of the caret, so the word is the one starting there.
    if (c == 0) {
        while (to < n && !isSeparator(line.at(to)))
            ++to;
    } else {
        if (isSeparator(line.at(c - 1)))
            return {};
        // Example: "SELECT a;b" at column 8: the character left of the caret is "a", the scan back
        // stops at the space and the scan forward at ";", giving "A".
        from = c - 1;
        while (from > 0 && !isSeparator(line.at(from - 1)))
            --from;
        to = c;
        while (to < n && !isSeparator(line.at(to)))
            ++to;
    }
    // Control characters and blanks at the ends (a tab before the word) are not part of it.
    while (from < to && line.at(from).unicode() <= 32)
        ++from;
    while (to > from && line.at(to - 1).unicode() <= 32)
        --to;
    return upperSameLength(line.mid(from, to - from));
}

QList<int> positions(const QStringList& lines, const QString& text)
{
    QList<int> found;
    if (text.isEmpty())
        return found;
    int base = 0;
    for (const QString& line : lines) {
        const QString upper = upperSameLength(line);
        // The next search starts after the match, so "AA" in "AAA" is found once, at 0.
        for (qsizetype at = upper.indexOf(text); at >= 0; at = upper.indexOf(text, at + text.size()))
            found << base + static_cast<int>(at);
        // Plus two for the line break, whatever break the text really has.
        base += static_cast<int>(line.size()) + 2;
    }
    return found;
}

int offsetOf(const QStringList& lines, int line, int column)
{
    int offset = 0;
    for (int i = 0; i < line && i < lines.size(); ++i)
        offset += static_cast<int>(lines.at(i).size()) + 2;
    return offset + column;
}

LineColumn lineColumnOf(const QStringList& lines, int offset)
{
    LineColumn at;
    for (const QString& line : lines) {
        const int length = static_cast<int>(line.size());
        // On the last line any larger offset is clamped to its end.
        if (offset <= length || at.line == lines.size() - 1) {
            at.column = qMin(offset, length);
            return at;
        }
        offset -= length + 2;
        if (offset < 0) {
            at.column = length;
            return at;
        }
        ++at.line;
    }
    return at;
}

} // namespace WordJump
