// The Script tab's text kept in the settings store, the editors' shared settings, and the caret
// position shown in LabelPosicao.
#include "EditorSetup.h"
#include "EditorsFixture.h"
#include "ScriptText.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

namespace {
const QString ScriptKey = QStringLiteral("Script");
}

// Every slot creates a TempHome before any EditorsWindow or SettingsStore, and each window or
// store is built fresh inside the slot, so no case sees another case's saved settings or files.
class TestEditorChrome : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs the editor text with the values expected under ScriptKey, one per line split
    // on the line end, so "a\n" gives "a" and a final "", and empty text gives no values at all.
    void scriptTextIsStoredLineByLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");

        QTest::newRow("three lines, second empty")
            << "select 1;\n\ncommit;" << QStringList{"select 1;", "", "commit;"};
        QTest::newRow("no lines") << "" << QStringList{};
        QTest::newRow("line end at the end") << "a\n" << QStringList{"a", ""};
        QTest::newRow("accents") << "insert into t values ('ação');"
                                 << QStringList{"insert into t values ('ação');"};
    }

    // The first window lives in its own scope, so its shutdown save has run and the window is
    // destroyed before a separate SettingsStore reads what it wrote.
    void scriptTextIsStoredLineByLine()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, values);

        TempHome home;
        {
            EditorsWindow w;
            w.start();
            w.MemoScript->setText(text);
            w.shutdown();
        }
        SettingsStore store;
        // The key must exist even for the "no lines" row, where it holds no values.
        QVERIFY(StoreView::keyExists(store, ScriptKey));
        QStringList names;
        for (int i = 0; i < values.size(); ++i) {
            names << ScriptText::valueName(i);
            QCOMPARE(StoreView::readString(store, ScriptKey, ScriptText::valueName(i)), values.at(i));
        }
        // Comparing the full list of names, not just the expected ones, makes any extra stored
        // value beyond the last line fail the test.
        QCOMPARE(StoreView::valueNames(store, ScriptKey), names);

        // Read back on its own (the script bar's load would replace it).
        EditorsWindow again;
        again.editors->LoadScript();
        // The round trip must restore the exact text, including the empty last line of the "a\n"
        // row.
        QCOMPARE(again.MemoScript->text(), text);
    }

    void storedScriptReadsUpToAGap()
    {
        TempHome home;
        {
            SettingsStore store;
            // Line002 is left out on purpose: LoadScript stops at the first missing index, so
            // "after the gap" is never read, and the save that follows writes back only the two
            // lines it loaded, dropping Line003.
            StoreView::seedValues(
                store, ScriptKey,
                {{"Line000", "first"}, {"Line001", "second"}, {"Line003", "after the gap"}});
        }
        EditorsWindow w;
        w.editors->LoadScript();
        QCOMPARE(w.MemoScript->text(), QStringLiteral("first\nsecond"));
        w.editors->SaveScript();
        QCOMPARE(StoreView::valueNames(w.store, ScriptKey), (QStringList{"Line000", "Line001"}));
    }

    void scriptBarReplacesTheStoredScript()
    {
        TempHome home;
        {
            SettingsStore store;
            StoreView::seedValues(store, ScriptKey, {{"Line000", "stored script"}});
        }
        // Both a stored script and an editor file exist, so the checks can tell which source each
        // load used.
        home.writeRaw(QStringLiteral("TarnwickScript000.txt"), "the editor's own text");
        EditorsWindow w;
        w.editors->LoadScript();
        QCOMPARE(w.MemoScript->text(), QStringLiteral("stored script"));
        w.editors->LoadSpeedBarSql();
        w.editors->LoadSpeedBarScript();
        // After LoadSpeedBarScript the text comes from the file, not from the settings that
        // LoadScript had just placed in MemoScript.
        QCOMPARE(w.MemoScript->text(), QStringLiteral("the editor's own text"));
    }

    // The close of an 18 MB script once wrote a settings file the next start refused.
    void largeScriptKeepsTheSettingsReadable()
    {
        TempHome home;
        {
            SettingsStore store;
            // An unrelated group is seeded so the test can show that the large save left the rest
            // of the settings file readable.
            StoreView::seedValues(store, QStringLiteral("Databases\\00"), {{"DbName", "Alpha"}});
        }
        const QString line =
            QStringLiteral("select '%1' from rdb$database;").arg(QString(2000, QLatin1Char('x')));
        // Each line is 2028 characters plus its line end, so 18 MiB divided by 2029 gives 9302
        // lines, keeping the text at or just under 18 MiB.
        const int count = 18 * 1024 * 1024 / (line.size() + 1);
        QString text;
        text.reserve(count * (line.size() + 1));
        for (int i = 0; i < count; ++i)
            text += line + QLatin1Char('\n');
        {
            EditorsWindow w;
            w.start();
            w.MemoScript->setText(text);
            w.shutdown();
        }
        // The settings file left by the shutdown save must not exceed
        // SettingsStore::maxFileSize().
        QVERIFY(QFileInfo(SettingsStore::defaultFilePath()).size() <= SettingsStore::maxFileSize());
        SettingsStore store;
        QCOMPARE(StoreView::readString(store, QStringLiteral("Databases\\00"), "DbName"),
                 QStringLiteral("Alpha"));
        // An empty recovery notice means the store read the file without reporting any recovery.
        QVERIFY(store.takeRecoveryNotice().isEmpty());
        EditorsWindow again;
        again.editors->LoadScript();
        // Every line ends in '\n', so the editor shows count + 1 lines, the last one empty.
        QCOMPARE(again.MemoScript->lines(), count + 1);
    }

    // The editor column indexes the list of four editors in the test; only the single-quoted
    // string colour differs between rows, and every other setting is checked as shared.
    void editorsShareTheirSettings_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<QColor>("strings");

        QTest::newRow("MemoSql") << 0 << EditorSetup::Maroon;
        QTest::newRow("MemoScript") << 1 << EditorSetup::Maroon;
        QTest::newRow("MemoMetadata") << 2 << EditorSetup::Purple;
        QTest::newRow("MemoInsertUpdate") << 3 << EditorSetup::Purple;
    }

    void editorsShareTheirSettings()
    {
        QFETCH(int, editor);
        QFETCH(QColor, strings);

        TempHome home;
        EditorsWindow w;
        QsciScintilla* e =
            QList<QsciScintilla*>{w.MemoSql, w.MemoScript, w.MemoMetadata, w.MemoInsertUpdate}.at(editor);
        auto* lexer = qobject_cast<QsciLexerSQL*>(e->lexer());
        QVERIFY(lexer);
        const QFont font = lexer->font(QsciLexerSQL::Default);
        QVERIFY2(QFontInfo(font).fixedPitch(), qPrintable(QFontInfo(font).family()));
        QCOMPARE(font.pointSize(), 10);
        QCOMPARE(lexer->color(QsciLexerSQL::SingleQuotedString), strings);
        QCOMPARE(lexer->color(QsciLexerSQL::Comment), EditorSetup::Olive);
        QVERIFY(lexer->font(QsciLexerSQL::CommentLine).italic());
        QCOMPARE(lexer->color(QsciLexerSQL::Number), EditorSetup::Navy);
        QCOMPARE(lexer->color(QsciLexerSQL::Operator), EditorSetup::Blue);
        QVERIFY(lexer->font(QsciLexerSQL::Keyword).bold());
        // Keyword and identifier colours follow the editor palette's text colour, and the paper
        // follows its base colour, so they are compared with the palette rather than with fixed
        // constants.
        QCOMPARE(lexer->color(QsciLexerSQL::Keyword), e->palette().color(QPalette::Text));
        QCOMPARE(lexer->color(QsciLexerSQL::Identifier), e->palette().color(QPalette::Text));
        QCOMPARE(lexer->paper(QsciLexerSQL::Number), e->palette().color(QPalette::Base));
        QCOMPARE(e->marginType(0), QsciScintilla::NumberMargin);
        QCOMPARE(e->marginWidth(0), EditorSetup::GutterWidth);
        QCOMPARE(e->tabWidth(), EditorSetup::TabWidth);
        QCOMPARE(e->braceMatching(), QsciScintilla::SloppyBraceMatch);
        QVERIFY(e->isUtf8());
    }

    void gutterFitsTheLineNumbers_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("a few lines keep 40 pixels") << 12;
        QTest::newRow("100,000 lines") << 100000;
        QTest::newRow("1,000,000 lines") << 1000000;
    }
    // A long generated script shows its line numbers whole; a short one keeps the usual width.
    void gutterFitsTheLineNumbers()
    {
        QFETCH(int, lines);
        TempHome home;
        EditorsWindow w;
        QsciScintilla* e = w.MemoInsertUpdate;
        // The text has exactly lines lines: lines - 1 copies of "x\n" plus a final "x", so 12
        // gives 11 line ends and 12 lines.
        e->setText(QStringLiteral("x\n").repeated(lines - 1) + QStringLiteral("x"));
        QCOMPARE(e->lines(), lines);
        // digits is the pixel width of the largest line number in the editor font, such as
        // "100000" for the second row.
        const int digits = QFontMetrics(EditorSetup::editorFont()).horizontalAdvance(QString::number(lines));
        QVERIFY2(e->marginWidth(0) >= digits + EditorSetup::GutterPadding,
                 qPrintable(QStringLiteral("%1 pixels for %2").arg(e->marginWidth(0)).arg(lines)));
        // The gutter stays exactly GutterWidth only when the digits plus GutterPadding fit inside
        // it; otherwise it must grow past GutterWidth.
        QCOMPARE(e->marginWidth(0) == EditorSetup::GutterWidth,
                 digits + EditorSetup::GutterPadding <= EditorSetup::GutterWidth);
        e->setText(QStringLiteral("short"));
        // With one short line the gutter falls back to GutterWidth.
        QCOMPARE(e->marginWidth(0), EditorSetup::GutterWidth);
    }

    void caretPositionIsShown()
    {
        TempHome home;
        // The SQL file holds three lines ending in CRLF and starts with a non-ASCII character.
        home.writeRaw(QStringLiteral("TarnwickSelect000.txt"), "éa first\r\nsecond line\r\nthird");
        EditorsWindow w;
        QCOMPARE(w.editors->row(), 0);
        w.start();
        QCOMPARE(w.LabelPosicao->text(), QStringLiteral("1 - 1"));
        // row() is 0 before start() and 1 afterwards, matching the "1 - 1" label, which shows line
        // then column, both counted from 1.
        QCOMPARE(w.editors->row(), 1);

        QVERIFY(w.showWithKeys());
        w.MemoSql->setFocus();
        // The column counts characters, not the bytes the editor keeps: é is one.
        QTest::keyClick(w.MemoSql, Qt::Key_Right);
        QTest::keyClick(w.MemoSql, Qt::Key_Right);
        QCoreApplication::processEvents();
        // Two Right presses step over é and a, so the caret's character column is 2 from 0, shown
        // as 3.
        QCOMPARE(w.LabelPosicao->text(), QStringLiteral("1 - 3"));
        QTest::keyClick(w.MemoSql, Qt::Key_Down);
        QCoreApplication::processEvents();
        // Down keeps column 3 on the second line, and row() follows that line.
        QCOMPARE(w.LabelPosicao->text(), QStringLiteral("2 - 3"));
        QCOMPARE(w.editors->row(), 2);
    }

    void tabChangeShowsThatTabsCaret()
    {
        TempHome home;
        EditorsWindow w;
        w.start();
        w.MemoSql->setText(QStringLiteral("a\nbb\nccc"));
        // setCursorPosition counts from 0, so (2, 3) is shown later as "3 - 4".
        w.MemoSql->setCursorPosition(2, 3);
        w.MemoScript->setText(QStringLiteral("x\nyy"));
        w.MemoScript->setCursorPosition(1, 1);
        w.MemoMetadata->setText(QStringLiteral("create table t (a integer);"));
        w.MemoMetadata->setCursorPosition(0, 6);

        w.PageControlScript->setCurrentWidget(w.TabSheetScript);
        QCOMPARE(w.LabelPosicao->text(), QStringLiteral("2 - 2"));
        QCOMPARE(w.editors->row(), 1); // the SQL editor's line is only taken from the SQL editor
        w.PageControlScript->setCurrentWidget(w.TabSheetInsertUpdate);
        // Switching to the insert/update tab leaves the label as the Script tab set it, "2 - 2".
        QCOMPARE(w.LabelPosicao->text(), QStringLiteral("2 - 2"));
        w.PageControlScript->setCurrentWidget(w.TabSheetMetadata);
        // The metadata caret at (0, 6) shows as "1 - 7".
        QCOMPARE(w.LabelPosicao->text(), QStringLiteral("1 - 7"));
        w.PageControlScript->setCurrentWidget(w.TabSheetSql);
        QCOMPARE(w.LabelPosicao->text(), QStringLiteral("3 - 4"));
        QCOMPARE(w.editors->row(), 3);
    }
};

QTEST_MAIN(TestEditorChrome)
#include "tst_editor_chrome.moc"
