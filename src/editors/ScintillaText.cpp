/*
 * Converts between QScintilla's byte positions and lines and columns in UTF-16 units. Line texts
 * come from the editor with their line end stripped. A byte offset within a line is found by
 * encoding a prefix of the line in the editor's encoding (UTF-8 or Latin-1) and measuring it. A
 * column is found the other way round, by decoding a byte prefix and counting characters.
 */
#include "ScintillaText.h"

#include <Qsci/qsciscintilla.h>

namespace ScintillaText {

namespace {

QString withoutLineEnd(QString text)
{
    // CRLF is checked first so that both characters are removed; otherwise a single LF or CR is
    // chopped.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    else if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

int byteLength(const QsciScintilla& editor, const QString& text)
{
    return static_cast<int>(editor.isUtf8() ? text.toUtf8().size() : text.toLatin1().size());
}

QString lineText(const QsciScintilla& editor, int line)
{
    return withoutLineEnd(editor.text(line));
}

QString eolText(const QsciScintilla& editor)
{
    switch (editor.eolMode()) {
    case QsciScintilla::EolWindows:
        return QStringLiteral("\r\n");
    case QsciScintilla::EolMac:
        return QStringLiteral("\r");
    default:
        return QStringLiteral("\n");
    }
}

} // namespace

QStringList lines(const QsciScintilla& editor)
{
    QStringList result;
    // Scintilla reports one line even for an empty document, so a zero length is checked first to
    // return no lines at all.
    if (editor.length() == 0)
        return result;
    const int count = editor.lines();
    result.reserve(count);
    for (int i = 0; i < count; ++i)
        result << lineText(editor, i);
    return result;
}

void setLines(QsciScintilla& editor, const QStringList& lines)
{
    editor.setText(lines.join(eolText(editor)));
}

int position(const QsciScintilla& editor, int line, int column)
{
    const int start = static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
    // Example in UTF-8: for line "é1" and column 1, "é" encodes as 2 bytes, so the result is the
    // line start plus 2.
    return start + byteLength(editor, lineText(editor, line).left(column));
}

LineColumn lineColumn(const QsciScintilla& editor, int position)
{
    LineColumn at;
    at.line = static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position));
    const int start =
        static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, at.line));
    const QString text = lineText(editor, at.line);
    const QByteArray bytes = editor.isUtf8() ? text.toUtf8() : text.toLatin1();
    // position - start is the byte offset within the line. Decoding that many bytes and counting
    // the characters gives the column: offset 2 in "é1" decodes to "é", which is column 1.
    const QByteArray before = bytes.left(position - start);
    at.column = static_cast<int>(editor.isUtf8() ? QString::fromUtf8(before).size() : before.size());
    return at;
}

LineColumn caret(const QsciScintilla& editor)
{
    return lineColumn(editor, static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
}

int selectionStart(const QsciScintilla& editor)
{
    return static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
}

void select(QsciScintilla& editor, int startPosition, int endPosition)
{
    // Caret at the end, and the view scrolled to it.
    editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, startPosition, static_cast<long>(endPosition));
}

} // namespace ScintillaText
