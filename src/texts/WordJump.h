#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The text rules of the jump to the next or previous occurrence of the word at the caret.
// Offsets count UTF-16 units from the start of the text, with every line break counted as two
// characters (CR LF) whatever the text holds: those are the positions the jump table keeps.
namespace WordJump {

// Upper case character by character, so every offset in the text stays where it was
// (a full mapping would turn one character into two, e.g. "ß" into "SS").
QString upperSameLength(const QString& text);

// Only the space and the semicolon separate words.
bool isSeparator(QChar c);

// The word at column (characters left of the caret) of line, upper-cased; empty right after
// a separator. A column beyond the end counts as the end of the line.
QString wordAt(const QString& line, int column);

// Start offsets of the occurrences of text (already upper-cased) in the lines, compared in
// upper case, left to right and without overlaps. None for an empty text.
QList<int> positions(const QStringList& lines, const QString& text);

// Offset of a column of a line, and back; an offset inside a line break lands on the line's end.
int offsetOf(const QStringList& lines, int line, int column);
struct LineColumn
{
    int line = 0;
    int column = 0;
};
LineColumn lineColumnOf(const QStringList& lines, int offset);

} // namespace WordJump
