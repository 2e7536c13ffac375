// Transaction control against embedded Firebird: the buttons, Commit and Rollback, the
// close check and "Apply updates ?", each checked from a second connection.
#include "EditableCopy.h"
#include "ExecFixture.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "MemTable.h"
#include "ResultQuery.h"
#include "ResultWindows.h"
#include "StatementRunner.h"
#include "TfrmSelect.h"
#include "TransactionController.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

// This registration is needed so Prompt::Answer can be used as a QTest data column.
Q_DECLARE_METATYPE(Prompt::Answer)

namespace {

// The exact text of the close question that closeAfterUpdate checks.
const QString kCloseQuestion = QStringLiteral("Transaction is active. Do you want commit ?");

} // namespace

// Tests of the transaction controller against embedded Firebird: each test function gets a fresh
// ExecFixture, and committed results are read through a second connection.
class TestTransactions : public QObject
{
    Q_OBJECT

    std::unique_ptr<ExecFixture> F;

    // stock() reads through the other connection, so it sees only committed rows; stockHere()
    // reads inside the window's own transaction and also sees its uncommitted changes.
    QStringList stock() { return F->seenByOthers(QStringLiteral("select x from stock")); }
    QStringList stockHere() { return F->seenHere(QStringLiteral("select x from stock")); }

private slots:
    void init();
    void cleanup();
    void buttonsFollowTransactionAndProfile();
    void queriesOnlyCloseWithoutAsking();
    void closeAfterUpdate_data();
    void closeAfterUpdate();
    void closeCheckThatFailsKeepsTheProgramOpen();
    void commitAndRollback_data();
    void commitAndRollback();
    void commitForgetsParameters();
    void commitWithoutProfileDoesNothing();
    void commitWritesAPendingEditFirst();
    void applyUpdates_data();
    void applyUpdates();
};

void TestTransactions::init()
{
    // QTest calls init before every data row, so each row starts from a fresh fixture.
    F = std::make_unique<ExecFixture>();
    EXEC_FIXTURE_SET_UP(*F);
    // One committed row with x = 10 is the baseline that "othersSee" compares against.
    F->commitOther({QStringLiteral("insert into stock values (1, 10)")});
}

void TestTransactions::cleanup()
{
    // Any prompt that the test did not script fails the test here.
    QVERIFY2(F->prompt.unexpectedCalls().isEmpty(),
             qPrintable(ScriptedPrompt::describe(F->prompt.unexpectedCalls())));
    F.reset();
}

// At the start no transaction is active, so Commit and Rollback are disabled; even a select starts
// a transaction and enables them.
void TestTransactions::buttonsFollowTransactionAndProfile()
{
    QVERIFY(!F->ui.BtnCommit->isEnabled());
    QVERIFY(!F->ui.BtnRollback->isEnabled());
    QVERIFY(F->ui.BtnExecute->isEnabled());
    F->runner().ExecSQL(QStringLiteral("select x from stock"));
    QVERIFY(F->ui.BtnCommit->isEnabled());
    QVERIFY(F->ui.BtnRollback->isEnabled());
    // Disconnecting disables the commands; the next refresh gives them back.
    F->ui.ActionCommit->setEnabled(false);
    F->profile.clear();
    F->exec->runCommands().refreshRunCommands();
    // After the refresh, Execute follows the profile while the Commit button follows the open
    // transaction, and all three actions are enabled.
    QVERIFY(!F->ui.BtnExecute->isEnabled());
    QVERIFY(F->ui.BtnCommit->isEnabled());
    for (QAction* a : {F->ui.ActionCommit, F->ui.ActionRollback, F->ui.ActionExecute})
        QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
}

// Only selects ran, so FCommitRollback stays false and the close check passes without asking, even
// though the transaction is active.
void TestTransactions::queriesOnlyCloseWithoutAsking()
{
    F->runner().ExecSQL(QStringLiteral("select x from stock; select id from orders"));
    QVERIFY(F->dm->IBTransaction.isActive());
    QVERIFY(!F->dm->FCommitRollback);
    QVERIFY(F->ui.BtnCommit->isEnabled());
    QVERIFY(F->transactions().CheckTransaction());
    QVERIFY(F->prompt.calls().isEmpty());
}

void TestTransactions::closeAfterUpdate_data()
{
    QTest::addColumn<Prompt::Answer>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("stillActive");
    QTest::addColumn<QStringList>("othersSee");
    QTest::newRow("Cancel keeps everything") << Prompt::Answer::Cancel << false << true << QStringList{"10"};
    QTest::newRow("Yes commits") << Prompt::Answer::Yes << true << false << QStringList{"20"};
    QTest::newRow("No rolls back") << Prompt::Answer::No << true << false << QStringList{"10"};
}

void TestTransactions::closeAfterUpdate()
{
    QFETCH(Prompt::Answer, answer);
    // An update sets FCommitRollback, which makes closing ask Yes/No/Cancel.
    F->runner().ExecSQL(QStringLiteral("update stock set x = 20"));
    QVERIFY(F->dm->FCommitRollback);
    F->prompt.expectYesNoCancel(answer);
    QTEST(F->transactions().FormCloseQuery(), "closes");
    QCOMPARE(F->prompt.calls().size(), 1);
    QCOMPARE(F->prompt.calls().at(0).text, kCloseQuestion);
    QTEST(F->dm->IBTransaction.isActive(), "stillActive");
    QTEST(stock(), "othersSee");
    if (answer == Prompt::Answer::Cancel)
        QCOMPARE(stockHere(), QStringList{"20"}); // the update still waits in the transaction
}

// The close check writes the pending edit first; when that write fails, the check returns false,
// and the transaction and the pending row both stay.
void TestTransactions::closeCheckThatFailsKeepsTheProgramOpen()
{
    F->runner().ExecSQL(QStringLiteral("select id, x from stock"));
    TfrmSelect* w = F->window(1);
    w->BtnAllowModifyClick();
    TMemTable* copy = w->cdsQuery();
    // Another user holds the row; writing the pending edit then fails at once (no wait).
    fb::Transaction theirs(*F->other);
    theirs.start();
    {
        fb::Statement update(*F->other, theirs);
        update.prepare(QStringLiteral("update stock set x = 11"));
        update.execute();
    }
    copy->edit();
    copy->setValue(1, 30);
    F->prompt.expectYesNoCancel(Prompt::Answer::Yes);
    // Only a select ran, so the flag is set by hand to force the question.
    F->dm->FCommitRollback = true;
    QVERIFY(!F->transactions().CheckTransaction());
    QVERIFY(F->dm->IBTransaction.isActive());
    QVERIFY(w->copy().isPendingRow(0));
    // After the other transaction rolls back, neither 11 nor 30 was committed, so others still see
    // 10.
    theirs.rollback();
    QCOMPARE(stock(), QStringList{"10"});
}

void TestTransactions::commitAndRollback_data()
{
    QTest::addColumn<bool>("commit");
    QTest::addColumn<QStringList>("othersSee");
    QTest::newRow("Commit") << true << QStringList{"20"};
    QTest::newRow("Rollback") << false << QStringList{"10"};
}

void TestTransactions::commitAndRollback()
{
    QFETCH(bool, commit);
    F->runner().ExecSQL(QStringLiteral("update stock set x = 20; select x from stock"));
    // The run shows a commands tab and a query tab; Commit or Rollback hides all tabs and closes
    // the query.
    QCOMPARE(F->visibleTabs(), (QStringList{"1 Commands", "Query1 (stock)"}));
    (commit ? F->ui.ActionCommit : F->ui.ActionRollback)->trigger();
    QVERIFY(!F->dm->IBTransaction.isActive());
    QVERIFY(!F->dm->FCommitRollback);
    QVERIFY(!F->ui.BtnCommit->isEnabled());
    QVERIFY(F->visibleTabs().isEmpty());
    QVERIFY(!F->window(1)->Query()->isOpen());
    QTEST(stock(), "othersSee");
    QVERIFY(F->prompt.calls().isEmpty());
}

void TestTransactions::commitForgetsParameters()
{
    F->runner().ExecSQL(QStringLiteral("SET ID=5;"));
    QVERIFY(!F->ui.Editors->PanelParamBy->isHidden());
    // Commit clears the stored parameters and hides their panel, so the later :ID is no longer
    // substituted.
    F->transactions().ActionCommitExecute();
    QCOMPARE(F->dm->cdsParamBy.recordCount(), 0);
    QVERIFY(F->ui.Editors->PanelParamBy->isHidden());
    F->runner().ExecSQL(QStringLiteral("select x from stock where id = :ID;"));
    // The placeholder reaches the server as typed, which refuses it.
    QCOMPARE(F->visibleTabs(), QStringList{"1 Error"});
    QVERIFY2(F->errorLog().contains(QLatin1String("   select x from stock where id = :id;")),
             qPrintable(F->errorLog()));
}

// With no profile, both Commit and Rollback leave everything as it was: transaction, flag,
// parameters, tabs and the uncommitted update.
void TestTransactions::commitWithoutProfileDoesNothing()
{
    F->runner().ExecSQL(QStringLiteral("SET ID=5; update stock set x = 20; select x from stock"));
    F->profile.clear();
    F->ui.ActionCommit->trigger(); // the menu entry stays enabled
    F->transactions().ActionRollbackExecute();
    QVERIFY(F->dm->IBTransaction.isActive());
    QVERIFY(F->dm->FCommitRollback);
    QCOMPARE(F->dm->cdsParamBy.recordCount(), 1);
    QCOMPARE(F->visibleTabs(), (QStringList{"1 Commands", "Query1 (stock)"}));
    QCOMPARE(stockHere(), QStringList{"20"});
}

// An edit still open in the editable copy is written before the commit, and the copy is closed
// afterwards.
void TestTransactions::commitWritesAPendingEditFirst()
{
    F->runner().ExecSQL(QStringLiteral("select id, x from stock"));
    TfrmSelect* w = F->window(1);
    w->BtnAllowModifyClick();
    TMemTable* copy = w->cdsQuery();
    copy->edit();
    copy->setValue(1, 42);
    QCOMPARE(copy->state(), TMemTable::State::Edit);
    F->transactions().ActionCommitExecute();
    QVERIFY(!w->cdsQuery()); // written, committed, and the copy closed
    QCOMPARE(stock(), QStringList{"42"});
    QVERIFY(!F->dm->IBTransaction.isActive());
}

// ApplyUpdates returns true after Yes (commit) or No (rollback); Cancel returns false and leaves
// the transaction and its flag as they were.
void TestTransactions::applyUpdates_data()
{
    QTest::addColumn<Prompt::Answer>("answer");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<QStringList>("othersSee");
    QTest::newRow("Yes commits") << Prompt::Answer::Yes << true << QStringList{"20"};
    QTest::newRow("No rolls back") << Prompt::Answer::No << true << QStringList{"10"};
    QTest::newRow("Cancel stops the caller") << Prompt::Answer::Cancel << false << QStringList{"10"};
}

void TestTransactions::applyUpdates()
{
    QFETCH(Prompt::Answer, answer);
    QFETCH(bool, goesOn);
    F->runner().ExecSQL(QStringLiteral("update stock set x = 20"));
    F->prompt.expectYesNoCancel(answer);
    QCOMPARE(F->transactions().ApplyUpdates(), goesOn);
    QCOMPARE(F->prompt.calls().at(0).text, QStringLiteral("Apply updates ?"));
    QCOMPARE(F->dm->IBTransaction.isActive(), !goesOn);
    QCOMPARE(F->dm->FCommitRollback, !goesOn);
    QTEST(stock(), "othersSee");
}

// QTEST_MAIN is used because the fixture builds widgets.
QTEST_MAIN(TestTransactions)
#include "tst_transactions.moc"
