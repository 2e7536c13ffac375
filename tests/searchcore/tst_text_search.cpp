// The search rules without widgets: the in-editor find and the search across editor texts.
#include "TextSearch.h"

#include <QTest>

using TextSearch::Match;

// Registers TFindOptions so it can be a column type in the data-driven rows.
Q_DECLARE_METATYPE(TFindOptions)

class TestTextSearch : public QObject
{
    Q_OBJECT

private slots:
    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<TFindOptions>("options");
        QTest::addColumn<int>("start"); // -1: not found
        QTest::addColumn<int>("length");

        // The first line, "select a from t;", is 16 characters and is followed by a newline, so
        // the second "select" starts at 17.
        const QString two = QStringLiteral("select a from t;\nselect b from u;");
        const TFindOptions fwd = foFromCursor;
        const TFindOptions back = TFindOptions(foFromCursor) | foBackward;
        QTest::newRow("forward from start") << two << "select" << 0 << 0 << fwd << 0 << 6;
        // A forward search begins at the selection's end (0 + 6), so the next match is at 17.
        QTest::newRow("forward after a selection") << two << "select" << 0 << 6 << fwd << 17 << 6;
        QTest::newRow("forward after the last") << two << "select" << 17 << 6 << fwd << -1 << 0;
        QTest::newRow("backward from the end") << two << "select" << int(two.size()) << 0 << back << 17 << 6;
        // A backward search looks before the selection's start (17) and finds the match at 0.
        QTest::newRow("backward before the last") << two << "select" << 17 << 6 << back << 0 << 6;
        QTest::newRow("backward before the first") << two << "select" << 0 << 6 << back << -1 << 0;
        QTest::newRow("case ignored") << two << "SeLeCt" << 0 << 0 << fwd << 0 << 6;
        QTest::newRow("case sensitive")
            << two << "Select" << 0 << 0 << (TFindOptions(foFromCursor) | foCaseSensitive) << -1 << 0;
        // An empty pattern never matches.
        QTest::newRow("empty pattern") << two << "" << 0 << 0 << fwd << -1 << 0;
        // Entire scope ignores where the caret is.
        QTest::newRow("entire forward") << two << "select" << 20 << 0 << TFindOptions() << 0 << 6;
        QTest::newRow("entire backward") << two << "select" << 0 << 0 << TFindOptions(foBackward) << 17 << 6;
        // Whole words: at the start of a line, before punctuation, only the word selected.
        const TFindOptions word = TFindOptions(foFromCursor) | foWholeWord;
        QTest::newRow("word at line start")
            << QStringLiteral("x\nfrom t") << "from" << 0 << 0 << word << 2 << 4;
        QTest::newRow("word before punctuation")
            << QStringLiteral("a,from;") << "from" << 0 << 0 << word << 2 << 4;
        // "fromage" at 0 is followed by a letter, so only the standalone "from" at 8 counts.
        QTest::newRow("word inside a word")
            << QStringLiteral("fromage from") << "from" << 0 << 0 << word << 8 << 4;
        // _ and $ count as word characters, so neither occurrence is bounded as a word.
        QTest::newRow("word next to _ and $")
            << QStringLiteral("_from from$") << "from" << 0 << 0 << word << -1 << 0;
        // Searching backward from 14 passes "fromage" at 7 and stops at the whole word at 0.
        QTest::newRow("word backward")
            << QStringLiteral("from x fromage") << "from" << 14 << 0 << (word | foBackward) << 0 << 4;
        // Folding keeps offsets: the sharp s before the match must not shift it.
        QTest::newRow("sharp s keeps offsets")
            << QStringLiteral("straße name") << "NAME" << 0 << 0 << fwd << 7 << 4;
    }

    void find()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(TFindOptions, options);
        QFETCH(int, start);
        QFETCH(int, length);
        // The result is the match's start and length in the text, or no value when nothing is
        // found.
        const std::optional<Match> m = TextSearch::find(text, pattern, selStart, selLength, options);
        if (start < 0) {
            // On an unexpected match, the message shows where it was.
            QVERIFY2(!m, qPrintable(QStringLiteral("found at %1").arg(m ? m->start : -1)));
            return;
        }
        QVERIFY(m);
        QCOMPARE(int(m->start), start);
        QCOMPARE(int(m->length), length);
    }

    void editorsSelExample()
    {
        const QList<TextSearch::EditorText> editors{
            {0,
             QStringLiteral("Consulta"),
             {QStringLiteral("-- a"), QStringLiteral(""), QStringLiteral("select * from select_log")}},
            {3, QStringLiteral("Other"), {QStringLiteral("SELECT 1")}},
        };
        // Each item reads "caption -> line with the hit in <b>, = two-digit editor number and
        // 1-based column". In "select * from select_log", "sel" sits at columns 1 and 15. The bold
        // text keeps the editor's own case, as in "SEL".
        const auto hits = TextSearch::findInEditors(editors, QStringLiteral("sel"), false);
        QStringList items, keys;
        for (const auto& h : hits) {
            items << h.item;
            keys << h.key;
        }
        QCOMPARE(items, (QStringList{QStringLiteral("Consulta -> <b>sel</b>ect * from select_log = 00 1"),
                                     QStringLiteral("Consulta -> select * from <b>sel</b>ect_log = 00 15"),
                                     QStringLiteral("Other -> <b>SEL</b>ECT 1 = 03 1")}));
        // line is the 0-based index into the editor's lines, so the third line gives 2.
        QCOMPARE(hits.at(1).line, 2);
        QCOMPARE(hits.at(1).found, QStringLiteral("sel"));
        // Case-sensitive "SELECT" matches only the upper-case text in Other.
        QVERIFY(TextSearch::findInEditors(editors, QStringLiteral("SELECT"), true).size() == 1);
    }

    void editorsOverlapAndEmpty()
    {
        const QList<TextSearch::EditorText> editors{{0, QStringLiteral("E"), {QStringLiteral("aaa")}}};
        // Hits may overlap: "aa" in "aaa" is found at columns 1 and 2, so the scan moves one
        // character past each hit's start.
        const auto hits = TextSearch::findInEditors(editors, QStringLiteral("aa"), false);
        QCOMPARE(hits.size(), 2);
        QCOMPARE(hits.at(0).column, 1);
        QCOMPARE(hits.at(1).column, 2);
        QVERIFY(TextSearch::findInEditors(editors, QString(), false).isEmpty());
    }

    void dataItemQuotesTheText()
    {
        // The value is wrapped in single quotes with each inner quote doubled, so o'k becomes
        // 'o''k'.
        QCOMPARE(
            TextSearch::dataItem(QStringLiteral("pedidos"), QStringLiteral("QTDE"), QStringLiteral("o'k")),
            QStringLiteral("Table = pedidos Campo = QTDE Valor = 'o''k'"));
    }
};

QTEST_APPLESS_MAIN(TestTextSearch)
#include "tst_text_search.moc"
