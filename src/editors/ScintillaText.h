#pragma once

#include <QString>
#include <QStringList>

class QsciScintilla;

// Lines, carets and positions of a QScintilla editor in the program's terms: lines without
// their line ends, columns in UTF-16 units. The editor itself counts in bytes of its UTF-8
// text, so every column is converted through the line's text.
namespace ScintillaText {

struct LineColumn
{
    int line = 0;
    int column = 0;
};

// An empty document has no lines; a document ending in a line end has an empty last line.
QStringList lines(const QsciScintilla& editor);
// Replaces the whole text; the lines are joined by the editor's own line end.
void setLines(QsciScintilla& editor, const QStringList& lines);

// Byte offset in the editor of a column of a line of its text, and back.
int position(const QsciScintilla& editor, int line, int column);
LineColumn lineColumn(const QsciScintilla& editor, int position);

LineColumn caret(const QsciScintilla& editor);
int selectionStart(const QsciScintilla& editor); // byte offset; the caret when nothing is selected
void select(QsciScintilla& editor, int startPosition, int endPosition);

} // namespace ScintillaText
