// The jump to the next or previous occurrence of the word at the caret, in a real QScintilla
// editor: the selection must land exactly on each occurrence, whatever the line ends and however
// many bytes the characters before it take in the editor's UTF-8 text.
#include "MemTable.h"
#include "ScintillaText.h"
#include "WordFinder.h"

#include <Qsci/qsciscintilla.h>

#include <QTest>

namespace {

// Reads the posicao field of each row in row order. The expected lists in the data are character
// offsets that count each line break as two characters in both line-end modes: in idText the
// second ID is at 18 + 2 + 6 = 26.
QList<int> tablePositions(const TMemTable& table)
{
    QList<int> positions;
    for (int row = 0; row < table.recordCount(); ++row)
        positions << table.valueAt(row, table.fieldIndex(QStringLiteral("posicao"))).toInt();
    return positions;
}

// "line:column:length" of the selection, checked against the editor's own bytes: the text
// before the selection start in its line, and the selected text, must be those of the lines.
QString landing(QsciScintilla& editor, const QStringList& lines)
{
    // The selection start as an editor position; SCI_LINEFROMPOSITION and SCI_POSITIONFROMLINE
    // turn it into a line and the position where that line begins.
    const int start = ScintillaText::selectionStart(editor);
    const int line = static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start));
    const int lineStart =
        static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
    // Text read back from the editor between the line start and the selection start. When the
    // selection does not start where the expected text has it, this is no prefix of the expected
    // line, and the check below reports it.
    const QString before = editor.text(lineStart, start);
    const QString selected = editor.selectedText();
    // Only the part of the selection on its first line is checked against that line. A selection
    // over a line break still reports its whole length.
    const QString inLine = selected.section(QLatin1Char('\n'), 0, 0);
    const QString lineText = line < lines.size() ? lines.at(line) : QStringLiteral("");
    if (!lineText.startsWith(before) || lineText.mid(before.size(), inLine.size()) != inLine)
        return QStringLiteral("off the text: '%1' then '%2'").arg(before, selected);
    // Columns and lengths are in QString units. In the emoji row the emoji takes two of them, so
    // the ID after it lands at column 18.
    return QStringLiteral("%1:%2:%3").arg(line).arg(before.size()).arg(selected.size());
}

// Selects length characters from a line and column; a line break counts as one character.
void selectFrom(QsciScintilla& editor, const QStringList& lines, int line, int column, int length)
{
    int endLine = line;
    int endColumn = column + length;
    // The last line is never passed, so an end beyond it is left as a column on that line.
    while (endLine + 1 < lines.size() && endColumn > lines.at(endLine).size()) {
        endColumn -= static_cast<int>(lines.at(endLine).size()) + 1;
        ++endLine;
    }
    ScintillaText::select(editor, ScintillaText::position(editor, line, column),
                          ScintillaText::position(editor, endLine, endColumn));
}

} // namespace

// Each row of jumps_data runs in a fresh editor, with one LocalizaPalavraCursor call for each step
// letter.
class TestWordFinder : public QObject
{
    Q_OBJECT

private slots:
    void jumps_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("crlf");
        QTest::addColumn<QList<int>>("start"); // caret line, column; or line, column, selection length
        QTest::addColumn<QString>("steps");    // D: Ctrl+Shift+Down, U: Ctrl+Shift+Up
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QStringList>("landings");

        // Two lines shared by the first rows; ID occurs once in each.
        const QStringList idText{"select id from t1;", "where id = 2"};
        QTest::newRow("id: down, down, up") << idText << false << QList<int>{0, 8} << "DDU"
                                            << QList<int>{7, 26} << QStringList{"1:6:2", "1:6:2", "0:7:2"};
        QTest::newRow("id with CR LF line ends")
            << idText << true << QList<int>{0, 8} << "DDU" << QList<int>{7, 26}
            << QStringList{"1:6:2", "1:6:2", "0:7:2"};
        QTest::newRow("inside IDADE and PAID, backwards")
            << QStringList{"select idade, paid", "from t where id = 1", "or Id = 2"} << false
            << QList<int>{1, 14} << "UUUU" << QList<int>{7, 16, 33, 44}
            << QStringList{"1:13:2", "0:16:2", "0:7:2", "0:7:2"};
        QTest::newRow("up past the last occurrence")
            << QStringList{"id", "x id y"} << false << QList<int>{1, 4} << "U" << QList<int>{0, 6}
            << QStringList{"0:0:2"};
        QTest::newRow("T.ID, with its comma")
            << QStringList{"select t.id, x from t", "where t.id, = 1"} << false << QList<int>{0, 9} << "D"
            << QList<int>{7, 29} << QStringList{"1:6:5"};
        QTest::newRow("COUNT(*)") << QStringList{"select count(*) from a;", "select count(*) from b"} << false
                                  << QList<int>{0, 10} << "D" << QList<int>{7, 32} << QStringList{"1:7:8"};
        QTest::newRow("column 0 gives SELECT")
            << QStringList{"select * from a", "select * from b"} << false << QList<int>{0, 0} << "D"
            << QList<int>{0, 17} << QStringList{"1:0:6"};
        QTest::newRow("one-letter alias")
            << QStringList{"select t.a from t", "where t.b = 1"} << false << QList<int>{0, 17} << "D"
            << QList<int>{5, 7, 16, 25} << QStringList{"1:6:1"};
        QTest::newRow("after a space: nothing")
            << idText << false << QList<int>{0, 7} << "D" << QList<int>{} << QStringList{"0:7:0"};
        QTest::newRow("after a semicolon: nothing")
            << idText << false << QList<int>{0, 18} << "U" << QList<int>{} << QStringList{"0:18:0"};
        // The selection gives the searched text: AB is also found inside ABCD at 0 and inside XAB
        // at 10.
        QTest::newRow("selection ab") << QStringList{"abcd ab", "xab"} << false << QList<int>{0, 0, 2} << "DD"
                                      << QList<int>{0, 5, 10} << QStringList{"0:5:2", "1:1:2"};
        // A selection holding a line break is expected to give no positions and to stay as it is,
        // with length 2.
        QTest::newRow("selection over a line break")
            << QStringList{"ab", "ab"} << false << QList<int>{0, 1, 2} << "D" << QList<int>{}
            << QStringList{"0:1:2"};
        QTest::newRow("accents and a long s before the match")
            << QStringList{"-- é ſ ü", "select ñ.id from é", "where ſ ñ.id = 1"} << false << QList<int>{1, 9}
            << "DU" << QList<int>{17, 38} << QStringList{"2:8:4", "1:7:4"};
        QTest::newRow("accents with CR LF")
            << QStringList{"-- é ſ ü", "select ñ.id from é", "where ſ ñ.id = 1"} << true << QList<int>{2, 10}
            << "U" << QList<int>{17, 38} << QStringList{"1:7:4"};
        QTest::newRow("emoji before the match")
            << QStringList{"select '😀' as x, id", "from t where id = 1"} << false << QList<int>{1, 14}
            << "UUD" << QList<int>{18, 35} << QStringList{"0:18:2", "0:18:2", "1:13:2"};
        QTest::newRow("empty editor")
            << QStringList{} << false << QList<int>{0, 0} << "D" << QList<int>{} << QStringList{"0:0:0"};
    }

    void jumps()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, crlf);
        QFETCH(QList<int>, start);
        QFETCH(QString, steps);
        QFETCH(QList<int>, positions);
        QFETCH(QStringList, landings);

        QsciScintilla editor;
        editor.setUtf8(true);
        // Set before the text is put in. The check after it confirms a CR appears only in CR LF
        // mode, and only when there is a line break at all.
        editor.setEolMode(crlf ? QsciScintilla::EolWindows : QsciScintilla::EolUnix);
        ScintillaText::setLines(editor, lines);
        QCOMPARE(editor.text().contains(QLatin1Char('\r')), crlf && lines.size() > 1);
        // start.value(2) is 0 when the row gives only a caret, so the selection is then empty.
        selectFrom(editor, lines, start.at(0), start.at(1), start.value(2));
        WordFinder finder(editor);
        QStringList landed;
        for (QChar step : steps) {
            // true searches backwards, for the U steps.
            finder.LocalizaPalavraCursor(step == QLatin1Char('U'));
            landed << landing(editor, lines);
        }
        // The positions table as it stands after the last step.
        QCOMPARE(tablePositions(finder.positions()), positions);
        QCOMPARE(landed, landings);
    }
};

QTEST_MAIN(TestWordFinder)
#include "tst_word_finder.moc"
