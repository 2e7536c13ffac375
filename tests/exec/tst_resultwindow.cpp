// Result windows against embedded Firebird: reuse by number, lazy fetching, the editable
// copy and its write-back, and data files.
#include "EditableCopy.h"
#include "ExecFixture.h"
#include "FbError.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "MemTable.h"
#include "ResultQuery.h"
#include "ResultWindows.h"
#include "StatementRunner.h"
#include "TfrmSelect.h"
#include "TransactionController.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// Runs statements against embedded Firebird and checks result window 1. A second query reuses the
// window, and a failed query leaves it as it was. Rows come in batches of 256, fetched while the
// event loop keeps running. The window's editable copy writes each post and delete into the open
// transaction at once. Each test row gets a fresh fixture with orders and items committed by
// another connection, and cleanup fails on any unscripted prompt. Writes are checked through
// seenHere and seenByOthers, and refusals through the exception post throws or the fb::Error that
// posted events deliver.
class TestResultWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<ExecFixture> F;

    // Runs the query, switches window 1 to its editable copy and returns the copy.
    TMemTable* editable(const QString& sql)
    {
        F->runner().ExecSQL(sql);
        TfrmSelect* w = F->window(1);
        if (!w || !F->tabVisible(F->results().tab(1)))
            return nullptr;
        // Calls the click slot directly instead of clicking the button.
        w->BtnAllowModifyClick();
        return w->cdsQuery();
    }
    QAbstractItemModel* grid() { return F->window(1)->DBGridConsulta->model(); }
    // The grid's Base colour tells the modes apart: the application's Button colour when
    // read-only, its Base colour in edit mode.
    QColor gridBase() { return F->window(1)->DBGridConsulta->palette().color(QPalette::Base); }
    // Returns the path only if every byte was written. Otherwise it returns an empty string, which
    // the caller checks.
    QString writeFile(const QString& name, const QByteArray& content)
    {
        const QString path = F->env.path(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QString();
        return path;
    }

private slots:
    void init();
    void cleanup();
    void windowReusedByNumber();
    void failedQueryKeepsWhatWasShown();
    void rowsComeInBatches();
    void laterFetchErrorIsReported();
    void editModeThenNewRun();
    void postWritesAtOnceAndRollbackUndoes();
    void deleteWritesAtOnce();
    void insertKeepsExactDigits();
    void tableWithoutPrimaryKey();
    void staleRow_data();
    void staleRow();
    void refusedRowStaysAndIsWrittenLater();
    void cancelMarksTransactionAndPutsBack();
    void activeWindowQueries();
    void dataFiles_data();
    void dataFiles();
};

void TestResultWindow::init()
{
    F = std::make_unique<ExecFixture>();
    EXEC_FIXTURE_SET_UP(*F);
    // Committed by another connection, so every session sees these rows.
    F->commitOther({QStringLiteral("insert into orders values (1, 'first')"),
                    QStringLiteral("insert into orders values (2, 'second')"),
                    QStringLiteral("insert into items values (1, 'item', 1.5000, 'note')")});
}

void TestResultWindow::cleanup()
{
    QVERIFY2(F->prompt.unexpectedCalls().isEmpty(),
             qPrintable(ScriptedPrompt::describe(F->prompt.unexpectedCalls())));
    F.reset();
}

void TestResultWindow::windowReusedByNumber()
{
    F->runner().ExecSQL(QStringLiteral("select id from orders"));
    TfrmSelect* first = F->window(1);
    F->runner().ExecSQL(QStringLiteral("select id, name from items"));
    // The second query reuses window 1, so there is still only one window.
    QCOMPARE(F->results().FFormSelectCount(), 1);
    QCOMPARE(F->window(1), first);
    QCOMPARE(F->ui.Results->count(), 3); // Commands, Error, Query1
    // Of the three tabs only Query1 is visible, named after the table it shows.
    QCOMPARE(F->visibleTabs(), QStringList{"Query1 (items)"});
    QCOMPARE(F->activeTab(), QStringLiteral("Query1 (items)"));
    QCOMPARE(first->Query()->columnCount(), 2);
    // The SQL tab holds the last statement with a semicolon appended.
    QCOMPARE(first->MemoInstrucaoSql->toPlainText(), QStringLiteral("select id, name from items;"));
    QVERIFY2(first->MemoPlan->toPlainText().startsWith(QLatin1String("PLAN (ITEMS NATURAL)")),
             qPrintable(first->MemoPlan->toPlainText()));
    QVERIFY2(first->PanelTime->text().startsWith(QLatin1String("Time: 0:0")),
             qPrintable(first->PanelTime->text()));
    QCOMPARE(first->PageControlSelect->tabText(0), QStringLiteral("Data"));
    QCOMPARE(first->PageControlSelect->tabText(1), QStringLiteral("SQL Instruction"));
    QCOMPARE(first->PageControlSelect->tabText(2), QStringLiteral("Plan"));
    QCOMPARE(first->DBGridConsulta->verticalHeader()->defaultSectionSize(), 17);
}

void TestResultWindow::failedQueryKeepsWhatWasShown()
{
    F->runner().ExecSQL(QStringLiteral("select id from orders"));
    TfrmSelect* w = F->window(1);
    const QString time = w->PanelTime->text();
    F->runner().ExecSQL(QStringLiteral("select id from missing"));
    // The failing query shows only the error tab, while window 1 keeps the previous SQL and time
    // and has its query closed.
    QCOMPARE(F->visibleTabs(), QStringList{"1 Error"});
    QCOMPARE(w->MemoInstrucaoSql->toPlainText(), QStringLiteral("select id from orders;"));
    QCOMPARE(w->PanelTime->text(), time);
    QVERIFY(!w->Query()->isOpen());
}

void TestResultWindow::rowsComeInBatches()
{
    F->commitOther(
        {QStringLiteral("execute block as declare i integer = 0; begin "
                        "while (i < 10000) do begin i = i + 1; insert into stock values (:i, :i); end end")});
    F->runner().ExecSQL(QStringLiteral("select id, x from stock order by id"));
    TfrmSelect* w = F->window(1);
    QAbstractItemModel* model = grid();
    // The first batch is 256 rows of the 10000.
    QCOMPARE(model->rowCount(), 256);
    QVERIFY(model->canFetchMore(QModelIndex()));
    // The view's call returns at once; the batch is fetched on the session's thread.
    model->fetchMore(QModelIndex());
    // While a batch is in flight canFetchMore is false, so the view cannot ask twice. It turns
    // true again once 512 rows are in.
    QVERIFY(!model->canFetchMore(QModelIndex()));
    QTRY_COMPARE(model->rowCount(), 512);
    QTRY_VERIFY(model->canFetchMore(QModelIndex()));
    // Row 511 holds id 512, aligned right as a number.
    QCOMPARE(model->data(model->index(511, 0)).toString(), QStringLiteral("512"));
    QCOMPARE(model->data(model->index(511, 0), Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    // Last fetches all the remaining rows and moves to row 9999. The row panel then reads 10,000
    // rows (all).
    w->NavLast->click();
    QTRY_COMPARE(model->rowCount(), 10000);
    QTRY_VERIFY(!w->Query()->isFetching());
    QVERIFY(!model->canFetchMore(QModelIndex()));
    QCOMPARE(w->DBGridConsulta->currentIndex().row(), 9999);
    QCOMPARE(w->PanelRows->text(), QStringLiteral("10,000 rows (all)"));
    w->NavFirst->click();
    QCOMPARE(w->DBGridConsulta->currentIndex().row(), 0);
}

void TestResultWindow::laterFetchErrorIsReported()
{
    F->commitOther(
        {QStringLiteral("execute block as declare i integer = 0; begin "
                        "while (i < 1000) do begin i = i + 1; insert into stock values (:i, :i); end end")});
    // Row 300 divides by zero: the first batch opens fine, a later one fails.
    F->runner().ExecSQL(QStringLiteral("select 1 / (id - 300) from stock order by id"));
    QCOMPARE(F->visibleTabs(), QStringList{"Query1 (stock)"});
    QAbstractItemModel* model = grid();
    // Ids 1 to 256 come before the failing id 300, so the first batch opens cleanly.
    QCOMPARE(model->rowCount(), 256);
    model->fetchMore(QModelIndex()); // the view's call: it must not throw into the view
    // The error reaches the application's handler from the event loop, once the batch ended.
    bool reported = false;
    try {
        // waitIdle lets the batch end. sendPostedEvents then delivers the error, which must come
        // out as fb::Error.
        F->dm->session.waitIdle();
        QCoreApplication::sendPostedEvents();
    } catch (const fb::Error&) {
        reported = true;
    }
    QVERIFY(reported);
    QVERIFY(!model->canFetchMore(QModelIndex()));
    // The rows that came before the failing one stay.
    QCOMPARE(model->rowCount(), 299);
    QCOMPARE(model->data(model->index(298, 0)).toString(), QStringLiteral("-1"));
}

void TestResultWindow::editModeThenNewRun()
{
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    const QColor window = QApplication::palette().color(QPalette::Base);
    F->runner().ExecSQL(QStringLiteral("select id, name from orders"));
    TfrmSelect* w = F->window(1);
    QCOMPARE(gridBase(), buttonFace);
    QVERIFY(!w->BtnAllowModify->isHidden());
    QVERIFY(!w->NavEdit->isEnabled());
    QVERIFY(!grid()->flags(grid()->index(0, 1)).testFlag(Qt::ItemIsEditable));
    w->BtnAllowModify->click();
    QVERIFY(w->isEditMode());
    QCOMPARE(gridBase(), window);
    QVERIFY(w->BtnAllowModify->isHidden());
    QVERIFY(w->NavEdit->isEnabled());
    QVERIFY(grid()->flags(grid()->index(0, 1)).testFlag(Qt::ItemIsEditable));
    // The copy holds both orders rows.
    QCOMPARE(w->cdsQuery()->recordCount(), 2);

    // Running again returns the window to read-only and closes the copy, so cdsQuery returns null.
    F->runner().ExecSQL(QStringLiteral("select id, name from orders"));
    QVERIFY(!w->isEditMode());
    QCOMPARE(gridBase(), buttonFace);
    QVERIFY(!w->BtnAllowModify->isHidden());
    QVERIFY(!w->cdsQuery()); // the copy is closed, its memory given back
}

void TestResultWindow::postWritesAtOnceAndRollbackUndoes()
{
    QVERIFY(editable(QStringLiteral("select id, name from orders order by id")));
    TfrmSelect* w = F->window(1);
    // setData changes only the copy, so the flag stays false until the post.
    QVERIFY(grid()->setData(grid()->index(0, 1), QStringLiteral("changed")));
    QVERIFY(!F->dm->FCommitRollback);
    w->NavPost->click();
    QVERIFY(F->dm->FCommitRollback);
    // After the post this session sees changed while others still see first: written, but not
    // committed.
    QCOMPARE(F->seenHere(QStringLiteral("select name from orders order by id")),
             (QStringList{"changed", "second"}));
    QCOMPARE(F->seenByOthers(QStringLiteral("select name from orders order by id")),
             (QStringList{"first", "second"}));
    QCOMPARE(w->copy().pendingCount(), 0);
    F->transactions().ActionRollbackExecute();
    QCOMPARE(F->seenHere(QStringLiteral("select name from orders order by id")),
             (QStringList{"first", "second"}));
}

void TestResultWindow::deleteWritesAtOnce()
{
    TMemTable* copy = editable(QStringLiteral("select id, name from orders order by id"));
    QVERIFY(copy);
    // Zero-based row 1 is id 2, the row the delete removes.
    copy->moveTo(1);
    F->window(1)->NavDelete->click();
    QCOMPARE(copy->recordCount(), 1);
    QCOMPARE(F->seenHere(QStringLiteral("select id from orders")), QStringList{"1"});
    QVERIFY(F->dm->FCommitRollback);
    // Only after the commit do other connections see the delete.
    F->transactions().ActionCommitExecute();
    QCOMPARE(F->seenByOthers(QStringLiteral("select id from orders")), QStringList{"1"});
}

void TestResultWindow::insertKeepsExactDigits()
{
    TMemTable* copy = editable(QStringLiteral("select id, name, price, note from items"));
    QVERIFY(copy);
    QCOMPARE(copy->asString(QStringLiteral("PRICE")), QStringLiteral("1.5000"));
    copy->append();
    copy->setValue(QStringLiteral("ID"), 2);
    // All 18 digits are given as a string, and the check below expects every one of them back.
    copy->setValue(QStringLiteral("PRICE"), QStringLiteral("12345678901234.5678"));
    copy->setValue(QStringLiteral("NOTE"), QStringLiteral("a long note"));
    QVERIFY(copy->post());
    copy->append();
    copy->setValue(QStringLiteral("ID"), 3);
    copy->setValue(QStringLiteral("PRICE"), QStringLiteral("-0.00005")); // rounded by the column's scale
    QVERIFY(copy->post());
    // Row 3 has no note, shown through coalesce as -.
    QCOMPARE(F->seenHere(QStringLiteral("select price || '|' || coalesce(note, '-') from items order by id")),
             (QStringList{"1.5000|note", "12345678901234.5678|a long note", "-0.0001|-"}));
    // The copy shows what the database stored.
    QVERIFY(copy->locate(QStringLiteral("ID"), 3));
    QCOMPARE(copy->asString(QStringLiteral("PRICE")), QStringLiteral("-0.0001"));
    QCOMPARE(F->window(1)->copy().pendingCount(), 0);
}

void TestResultWindow::tableWithoutPrimaryKey()
{
    // t holds (1, a), (2, b) twice and (3, null).
    F->commitOther(
        {QStringLiteral("insert into t values (1, 'a')"), QStringLiteral("insert into t values (2, 'b')"),
         QStringLiteral("insert into t values (2, 'b')"), QStringLiteral("insert into t values (3, null)")});
    TMemTable* copy = editable(QStringLiteral("select id, name from t order by id"));
    QVERIFY(copy);
    TfrmSelect* w = F->window(1);
    // Found by all its values, NULL included.
    QVERIFY(copy->moveTo(3));
    copy->edit();
    copy->setValue(QStringLiteral("NAME"), QStringLiteral("was null"));
    QVERIFY(copy->post());
    QVERIFY(copy->moveTo(0));
    copy->edit();
    copy->setValue(QStringLiteral("NAME"), QStringLiteral("A"));
    QVERIFY(copy->post());
    // With ids 1 and 3 each unique, both edits wrote: A and was null.
    QCOMPARE(F->seenHere(QStringLiteral("select name from t where id <> 2 order by id")),
             (QStringList{"A", "was null"}));

    // Two equal rows: neither may change alone.
    QVERIFY(copy->moveTo(1));
    copy->edit();
    copy->setValue(QStringLiteral("NAME"), QStringLiteral("c"));
    try {
        copy->post();
        QFAIL("a change that matches two rows was written");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("The row was not written: 2 rows of T match it, and only one may change."));
    }
    // After the refused post the copy keeps c and marks row 1 pending, while the table still holds
    // b twice.
    QCOMPARE(copy->asString(QStringLiteral("NAME")), QStringLiteral("c"));
    QVERIFY(w->copy().isPendingRow(1));
    QCOMPARE(F->seenHere(QStringLiteral("select name from t where id = 2")), (QStringList{"b", "b"}));
    // Deleting the same row is refused too, leaving 4 rows in both the copy and the table.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, copy->deleteRecord());
    QCOMPARE(copy->recordCount(), 4);
    QCOMPARE(F->seenHere(QStringLiteral("select count(*) from t")), QStringList{"4"});
}

void TestResultWindow::staleRow_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("otherChange");
    QTest::addColumn<QString>("table");
    QTest::newRow("without key: changed elsewhere") << "select id, name from t"
                                                    << "update t set name = 'theirs'"
                                                    << "T";
    QTest::newRow("with key: deleted elsewhere") << "select id, name from orders where id = 1"
                                                 << "delete from orders where id = 1"
                                                 << "ORDERS";
}

void TestResultWindow::staleRow()
{
    QFETCH(QString, sql);
    QFETCH(QString, otherChange);
    QFETCH(QString, table);
    // t gets a single row, so the without-key case has exactly one row to go stale.
    F->commitOther({QStringLiteral("insert into t values (1, 'a')")});
    TMemTable* copy = editable(sql);
    QVERIFY(copy);
    // After the copy was made, another connection changes or deletes that row and commits.
    F->commitOther({otherChange});
    copy->edit();
    copy->setValue(QStringLiteral("NAME"), QStringLiteral("mine"));
    // Posted through the table: an exception must not unwind through Qt's own frames here.
    try {
        copy->post();
        QFAIL("a stale row was written");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("The row was not written: no row of %1 matches it any more "
                                "(changed or deleted by another user?).")
                     .arg(table));
    }
    // After the refusal the copy is back in Browse, keeps mine and marks row 0 pending. Nothing
    // was written, so the flag stays false.
    QCOMPARE(copy->state(), TMemTable::State::Browse);
    QCOMPARE(copy->asString(QStringLiteral("NAME")), QStringLiteral("mine"));
    QVERIFY(F->window(1)->copy().isPendingRow(0));
    QVERIFY(!F->dm->FCommitRollback);
}

void TestResultWindow::refusedRowStaysAndIsWrittenLater()
{
    TMemTable* copy = editable(QStringLiteral("select id, name from orders"));
    QVERIFY(copy);
    TfrmSelect* w = F->window(1);
    w->NavInsert->click();
    copy->setValue(QStringLiteral("ID"), 1); // taken
    copy->setValue(QStringLiteral("NAME"), QStringLiteral("duplicate"));
    w->NavPost->click();
    // The button returns; the database's refusal reaches the application's handler next.
    QVERIFY_THROWS_EXCEPTION(fb::Error, QCoreApplication::sendPostedEvents());
    // The new row stays in the copy, giving 3 rows there while the table keeps 2.
    QCOMPARE(copy->recordCount(), 3);
    QVERIFY(w->copy().isPendingRow(copy->recNo()));
    QVERIFY(!F->dm->FCommitRollback);
    QCOMPARE(F->seenHere(QStringLiteral("select count(*) from orders")), QStringList{"2"});

    // Changing id to 3 and posting again writes the row, which clears pending and sets the flag.
    copy->edit();
    copy->setValue(QStringLiteral("ID"), 3);
    QVERIFY(copy->post());
    QCOMPARE(w->copy().pendingCount(), 0);
    QVERIFY(F->dm->FCommitRollback);
    QCOMPARE(F->seenHere(QStringLiteral("select name from orders where id = 3")), QStringList{"duplicate"});
}

void TestResultWindow::cancelMarksTransactionAndPutsBack()
{
    TMemTable* copy = editable(QStringLiteral("select id, name from orders where id = 1"));
    QVERIFY(copy);
    TfrmSelect* w = F->window(1);
    w->NavEdit->click();
    copy->setValue(QStringLiteral("NAME"), QStringLiteral("never"));
    // Cancel puts back first and still sets the flag, although nothing was written.
    w->NavCancel->click();
    QVERIFY(F->dm->FCommitRollback);
    QCOMPARE(copy->asString(QStringLiteral("NAME")), QStringLiteral("first"));
    // With the flag set, CheckTransaction asks, and Cancel makes it return false.
    F->prompt.expectYesNoCancel(Prompt::Answer::Cancel);
    QVERIFY(!F->transactions().CheckTransaction());
    QCOMPARE(F->prompt.calls().size(), 1);

    // A row the database refused is put back as the database holds it.
    F->commitOther({QStringLiteral("delete from orders where id = 1")});
    copy->edit();
    copy->setValue(QStringLiteral("NAME"), QStringLiteral("refused"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, copy->post());
    QVERIFY(w->copy().isPendingRow(0));
    // Edit then cancel clears the pending mark and brings back the name first held in the copy.
    copy->edit();
    copy->cancel();
    QVERIFY(!w->copy().isPendingRow(0));
    QCOMPARE(copy->asString(QStringLiteral("NAME")), QStringLiteral("first"));
}

void TestResultWindow::activeWindowQueries()
{
    // Two selects produce windows 1 and 2.
    F->runner().ExecSQL(QStringLiteral("select id from orders; select id from items"));
    QCOMPARE(F->results().QueryFirst(), F->window(1)->Query());
    F->ui.Results->setCurrentWidget(F->results().tab(2));
    // QueryAtual follows the current tab, which is now window 2. cdsQueryAtual is null until that
    // window's copy exists.
    QCOMPARE(F->results().QueryAtual(), F->window(2)->Query());
    QVERIFY(!F->results().cdsQueryAtual());
    F->window(2)->BtnAllowModifyClick();
    QCOMPARE(F->results().cdsQueryAtual(), F->window(2)->cdsQuery());
    // A statement that is not a select brings up the Commands tab, after which no result window is
    // current.
    F->runner().ExecSQL(QStringLiteral("update stock set x = 1"));
    QCOMPARE(F->activeTab(), QStringLiteral("1 Commands"));
    QVERIFY(!F->results().QueryAtual());
}

void TestResultWindow::dataFiles_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no such file
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<int>("rows");
    // Two fields, CODE and a fixed AMOUNT with 2 decimals. The second row has no AMOUNT.
    QTest::newRow("data packet") << QByteArray(R"(<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="CODE" fieldtype="i4"/>
<FIELD attrname="AMOUNT" fieldtype="fixed" DECIMALS="2" WIDTH="18"/></FIELDS></METADATA>
<ROWDATA><ROW CODE="7" AMOUNT="123456789012345.67"/><ROW CODE="8"/></ROWDATA></DATAPACKET>)")
                                 << QStringList{"Query1"} << 2;
    QTest::newRow("broken packet is logged")
        << QByteArray("<DATAPACKET><METADATA>") << QStringList{"1 Error"} << 0;
    QTest::newRow("missing file is skipped") << QByteArray() << QStringList{} << 0;
}

void TestResultWindow::dataFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(int, rows);
    // Empty content names a file that is never written.
    const QString path = content.isEmpty() ? F->env.path(QStringLiteral("none.xml"))
                                           : writeFile(QStringLiteral("data.xml"), content);
    QVERIFY(!path.isEmpty());
    F->profile.clear(); // a data file needs no connection
    // The commands are refreshed after the profile is cleared.
    F->exec->runCommands().refreshRunCommands();
    // The file path itself is run as the statement.
    F->runner().ExecSQL(path);
    QTEST(F->visibleTabs(), "tabs");
    // Loading a file starts no transaction, in all three cases.
    QVERIFY(!F->dm->IBTransaction.isActive());
    if (rows > 0) {
        TfrmSelect* w = F->window(1);
        QCOMPARE(grid()->rowCount(), rows);
        // The 17-digit amount comes back whole, and the missing one comes back as an invalid
        // value.
        QCOMPARE(grid()->data(grid()->index(0, 1)).toString(), QStringLiteral("123456789012345.67"));
        QVERIFY(!grid()->data(grid()->index(1, 1)).isValid());
        QCOMPARE(w->MemoInstrucaoSql->toPlainText(), path);
        // A file result has no editable copy: Allow Modify is hidden, and calling its slot anyway
        // leaves the window read-only.
        QVERIFY(w->BtnAllowModify->isHidden());
        w->BtnAllowModifyClick();
        QVERIFY(!w->isEditMode());
    } else if (F->visibleTabs().contains(QStringLiteral("1 Error"))) {
        QVERIFY2(F->errorLog().contains(QLatin1String("is not a readable data packet")),
                 qPrintable(F->errorLog()));
        QVERIFY(!F->tabVisible(F->results().tab(1)));
    } else {
        // A missing file is skipped without logging anything.
        QVERIFY(F->errorLog().isEmpty());
    }
}

QTEST_MAIN(TestResultWindow)
#include "tst_resultwindow.moc"
