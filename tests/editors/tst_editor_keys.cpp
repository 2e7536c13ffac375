// The window shortcuts, pressed as keys in a shown window whose actions carry their real
// shortcuts: each command runs once, from any tab, and keys of other windows are left alone.
#include "EditorsFixture.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

// Registering Qt::Key lets it serve as a QTest data column and a QFETCH type in the slots below.
Q_DECLARE_METATYPE(Qt::Key)

namespace {

// Counts the key presses a widget receives.
class KeyProbe : public QObject
{
public:
    // Keys are appended in the order they arrive, and repeats are kept.
    QList<int> keys;

protected:
    // Returning false lets every event go on to the widget, so the probe only observes and never
    // blocks a press.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent*>(event)->key();
        return false;
    }
};

} // namespace

// Each slot shows the window with showWithKeys() before sending keys, so the actions' real
// shortcuts are live when the key clicks arrive.
class TestEditorKeys : public QObject
{
    Q_OBJECT

private slots:
    // F9 triggers ActionExecute once with no modifier, Shift or Ctrl, and the press still reaches
    // the editor; Ctrl+E triggers it and is kept from the editor; Ctrl+Shift+E triggers nothing;
    // while the action is disabled, neither key triggers it and both reach the editor.
    void executeKeys_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("executed");
        QTest::addColumn<bool>("editorGetsKey");

        QTest::newRow("F9") << Qt::Key_F9 << Qt::KeyboardModifiers() << true << 1 << true;
        QTest::newRow("Shift+F9") << Qt::Key_F9 << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << 1
                                  << true;
        QTest::newRow("Ctrl+F9") << Qt::Key_F9 << Qt::KeyboardModifiers(Qt::ControlModifier) << true << 1
                                 << true;
        QTest::newRow("Ctrl+E") << Qt::Key_E << Qt::KeyboardModifiers(Qt::ControlModifier) << true << 1
                                << false;
        QTest::newRow("Ctrl+Shift+E")
            << Qt::Key_E << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << true << 0
            << true;
        QTest::newRow("F9 while disabled") << Qt::Key_F9 << Qt::KeyboardModifiers() << false << 0 << true;
        QTest::newRow("Ctrl+E while disabled")
            << Qt::Key_E << Qt::KeyboardModifiers(Qt::ControlModifier) << false << 0 << true;
    }

    void executeKeys()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, enabled);
        QFETCH(int, executed);
        QFETCH(bool, editorGetsKey);

        TempHome home;
        EditorsWindow w;
        w.start();
        QVERIFY(w.showWithKeys());
        w.ActionExecute->setEnabled(enabled);
        QSignalSpy spy(w.ActionExecute, &QAction::triggered);
        KeyProbe probe;
        // The filter sits on MemoSql, so the probe records only presses delivered to that editor,
        // and a press taken by a shortcut does not appear.
        w.MemoSql->installEventFilter(&probe);
        w.MemoSql->setFocus();
        QTest::keyClick(w.MemoSql, key, modifiers);
        QCOMPARE(spy.count(), executed);
        // Only whether the key appears at all is checked, not how many times it arrived.
        QCOMPARE(probe.keys.contains(key), editorGetsKey);
    }

    void menuShortcuts_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("action");

        QTest::newRow("F12 details") << Qt::Key_F12 << Qt::KeyboardModifiers() << "&Details";
        QTest::newRow("Ctrl+F12 details")
            << Qt::Key_F12 << Qt::KeyboardModifiers(Qt::ControlModifier) << "&Details";
        QTest::newRow("Ctrl+F find") << Qt::Key_F << Qt::KeyboardModifiers(Qt::ControlModifier) << "New Find";
        QTest::newRow("F3 find next") << Qt::Key_F3 << Qt::KeyboardModifiers() << "Find &Next";
        QTest::newRow("F5 update") << Qt::Key_F5 << Qt::KeyboardModifiers() << "&Update";
    }

    void menuShortcuts()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, action);

        TempHome home;
        EditorsWindow w;
        w.start();
        QVERIFY(w.showWithKeys());
        QMap<QString, int> triggered;
        // The map comparison requires that exactly one of the five actions fires, and fires once,
        // so a key reaching two actions or firing twice fails.
        for (QAction* a : {w.ActionExecute, w.ActionDetails, w.ActionFind, w.ActionFindNext, w.ActionUpdate})
            connect(a, &QAction::triggered, &w.window, [&triggered, a] { ++triggered[a->text()]; });
        // The keys are sent with the table list focused, not an editor, so these shortcuts are
        // shown to work outside the editors.
        w.ListTables->setFocus();
        QTest::keyClick(w.ListTables, key, modifiers);
        QCOMPARE(triggered, (QMap<QString, int>{{action, 1}}));
    }

    // tab -1 leaves the page as it is and focuses the table list; runs lists the rows execRow must
    // record, and it is empty when Shift or Alt joins the digit.
    void ctrlDigitsRunLinesOfTheSqlEditor_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QList<int>>("runs");

        // A line that runs is not typed into the editor that has the focus.
        const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
        QTest::newRow("SQL tab, Ctrl+0") << 0 << Qt::Key_0 << ctrl << QList<int>{0};
        QTest::newRow("SQL tab, Ctrl+5") << 0 << Qt::Key_5 << ctrl << QList<int>{5};
        QTest::newRow("SQL tab, Ctrl+Numpad 9")
            << 0 << Qt::Key_9 << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier)
            << QList<int>{9};
        QTest::newRow("Script tab, Ctrl+3") << 1 << Qt::Key_3 << ctrl << QList<int>{3};
        QTest::newRow("Metadata tab, Ctrl+Numpad 7")
            << 2 << Qt::Key_7 << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier)
            << QList<int>{7};
        QTest::newRow("table list, Ctrl+1") << -1 << Qt::Key_1 << ctrl << QList<int>{1};
        QTest::newRow("Ctrl+Shift+1")
            << 0 << Qt::Key_1 << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
            << QList<int>{};
        QTest::newRow("Alt+1") << 0 << Qt::Key_1 << Qt::KeyboardModifiers(Qt::AltModifier) << QList<int>{};
    }

    void ctrlDigitsRunLinesOfTheSqlEditor()
    {
        QFETCH(int, tab);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QList<int>, runs);

        TempHome home;
        EditorsWindow w;
        const RecordedKeyTargets& calls = w.keyTargets;
        w.start();
        QVERIFY(w.showWithKeys());
        QWidget* focus = w.ListTables;
        if (tab >= 0) {
            w.PageControlScript->setCurrentIndex(tab);
            // Tab indexes 0 to 2 pick the matching editor from this list, so the focus goes to the
            // editor on the page just shown.
            focus = QList<QWidget*>{w.MemoSql, w.MemoScript, w.MemoMetadata}.at(tab);
        }
        focus->setFocus();
        QTest::keyClick(focus, key, modifiers);
        QCOMPARE(calls.execRow, runs);
        // When a line ran, the focused editor's text must still be empty, which shows the digit
        // was not typed into it.
        if (auto* editor = qobject_cast<QsciScintilla*>(focus); editor && !runs.isEmpty())
            QCOMPARE(editor->text(), QString());
    }

    // count items are added, selected is the row set before the key (-1 for none), after is the
    // row expected afterwards, and clicks is the number of list clicks expected. F8 moves down and
    // F7 up, F8 with no selection goes to row 0 while F7 with no selection does nothing, and at
    // either end or on an empty list nothing moves and no click is recorded.
    void functionKeysMoveInTheTableList_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("clicks");

        const Qt::KeyboardModifiers none;
        QTest::newRow("F8 without selection") << 3 << -1 << Qt::Key_F8 << none << 0 << 1;
        QTest::newRow("F8 in the middle") << 3 << 1 << Qt::Key_F8 << none << 2 << 1;
        QTest::newRow("F8 on the last") << 3 << 2 << Qt::Key_F8 << none << 2 << 0;
        QTest::newRow("F8 on an empty list") << 0 << -1 << Qt::Key_F8 << none << -1 << 0;
        QTest::newRow("F7 in the middle") << 3 << 1 << Qt::Key_F7 << none << 0 << 1;
        QTest::newRow("F7 on the first") << 3 << 0 << Qt::Key_F7 << none << 0 << 0;
        QTest::newRow("F7 without selection") << 3 << -1 << Qt::Key_F7 << none << -1 << 0;
        QTest::newRow("Shift+F8") << 3 << 0 << Qt::Key_F8 << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1
                                  << 1;
    }

    void functionKeysMoveInTheTableList()
    {
        QFETCH(int, count);
        QFETCH(int, selected);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, after);
        QFETCH(int, clicks);

        TempHome home;
        EditorsWindow w;
        const RecordedKeyTargets& calls = w.keyTargets;
        w.start();
        for (int i = 0; i < count; ++i)
            w.ListTables->addItem(QStringLiteral("TABLE_%1").arg(i));
        QVERIFY(w.showWithKeys());
        // Focus stays in MemoSql and the key is sent there, so F7 and F8 move the list even though
        // the list does not have the focus.
        w.MemoSql->setFocus();
        w.ListTables->setCurrentRow(selected);
        QTest::keyClick(w.MemoSql, key, modifiers);
        QCOMPARE(w.ListTables->currentRow(), after);
        QCOMPARE(calls.listClicks, clicks);
    }

    void wordJumpFromAnyTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("index");

        // From inside the second of three: down goes to the third, up selects the word itself.
        QTest::newRow("SQL tab, down") << 0 << Qt::Key_Down << 2 << 7;
        QTest::newRow("SQL tab, up") << 0 << Qt::Key_Up << 1 << 6;
        QTest::newRow("Script tab, down") << 1 << Qt::Key_Down << 2 << 7;
    }

    void wordJumpFromAnyTab()
    {
        QFETCH(int, tab);
        QFETCH(Qt::Key, key);
        QFETCH(int, line);
        QFETCH(int, index);

        TempHome home;
        EditorsWindow w;
        w.start();
        w.MemoSql->setText(QStringLiteral("select id from t1;\nwhere id = 2\nselect id"));
        w.MemoSql->setCursorPosition(1, 7);
        QVERIFY(w.showWithKeys());
        w.PageControlScript->setCurrentIndex(tab);
        // On the Script tab the key goes to MemoScript, yet the selection is checked in MemoSql,
        // so the jump acts on the SQL editor from either tab.
        QWidget* focus = tab == 0 ? static_cast<QWidget*>(w.MemoSql) : w.MemoScript;
        focus->setFocus();
        QTest::keyClick(focus, key, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.MemoSql->selectedText(), QStringLiteral("id"));
        int lineFrom = -1, indexFrom = -1, lineTo = -1, indexTo = -1;
        w.MemoSql->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        QCOMPARE(lineFrom, line);
        QCOMPARE(indexFrom, index);
        QCOMPARE(lineTo, line);
        QCOMPARE(indexTo, index + 2);
        // Three is the number of places "id" appears in the text, one on each line.
        QCOMPARE(w.editors->wordFinder().positions().recordCount(), 3);
    }

    // The dialog is a child of the main window but is a separate active window, so F9 and Ctrl+1
    // typed in its line edit must reach neither ActionExecute nor execRow.
    void keysOfOtherWindowsAreLeftAlone()
    {
        TempHome home;
        EditorsWindow w;
        const RecordedKeyTargets& calls = w.keyTargets;
        w.start();
        QVERIFY(w.showWithKeys());
        QSignalSpy executed(w.ActionExecute, &QAction::triggered);
        QDialog dialog(&w.window);
        auto* edit = new QLineEdit(&dialog);
        (new QVBoxLayout(&dialog))->addWidget(edit);
        dialog.show();
        dialog.activateWindow();
        // Waiting until the dialog is active makes sure the clicks below are delivered in the
        // dialog's window.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_F9);
        QTest::keyClick(edit, Qt::Key_1, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_X);
        QCOMPARE(executed.count(), 0);
        QVERIFY(calls.execRow.isEmpty());
        // The text "x" shows that X was typed normally while F9 and Ctrl+1 inserted nothing.
        QCOMPARE(edit->text(), QStringLiteral("x"));
    }
};

QTEST_MAIN(TestEditorKeys)
#include "tst_editor_keys.moc"
