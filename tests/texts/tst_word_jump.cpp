// The text rules of the jump to the word at the caret: which word, where it occurs, and how
// offsets count (every line break as two characters).
#include "WordJump.h"

#include <QTest>

// Checks the free functions in WordJump without a widget: the word picked at a caret, where a text
// occurs, and the mapping between lines and flat offsets.
class TestWordJump : public QObject
{
    Q_OBJECT

private slots:
    void wordAtCaret_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("word");

        // In "select id from t1;" the i is column 7 and the d is column 8; columns 8 and 9 both
        // give "ID", column 7 (just after the space) gives nothing, and the word comes back
        // upper-cased.
        QTest::newRow("inside id") << "select id from t1;" << 8 << "ID";
        QTest::newRow("end of a word") << "select id from t1;" << 9 << "ID";
        QTest::newRow("right after a space") << "select id from t1;" << 7 << "";
        QTest::newRow("right after a semicolon") << "select id from t1;" << 18 << "";
        // At column 0 there is nothing before the caret, so the character at the caret decides:
        // "s" gives SELECT and a space gives nothing.
        QTest::newRow("column 0 on SELECT") << "select * from t" << 0 << "SELECT";
        QTest::newRow("column 0 on a space") << " select" << 0 << "";
        // Column 9 follows the dot in "t.id,", and dot, comma and brackets stay in the word; only
        // spaces end it here.
        QTest::newRow("comma and dot belong to it") << "select t.id, x from t" << 9 << "T.ID,";
        QTest::newRow("brackets belong to it") << "select count(*) from t" << 10 << "COUNT(*)";
        QTest::newRow("one-letter alias") << "select t.a from t" << 17 << "T";
        // A column past the end of the line acts as the end of the line.
        QTest::newRow("beyond the end") << "select id" << 40 << "ID";
        QTest::newRow("tab before is trimmed") << "\tid = 1" << 2 << "ID";
        // A tab inside the run stays part of the word, while the tab-before row shows a leading
        // tab is trimmed away.
        QTest::newRow("tab inside stays") << "a\tb c" << 1 << "A\tB";
        QTest::newRow("empty line") << "" << 0 << "";
        // ß is not expanded to SS, so the word keeps the length it has in the line.
        QTest::newRow("sharp s keeps its length") << "straße x" << 3 << "STRAßE";
        QTest::newRow("accents") << "where ñandú = 1" << 8 << "ÑANDÚ";
    }

    void wordAtCaret()
    {
        QFETCH(QString, line);
        QFETCH(int, column);
        QFETCH(QString, word);
        QCOMPARE(WordJump::wordAt(line, column), word);
    }

    void positions_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("positions");

        QTest::newRow("two lines") << QStringList{"select id from t1;", "where id = 2"} << "ID"
                                   << QList<int>{7, 26};
        QTest::newRow("inside words, any case")
            << QStringList{"select IDADE, PAID, id, Id"} << "ID" << QList<int>{7, 16, 20, 24};
        // The search goes on after the end of each match, so "aaaaa" gives 0 and 2, never 1 or 3.
        QTest::newRow("no overlaps") << QStringList{"aaaaa"} << "AA" << QList<int>{0, 2};
        // Two empty lines add 0 + 2 each, so x is at 4.
        QTest::newRow("empty lines count two") << QStringList{"", "", "x"} << "X" << QList<int>{4};
        QTest::newRow("empty text") << QStringList{"select id"} << "" << QList<int>{};
        // Matching is done within single lines, so a text holding a line break never matches.
        QTest::newRow("text over a line break") << QStringList{"ab", "cd"} << "B\nC" << QList<int>{};
        // ſ upper-cases to S with no change in length, so the offsets stay: the second line starts
        // at 4 + 2 = 6 and its id is at 8.
        QTest::newRow("long s upper-cased in place")
            << QStringList{"ſ id", "é id"} << "ID" << QList<int>{2, 8};
        // Offsets count UTF-16 units: the emoji takes 0 and 1, the space 2, so id is at 3.
        QTest::newRow("surrogate pair is two units") << QStringList{"😀 id"} << "ID" << QList<int>{3};
        QTest::newRow("sharp s is not SS") << QStringList{"straße"} << "SS" << QList<int>{};
    }

    void positions()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, text);
        QFETCH(QList<int>, positions);
        QCOMPARE(WordJump::positions(lines, text), positions);
    }

    void upperCaseKeepsEveryOffset()
    {
        // A character is changed only when its upper case has the same length: ß and ﬁ stay, since
        // their upper cases are longer; ſ, ı, 𐐨 (a surrogate pair to a surrogate pair) and ǆ
        // change in place.
        const QString text = QStringLiteral("straße ſ ﬁ ı 😀 𐐨 ǆ");
        const QString upper = WordJump::upperSameLength(text);
        QCOMPARE(upper.size(), text.size());
        QCOMPARE(upper, QStringLiteral("STRAßE S ﬁ I 😀 𐐀 Ǆ"));
    }

    void offsets_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");

        // Lines "ab", "", "cde": the breaks take offsets 2-3 and 4-5.
        QTest::newRow("start") << 0 << 0 << 0;
        QTest::newRow("end of first line") << 2 << 0 << 2;
        // Offsets 2 and 3 both fall at the end of "ab", since the break itself has no column.
        QTest::newRow("inside a break") << 3 << 0 << 2;
        QTest::newRow("empty line") << 4 << 1 << 0;
        QTest::newRow("last line") << 7 << 2 << 1;
        QTest::newRow("past the end") << 20 << 2 << 3;
    }

    void offsets()
    {
        QFETCH(int, offset);
        QFETCH(int, line);
        QFETCH(int, column);
        const QStringList lines{"ab", "", "cde"};
        const WordJump::LineColumn at = WordJump::lineColumnOf(lines, offset);
        QCOMPARE(at.line, line);
        QCOMPARE(at.column, column);
        if (offset != 3 && offset != 20)
            QCOMPARE(WordJump::offsetOf(lines, line, column), offset);
    }
};

QTEST_APPLESS_MAIN(TestWordJump)
#include "tst_word_jump.moc"
