// Edits in a result window's copy that must not be lost or go astray: an open cell editor
// before commands, the flag after any write, columns that are never written, tables
// without a key, refusals while moving in the grid, and the close check.
#include "CellEditors.h"
#include "EditableCopy.h"
#include "ExecFixture.h"
#include "MemTable.h"
#include "PasswordProtector.h"
#include "Profiles.h"
#include "ProfilesController.h"
#include "ResultWindows.h"
#include "SettingsStore.h"
#include "StatementRunner.h"
#include "StoredProfiles.h"
#include "TAppMain.h"
#include "TDm.h"
#include "TfrmSelect.h"
#include "TransactionController.h"

#include <QAction>
#include <QPainter>
#include <QTableView>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

// Drives one shown result window through its editable copy and checks that typed values are
// neither lost nor written to the wrong row. Each test row gets a fresh ExecFixture from init: tn
// is created without a key, comp has a computed column, and orders, stock and comp are filled.
// Cleanup fails the row if the scripted prompt saw a call it was not told to expect. The helpers
// reach window 1's grid, switch it to the copy and type into cells. The last two tests instead
// build a full TAppMain from a stored profile on the fixture's database, and results are read
// through reportedError, errorsShown, seenHere and seenByOthers.
class TestResultEdits : public QObject
{
    Q_OBJECT

    std::unique_ptr<ExecFixture> F;

    // Every helper below goes through window 1. It is null until a query has made it, which is why
    // editable checks it before use.
    TfrmSelect* w() { return F->window(1); }
    QTableView* view() { return w()->DBGridConsulta; }
    QModelIndex cell(int row, int column) { return view()->model()->index(row, column); }
    // Returns null when window 1 is missing or its result tab is hidden after the run. Otherwise
    // it clicks Allow Modify, so the switch goes through the window's own click handling, and
    // returns the copy the window then holds.
    TMemTable* editable(const QString& sql)
    {
        F->runner().ExecSQL(sql);
        if (!w() || !F->tabVisible(F->results().tab(1)))
            return nullptr;
        w()->BtnAllowModify->click();
        return w()->cdsQuery();
    }
    // Types into a cell through its editor and closes it with Enter (not posted).
    bool typeInCell(int row, int column, const QString& text)
    {
        QWidget* editor = openCellEditor(view(), cell(row, column));
        if (!editor)
            return false;
        typeIntoEditor(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets the editor's close, and anything it queued, finish before the cell is inspected.
        QCoreApplication::processEvents();
        // Success means the cell has no index widget left. An editor that stayed open makes this
        // return false, and the caller's QVERIFY fails.
        return !view()->indexWidget(cell(row, column));
    }
    // Keeps only Error-kind calls, in the order the scripted prompt recorded them. Yes/No
    // questions are left out, so a test can count errors apart from questions.
    QStringList errorsShown() const
    {
        QStringList texts;
        for (const ScriptedPrompt::Call& c : F->prompt.calls())
            if (c.kind == ScriptedPrompt::Kind::Error)
                texts.append(c.text);
        return texts;
    }

    // The real main window on the fixture's database, through a stored profile.
    std::unique_ptr<TAppMain> appOnDatabase(SettingsStore& store, ScriptedPrompt& prompt)
    {
        // Stores a startup profile named Edits for the fixture's database. Each failure below
        // returns null, so the caller's QVERIFY(app) stops the test.
        if (!storeStartupProfile(store, QStringLiteral("Edits"), F->database))
            return nullptr;
        auto app = std::make_unique<TAppMain>(store, prompt, QString());
        app->show();
        // The connection is checked only once the window is shown and active.
        if (!QTest::qWaitForWindowActive(app.get()) || !app->dm().isConnected())
            return nullptr;
        return app;
    }

private slots:
    void init();
    void cleanup();
    void commandsCloseAnOpenEditor_data();
    void commandsCloseAnOpenEditor();
    void anyWriteSetsTheFlag();
    void columnsNeverWrittenAreReadOnly_data();
    void columnsNeverWrittenAreReadOnly();
    void tableWithoutKeyFindsWhatWasStored();
    void refusedRowBlocksNoOtherRow();
    void runAsksAboutRowsNotWritten_data();
    void runAsksAboutRowsNotWritten();
    void commitKeepsRowsNotWritten();
    void refusedMoveIsReportedAfterTheGrid_data();
    void refusedMoveIsReportedAfterTheGrid();
    void closeDropsAnUntouchedNewRow();
    void closeShowsWhyItCannotClose();
    void mainWindowAsksAboutATypedValue_data();
    void mainWindowAsksAboutATypedValue();
    void ctrlDigitErrorIsReportedAfterTheKey();
};

// Runs before every test function and every data row, so no copy, transaction or scripted answer
// carries over between rows. The tables are set up through EXEC_FIXTURE_SET_UP_SHOWN at 1000x700,
// and the tests click cells at their visual rectangles.
void TestResultEdits::init()
{
    F = std::make_unique<ExecFixture>();
    EXEC_FIXTURE_SET_UP_SHOWN(*F,
                              {QStringLiteral("create table tn (id integer, amount numeric(18,4))"),
                               QStringLiteral("create table comp (id integer not null primary key, "
                                              "a integer, twice computed by (a * 2))")},
                              {QStringLiteral("insert into orders values (1, 'first')"),
                               QStringLiteral("insert into orders values (2, 'second')"),
                               QStringLiteral("insert into stock values (1, 10)"),
                               QStringLiteral("insert into comp (id, a) values (1, 5)")},
                              QSize(1000, 700));
}

// Any prompt a row did not script fails that row, with the calls described. Then the fixture is
// destroyed before the next init.
void TestResultEdits::cleanup()
{
    QVERIFY2(F->prompt.unexpectedCalls().isEmpty(),
             qPrintable(ScriptedPrompt::describe(F->prompt.unexpectedCalls())));
    F.reset();
}

void TestResultEdits::commandsCloseAnOpenEditor_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Commit button") << "commit";
    QTest::newRow("close, Yes") << "close";
    QTest::newRow("running statements, then Commit") << "run";
    QTest::newRow("Rollback keeps nothing") << "rollback";
}

void TestResultEdits::commandsCloseAnOpenEditor()
{
    QFETCH(QString, command);
    TMemTable* copy = editable(QStringLiteral("select id, name from orders order by id"));
    QVERIFY(copy);
    QWidget* editor = openCellEditor(view(), cell(0, 1));
    QVERIFY(editor);
    typeIntoEditor(editor, QStringLiteral("typed"));
    // The value exists only in the open editor. Nothing has been written, so FCommitRollback is
    // still false.
    QVERIFY(!F->dm->FCommitRollback);
    if (command == QLatin1String("commit")) {
        // BtnCommit is enabled by hand before the click, since with nothing written it may be
        // disabled.
        F->ui.BtnCommit->setEnabled(true);
        QTest::mouseClick(F->ui.BtnCommit, Qt::LeftButton);
    } else if (command == QLatin1String("close")) {
        // Close path: CheckTransaction asks one Yes/No/Cancel question. The scripted Yes must
        // write the editor's value, commit, and return true.
        F->prompt.expectYesNoCancel(Prompt::Answer::Yes);
        QVERIFY(F->transactions().CheckTransaction());
    } else if (command == QLatin1String("run")) {
        // The run replaces the result: the typed value is written before, not dropped.
        F->runner().ExecSQL(QStringLiteral("select id from stock"));
        QCOMPARE(reportedError(), QString());
        QVERIFY(F->dm->FCommitRollback);
        QCOMPARE(F->seenHere(QStringLiteral("select name from orders order by id")),
                 (QStringList{"typed", "second"}));
        QVERIFY(!w()->copy().isOpen()); // and the copy's memory is given back
        // The run path commits afterwards, so the written value reaches other connections for the
        // shared checks below.
        F->ui.ActionCommit->trigger();
    } else {
        // Rollback path: the checks below expect the editor closed, no pending rows, and others
        // still seeing first.
        F->ui.ActionRollback->trigger();
    }
    QCOMPARE(reportedError(), QString());
    // Every command must have closed the editor on row 0, column 1.
    QVERIFY(!view()->indexWidget(cell(0, 1)));
    // Worked case: commit, close and run give {typed, second} to other connections, and rollback
    // gives {first, second}.
    QCOMPARE(F->seenByOthers(QStringLiteral("select name from orders order by id")),
             (QStringList{command == QLatin1String("rollback") ? "first" : "typed", "second"}));
    QCOMPARE(w()->copy().pendingCount(), 0);
    // Only the close path may leave the copy open. The other three give its memory back.
    if (command != QLatin1String("close"))
        QVERIFY(!w()->copy().isOpen());
}

void TestResultEdits::anyWriteSetsTheFlag()
{
    TMemTable* copy = editable(QStringLiteral("select id, name from orders order by id"));
    QVERIFY(copy);
    // Another connection deletes id 1 and commits, so the edit of row 0 below matches nothing in
    // the database.
    F->commitOther({QStringLiteral("delete from orders where id = 1")});
    QVERIFY(typeInCell(0, 1, QStringLiteral("mine")));
    w()->NavPost->click();
    QVERIFY(reportedError().startsWith(QStringLiteral("The row was not written: no row of ORDERS")));
    // The refused post wrote nothing, so the flag stays false.
    QVERIFY(!F->dm->FCommitRollback);
    // The delete is written although the retry of the refused row fails again; that refusal
    // was reported once, with its own post.
    view()->setCurrentIndex(cell(1, 0));
    // View row 1 is id 2. Deleting it is a write of its own, separate from the refused row 0.
    w()->NavDelete->click();
    QCOMPARE(reportedError(), QString());
    // Empty: id 1 was deleted by the other connection and id 2 by this delete.
    QCOMPARE(F->seenHere(QStringLiteral("select id from orders")), QStringList());
    // The delete alone is enough to set the flag.
    QVERIFY(F->dm->FCommitRollback);
}

void TestResultEdits::columnsNeverWrittenAreReadOnly_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QList<bool>>("editable");
    // Only the columns from orders, the first table of the join, are editable. s.x comes from
    // stock.
    QTest::newRow("other table of a join")
        << "select o.id, o.name, s.x from orders o join stock s on s.id = o.id"
        << QList<bool>{true, true, false};
    // Of comp only id and a are editable. twice is computed by the table, expr is an expression,
    // and again is a second copy of a.
    QTest::newRow("expression, computed, second copy")
        << "select c.id, c.a, c.twice, c.a + 1 as expr, c.a as again from comp c"
        << QList<bool>{true, true, false, false, false};
}

void TestResultEdits::columnsNeverWrittenAreReadOnly()
{
    QFETCH(QString, sql);
    QFETCH(QList<bool>, editable);
    QVERIFY(this->editable(sql));
    // One expected flag per grid column. A mismatch fails here, before the loop indexes the list.
    QCOMPARE(view()->model()->columnCount(), editable.size());
    // The grid's own delegate draws the cell (the pane may be too small to show it here).
    const auto background = [&](int column) {
        // Paints cell (0, column) into a 100x17 image filled with magenta and samples pixel (97,
        // 14), near its lower-right corner, so only the background the delegate draws is compared.
        QImage image(100, 17, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.widget = view();
        option.palette = view()->palette();
        option.state = QStyle::State_Enabled;
        view()->itemDelegate()->paint(&painter, option, cell(0, column));
        painter.end();
        return image.pixelColor(97, 14);
    };
    // Column 0 (id) is editable in both data rows, so its colour is the reference for editable
    // cells.
    const QColor editableColour = background(0);
    for (int c = 0; c < editable.size(); ++c) {
        // For each column, the item flag, whether an editor opens, and the drawn colour must all
        // agree with the expected list.
        QCOMPARE(bool(cell(0, c).flags() & Qt::ItemIsEditable), editable.at(c));
        QCOMPARE(openCellEditor(view(), cell(0, c)) != nullptr, editable.at(c));
        // Escape closes the editor that an editable column opened, so the next column starts with
        // none open.
        if (QWidget* open = view()->indexWidget(cell(0, c)))
            QTest::keyClick(open, Qt::Key_Escape);
        // Visibly so: the cell is drawn on another background.
        QCOMPARE(background(c) == editableColour, editable.at(c));
    }
    // Opening and cancelling editors must write nothing.
    QVERIFY(!F->dm->FCommitRollback);
}

void TestResultEdits::tableWithoutKeyFindsWhatWasStored()
{
    // tn was created without a primary key or any other key.
    F->commitOther({QStringLiteral("insert into tn values (1, 1.5)")});
    TMemTable* copy = editable(QStringLiteral("select id, amount from tn"));
    QVERIFY(copy);
    // amount is numeric(18,4), so 1.23456 is stored rounded to four places as 1.2346, and the copy
    // must then show that stored value.
    QVERIFY(typeInCell(0, 1, QStringLiteral("1.23456")));
    w()->NavPost->click();
    QCOMPARE(reportedError(), QString());
    QCOMPARE(cell(0, 1).data().toString(), QStringLiteral("1.2346")); // as stored
    // The next edit finds the row by what the database holds.
    QVERIFY(typeInCell(0, 1, QStringLiteral("2")));
    w()->NavPost->click();
    QCOMPARE(reportedError(), QString());
    // The second post succeeds against the row holding 1.2346, and 2 reads back at scale 4 as
    // 2.0000.
    QCOMPARE(F->seenHere(QStringLiteral("select amount from tn")), QStringList{"2.0000"});
    QCOMPARE(w()->copy().pendingCount(), 0);
}

void TestResultEdits::refusedRowBlocksNoOtherRow()
{
    // t gets two identical rows (2, 'b'), so an edit of either one matches two rows.
    F->commitOther({QStringLiteral("insert into t values (1, 'a')"),
                    QStringLiteral("insert into t values (2, 'b')"),
                    QStringLiteral("insert into t values (2, 'b')")});
    TMemTable* copy = editable(QStringLiteral("select id, name from t order by id"));
    QVERIFY(copy);
    // Row 1 is the first of the two (2, 'b') rows under order by id.
    QVERIFY(typeInCell(1, 1, QStringLiteral("c")));
    w()->NavPost->click();
    QCOMPARE(reportedError(),
             QStringLiteral("The row was not written: 2 rows of T match it, and only one may change."));
    // The refused row stays pending in the copy with its typed value.
    QVERIFY(w()->copy().isPendingRow(1));

    // The refusal says why at its own row.
    const QString why = w()->copy().refusalOf(1);
    QVERIFY(why.contains(QStringLiteral("2 rows of T")));
    // The static_cast requires the grid's delegate to be a CellEditorDelegate. Row 1 carries the
    // refusal as its tooltip, and row 0 has none.
    QCOMPARE(static_cast<CellEditorDelegate*>(view()->itemDelegate())->ToolTipOf(cell(1, 0)), why);
    QCOMPARE(static_cast<CellEditorDelegate*>(view()->itemDelegate())->ToolTipOf(cell(0, 0)), QString());

    // Another row is written all the same, and moving off it is not held up: the refusal was
    // reported once.
    QVERIFY(typeInCell(0, 1, QStringLiteral("A")));
    w()->NavPost->click();
    QCOMPARE(reportedError(), QString());
    // Ordered by id, then name: A for id 1, then the two unchanged b rows.
    QCOMPARE(F->seenHere(QStringLiteral("select name from t order by id, name")),
             (QStringList{"A", "b", "b"}));
    QVERIFY(!w()->copy().isPendingRow(0));
    // This time the value is left unposted, and pressing Down moves off the row, which writes it.
    QVERIFY(typeInCell(0, 1, QStringLiteral("AA")));
    QTest::keyClick(view(), Qt::Key_Down);
    QCOMPARE(reportedError(), QString());
    QCoreApplication::processEvents();
    // The move went through to row 1, even though row 1 holds the refusal.
    QCOMPARE(copy->recNo(), 1);
    QCOMPARE(F->seenHere(QStringLiteral("select name from t order by id, name")),
             (QStringList{"AA", "b", "b"}));

    // Cancelling the refused row puts back that row only.
    view()->setCurrentIndex(cell(1, 1));
    w()->NavEdit->click();
    w()->NavCancel->click();
    QCOMPARE(reportedError(), QString());
    QCOMPARE(w()->copy().pendingCount(), 0);
    QCOMPARE(cell(1, 1).data().toString(), QStringLiteral("b"));
    QCOMPARE(cell(0, 1).data().toString(), QStringLiteral("AA"));
    QCOMPARE(F->seenHere(QStringLiteral("select name from t order by id, name")),
             (QStringList{"AA", "b", "b"}));
}

void TestResultEdits::runAsksAboutRowsNotWritten_data()
{
    QTest::addColumn<bool>("drop");
    QTest::newRow("drop them and run") << true;
    QTest::newRow("keep them") << false;
}

// A run that would replace a copy holding a refused row asks first; kept, the row stays in view.
void TestResultEdits::runAsksAboutRowsNotWritten()
{
    QFETCH(bool, drop);
    TMemTable* copy = editable(QStringLiteral("select id, name from orders order by id"));
    QVERIFY(copy);
    // The other connection's delete makes the post below be refused.
    F->commitOther({QStringLiteral("delete from orders where id = 1")});
    QVERIFY(typeInCell(0, 1, QStringLiteral("mine")));
    w()->NavPost->click();
    QVERIFY(!reportedError().isEmpty());
    // Exactly one Yes/No question is scripted, and drop is the answer given, Yes when true.
    F->prompt.expectYesNo(drop);
    F->runner().ExecSQL(QStringLiteral("select id from stock"));
    QCOMPARE(reportedError(), QString());
    const QList<ScriptedPrompt::Call> calls = F->prompt.calls();
    // The question is the only prompt. Its text names the window and the row counted from 1, so
    // edited row 0 appears as Query1 row 1.
    QCOMPARE(calls.size(), 1);
    QVERIFY2(calls.first().text.contains(QStringLiteral("Query1 row 1: The row was not written")),
             qPrintable(calls.first().text));
    // Kept: the window stays in edit mode with its copy open. Dropped: the run replaced the result
    // with stock's.
    QCOMPARE(w()->isEditMode(), !drop);
    QCOMPARE(w()->copy().isOpen(), !drop);
    if (!drop) {
        QCOMPARE(w()->copy().pendingCount(), 1);
        QCOMPARE(cell(0, 1).data().toString(), QStringLiteral("mine"));
    } else {
        QCOMPARE(view()->model()->index(0, 0).data().toString(), QStringLiteral("1")); // stock's row
    }
}

// A Commit never drops a row the database refused: it says which rows, commits nothing and
// keeps them in their grid; once cancelled, Commit goes through.
void TestResultEdits::commitKeepsRowsNotWritten()
{
    TMemTable* copy = editable(QStringLiteral("select id, name from orders order by id"));
    QVERIFY(copy);
    // A 300-character value posted into name is refused by the database.
    QVERIFY(typeInCell(0, 1, QString(300, QLatin1Char('x'))));
    w()->NavPost->click();
    QVERIFY(!reportedError().isEmpty());
    // Row 1 is written normally, so Commit meets one written row and one refused row.
    QVERIFY(typeInCell(1, 1, QStringLiteral("fine")));
    w()->NavPost->click();
    QCOMPARE(reportedError(), QString());
    F->ui.ActionCommit->trigger();
    // Commit refuses as a whole. The message begins with Nothing was committed and names Query1
    // row 1.
    const QString error = reportedError();
    QVERIFY2(error.startsWith(QStringLiteral("Nothing was committed.")) &&
                 error.contains(QStringLiteral("Query1 row 1: ")),
             qPrintable(error));
    // Others still see both original names, so even fine was not committed.
    QCOMPARE(F->seenByOthers(QStringLiteral("select name from orders order by id")),
             (QStringList{"first", "second"}));
    QVERIFY(w()->isEditMode());
    QVERIFY(F->tabVisible(F->results().tab(1)));
    QCOMPARE(cell(0, 1).data().toString(), QString(300, QLatin1Char('x')));
    // Row 1's write still holds the flag set after the failed commit.
    QVERIFY(F->dm->FCommitRollback);

    // Cancelling the refused row puts back first. Commit then goes through, others see {first,
    // fine}, and the copy is closed.
    view()->setCurrentIndex(cell(0, 1));
    QVERIFY(w()->NavCancel->isEnabled());
    w()->NavCancel->click();
    QCOMPARE(reportedError(), QString());
    QCOMPARE(cell(0, 1).data().toString(), QStringLiteral("first"));
    F->ui.ActionCommit->trigger();
    QCOMPARE(reportedError(), QString());
    QCOMPARE(F->seenByOthers(QStringLiteral("select name from orders order by id")),
             (QStringList{"first", "fine"}));
    QVERIFY(!w()->copy().isOpen());
}

void TestResultEdits::refusedMoveIsReportedAfterTheGrid_data()
{
    QTest::addColumn<QString>("move");
    QTest::newRow("arrow key") << "key";
    QTest::newRow("mouse") << "mouse";
}

void TestResultEdits::refusedMoveIsReportedAfterTheGrid()
{
    QFETCH(QString, move);
    TMemTable* copy = editable(QStringLiteral("select id, name from orders order by id"));
    QVERIFY(copy);
    F->commitOther({QStringLiteral("delete from orders where id = 1")});
    QVERIFY(typeInCell(0, 1, QStringLiteral("mine")));
    // Nothing may unwind through the view's key or mouse handling.
    if (move == QLatin1String("key")) {
        QTest::keyClick(view(), Qt::Key_Down);
    } else {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(cell(1, 1)).center());
    }
    // The refusal is available from reportedError once the key press or click has returned,
    // whichever way the move was tried.
    QVERIFY(reportedError().startsWith(QStringLiteral("The row was not written: no row of ORDERS")));
    QCoreApplication::processEvents();
    // After pending events, both the copy and the view are still on row 0, and that row is still
    // pending: the refused write blocked the move.
    QCOMPARE(copy->recNo(), 0);
    QCOMPARE(view()->currentIndex().row(), 0);
    QVERIFY(w()->copy().isPendingRow(0));
}

void TestResultEdits::closeDropsAnUntouchedNewRow()
{
    TMemTable* copy = editable(QStringLiteral("select id, name from orders order by id"));
    QVERIFY(copy);
    QVERIFY(typeInCell(0, 1, QStringLiteral("changed")));
    w()->NavPost->click();
    QCOMPARE(reportedError(), QString());
    QVERIFY(F->dm->FCommitRollback);
    // Insert opens a new row that is never filled in.
    w()->NavInsert->click();
    QCOMPARE(copy->state(), TMemTable::State::Insert);
    // Yes on close must commit the earlier change and drop the empty new row without showing any
    // error.
    F->prompt.expectYesNoCancel(Prompt::Answer::Yes);
    QVERIFY(F->transactions().CheckTransaction());
    QCOMPARE(errorsShown(), QStringList());
    // Others see changed and no third row: the commit happened and the empty row went nowhere.
    QCOMPARE(F->seenByOthers(QStringLiteral("select name from orders order by id")),
             (QStringList{"changed", "second"}));
}

void TestResultEdits::closeShowsWhyItCannotClose()
{
    TMemTable* copy = editable(QStringLiteral("select id, name from orders order by id"));
    QVERIFY(copy);
    w()->NavInsert->click();
    // The new row sits at copy->recNo(), and its id 1 already exists in orders.
    QVERIFY(typeInCell(copy->recNo(), 0, QStringLiteral("1"))); // taken
    // The flag is set by hand because the new row has not been written yet.
    F->dm->FCommitRollback = true;
    F->prompt.expectYesNoCancel(Prompt::Answer::Yes);
    // Yes tries to write the new row. The key refuses it, so CheckTransaction returns false and
    // shows exactly one error.
    QVERIFY(!F->transactions().CheckTransaction());
    const QStringList shown = errorsShown();
    QCOMPARE(shown.size(), 1);
    // Either PRIMARY or unique in the message text is accepted.
    QVERIFY2(shown.first().contains(QStringLiteral("PRIMARY")) ||
                 shown.first().contains(QStringLiteral("unique")),
             qPrintable(shown.first()));
}

void TestResultEdits::mainWindowAsksAboutATypedValue_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("F5") << "update";
    QTest::newRow("disconnect") << "disconnect";
    QTest::newRow("closing the window") << "close";
}

void TestResultEdits::mainWindowAsksAboutATypedValue()
{
    QFETCH(QString, command);
    // Both variables point at the fixture's own folders and are set before SettingsStore is
    // constructed.
    qputenv("XDG_CONFIG_HOME", F->env.path(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", F->env.path(QStringLiteral("data")).toUtf8());
    SettingsStore store;
    // This prompt belongs to the app and is separate from F->prompt, which cleanup checks, so its
    // calls are verified at the end of this test.
    ScriptedPrompt prompt;
    std::unique_ptr<TAppMain> app = appOnDatabase(store, prompt);
    QVERIFY(app);
    // The app's own runner produces window 1, not the fixture's runner.
    app->exec().runner().ExecSQL(QStringLiteral("select id, name from orders order by id"));
    TfrmSelect* window = app->exec().results().window(1);
    QVERIFY(window);
    window->BtnAllowModify->click();
    QWidget* editor = openCellEditor(window->DBGridConsulta, window->DBGridConsulta->model()->index(0, 1));
    QVERIFY(editor);
    typeIntoEditor(editor, QStringLiteral("kept"));
    // Nothing is written yet, but the question comes, and Yes writes and commits the value.
    if (command == QLatin1String("close")) {
        prompt.expectYesNoCancel(Prompt::Answer::Yes);
        QVERIFY(app->close());
    } else {
        prompt.expectYesNoCancel(Prompt::Answer::Yes);
        // F5 triggers ActionUpdate. Disconnect goes through the profiles controller and must
        // return true after the Yes.
        if (command == QLatin1String("update"))
            app->ui().ActionUpdate->trigger();
        else
            QVERIFY(app->profiles().DisconnectDB());
    }
    QCOMPARE(reportedError(), QString());
    // Cleanup looks only at F->prompt, so the app's prompt is checked here.
    QVERIFY2(prompt.unexpectedCalls().isEmpty(),
             qPrintable(ScriptedPrompt::describe(prompt.unexpectedCalls())));
    // Exactly one question comes, whichever of the three commands is used.
    QCOMPARE(prompt.calls().size(), 1);
    // The fixture's other connection sees kept, so the app committed on the same database.
    QCOMPARE(F->seenByOthers(QStringLiteral("select name from orders order by id")),
             (QStringList{"kept", "second"}));
    // The copy is checked only when the app was not closed.
    if (command != QLatin1String("close"))
        QVERIFY(!window->copy().isOpen()); // its memory given back
}

void TestResultEdits::ctrlDigitErrorIsReportedAfterTheKey()
{
    qputenv("XDG_CONFIG_HOME", F->env.path(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", F->env.path(QStringLiteral("data")).toUtf8());
    SettingsStore store;
    ScriptedPrompt prompt;
    std::unique_ptr<TAppMain> app = appOnDatabase(store, prompt);
    QVERIFY(app);
    app->ui().Editors->MemoSql->setText(QStringLiteral("select id from orders"));
    app->ui().Editors->MemoSql->setFocus();
    app->dm().disconnect(); // the transaction cannot start now
    // The failure must not unwind through Qt's key delivery.
    QTest::keyClick(app->ui().Editors->MemoSql, Qt::Key_1, Qt::ControlModifier);
    // The failure is already reported when keyClick returns.
    QVERIFY(!reportedError().isEmpty());
    // Ctrl+1 is taken as a command, so no digit reaches the editor's text.
    QVERIFY(!app->ui().Editors->MemoSql->text().contains(QLatin1Char('1')));
}

QTEST_MAIN(TestResultEdits)
#include "tst_resultedits.moc"
