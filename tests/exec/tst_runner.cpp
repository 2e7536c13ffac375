// The statement runner against embedded Firebird: cutting, parameters, result tabs and the
// Commands and Error logs, line-by-line execution and the Execute command.
#include "ExecFixture.h"
#include "FbError.h"
#include "ResultQuery.h"
#include "ResultWindows.h"
#include "StatementRunner.h"
#include "TfrmSelect.h"
#include "TransactionController.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

// Each test function, and each data row of a data-driven one, runs against a fresh ExecFixture
// made in init and released in cleanup, so tabs, logs, parameters and the open transaction never
// carry over between rows.
class TestRunner : public QObject
{
    Q_OBJECT

    std::unique_ptr<ExecFixture> F;

    // Builds sixty inserts, the first being "insert into stock values (1, 1)", joined by "; ". The
    // last one has no terminating semicolon, so the runner must still cut and run a final
    // unterminated statement to reach "60 Commands".
    QString sixtyStatements() const
    {
        QStringList s;
        for (int i = 1; i <= 60; ++i)
            s.append(QStringLiteral("insert into stock values (%1, %1)").arg(i));
        return s.join(QStringLiteral("; "));
    }

private slots:
    void init();
    void cleanup();
    void runs_data();
    void runs();
    void errorEntryGivesTheServersReason();
    void parameterIsSubstituted();
    void redefinedParameterLeavesOneRecord();
    void literalKeepsItsCaseWithParameters();
    void execRow_data();
    void execRow();
    void lineMenu();
    void executeCommand_data();
    void executeCommand();
    void ignoredWithoutProfile();
    void transactionThatCannotStartEscapes();
    void typedCommitOrRollbackIsRefused_data();
    void typedCommitOrRollbackIsRefused();
};

// The rows are committed through the fixture's other connection so that the user's transaction
// sees them: orders holds ids 1 and 5, the latter named "fifth", and items holds id 1. Later tests
// rely on these, for example a parameter of 5 finding "fifth".
void TestRunner::init()
{
    F = std::make_unique<ExecFixture>();
    EXEC_FIXTURE_SET_UP(*F);
    F->commitOther({QStringLiteral("insert into orders values (1, 'first')"),
                    QStringLiteral("insert into orders values (5, 'fifth')"),
                    QStringLiteral("insert into items (id, name) values (1, 'item')")});
}

void TestRunner::cleanup()
{
    F.reset();
}

// An empty check means a row makes no query through the user's transaction. Otherwise check is run
// with seenHere and its first column is compared with checked.
void TestRunner::runs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tabs"); // visible tabs in order
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("check");       // a query seen by the user's transaction ...
    QTest::addColumn<QStringList>("checked"); // ... and what it returns

    QTest::newRow("queries and a command")
        << "select id from orders; update stock set x = 1; select id from items"
        << QStringList{"1 Commands", "Query1 (orders)", "Query2 (items)"} << "1 Commands"
        << "" << QStringList{};
    QTest::newRow("no ; runs one statement")
        << "select id from orders" << QStringList{"Query1 (orders)"} << "Query1 (orders)"
        << "" << QStringList{};
    // With no text at all the runner still sends one statement, ";", which the server rejects, so
    // the only tab is the error log.
    QTest::newRow("empty text is the statement ;") << "" << QStringList{"1 Error"} << "1 Error"
                                                   << "" << QStringList{};
    QTest::newRow("sixty statements all run")
        << sixtyStatements() << QStringList{"60 Commands"} << "60 Commands"
        << "select count(*) from stock" << QStringList{"60"};
    // The insert into the missing table fails, yet the run goes on. The two inserts before it, the
    // third insert and the update make 4 commands. The update sets x to 9 on rows 1, 2 and 3, so
    // the sum is 3 × 9 = 27.
    QTest::newRow("a failing statement in the middle")
        << "insert into stock values (1, 1); insert into stock values (2, 2); insert into missing values "
           "(1); "
           "insert into stock values (3, 3); update stock set x = 9"
        << QStringList{"4 Commands", "1 Error"} << "4 Commands"
        << "select sum(x) from stock" << QStringList{"27"};
    // The failed select still uses up the number 1, so the next query's tab is "Query2" and not
    // "Query1".
    QTest::newRow("a failing query keeps its number")
        << "select id from missing; select id from orders" << QStringList{"1 Error", "Query2 (orders)"}
        << "1 Error"
        << "" << QStringList{};
    // The semicolon inside the quoted literal does not split the statement, and the stored value
    // keeps it.
    QTest::newRow("; in a literal is one statement")
        << "insert into t values (1, 'a;b');" << QStringList{"1 Commands"} << "1 Commands"
        << "select name from t" << QStringList{"a;b"};
    // Although it starts with SET, this is not taken as a parameter definition. It is sent as one
    // command, and gen_id(g, 0) then reads back 5.
    QTest::newRow("SET GENERATOR reaches the server")
        << "SET GENERATOR G TO 5;" << QStringList{"1 Commands"} << "1 Commands"
        << "select gen_id(g, 0) from rdb$database" << QStringList{"5"};
    // Text containing ".xml" or ".XML" does not stop the statements being sent. Both run, and the
    // update leaves "other.XML".
    QTest::newRow("a statement storing a .xml name reaches the server")
        << "insert into t values (1, 'report.xml'); update t set name='other.XML' where id=1"
        << QStringList{"2 Commands"} << "2 Commands"
        << "select name from t" << QStringList{"other.XML"};
    QTest::newRow("a select of a .xml name is a query")
        << "select 'a.xml' from rdb$database" << QStringList{"Query1 (rdb$database)"}
        << "Query1 (rdb$database)"
        << "" << QStringList{};
    // A SET with no name before "=" is not a parameter definition either, so it goes to the
    // server, which rejects it as an error.
    QTest::newRow("SET without a name reaches the server") << "SET =5;" << QStringList{"1 Error"} << "1 Error"
                                                           << "" << QStringList{};
}

// After each run the parameter table must be empty, since no row defines one, and Commit stays
// enabled because the runner works in a transaction that it leaves open.
void TestRunner::runs()
{
    QFETCH(QString, text);
    QFETCH(QString, check);
    F->runner().ExecSQL(text);
    QTEST(F->visibleTabs(), "tabs");
    QTEST(F->activeTab(), "active");
    if (!check.isEmpty())
        QTEST(F->seenHere(check), "checked");
    QCOMPARE(F->dm->cdsParamBy.recordCount(), 0);
    QVERIFY(F->ui.BtnCommit->isEnabled()); // the run left the default transaction open
}

// The ";;" yields an empty statement that becomes its own error entry, "Error 2", with just ";".
// The first error entry shows the statement in lower case, while the server's text still names
// MISSING. The header is cut to 34 characters, ending at "0:00.", because the rest of the elapsed
// time varies. The commands log also carries the statement's plan.
void TestRunner::errorEntryGivesTheServersReason()
{
    F->runner().ExecSQL(QStringLiteral(
        "update stock set x = 1; insert into MISSING values (1);; select 1 from rdb$database"));
    const QString log = F->errorLog();
    QVERIFY2(log.startsWith(QLatin1String("Error 1\n\n   insert into missing values (1);\n")),
             qPrintable(log));
    QVERIFY2(log.contains(QLatin1String("Table unknown")) && log.contains(QLatin1String("MISSING")),
             qPrintable(log));
    QVERIFY2(log.contains(QLatin1String("Error 2\n\n   ;\n")), qPrintable(log));
    QCOMPARE(F->commandsLog().section(QLatin1Char('\n'), 0, 0).left(34),
             QStringLiteral("Commands 1  -  Elapsed Time: 0:00."));
    QVERIFY2(
        F->commandsLog().contains(QLatin1String("\n\n   update stock set x = 1;\n   plan (stock natural)\n")),
        qPrintable(F->commandsLog()));
    QCOMPARE(F->visibleTabs(), (QStringList{"1 Commands", "2 Error", "Query1 (rdb$database)"}));
}

// ":id" is replaced by the value 5 in the text shown in the query window. The label shows the name
// in upper case. The SET itself produces no tab, so only Query1 appears.
void TestRunner::parameterIsSubstituted()
{
    F->runner().ExecSQL(QStringLiteral("SET ID=5; select name from orders where id = :id;"));
    TfrmSelect* w = F->window(1);
    QVERIFY(w);
    QCOMPARE(w->MemoInstrucaoSql->toPlainText(), QStringLiteral("select name from orders where id = 5;"));
    QCOMPARE(w->Query()->rowCount(), 1);
    QCOMPARE(w->Query()->value(0, 0).toString(), QStringLiteral("fifth"));
    QCOMPARE(F->runner().LabelParamBy->text(), QStringLiteral("ID=5"));
    QVERIFY(!F->ui.Editors->PanelParamBy->isHidden());
    QCOMPARE(F->visibleTabs(), QStringList{"Query1 (orders)"});
}

// Names are matched without regard to case and stored in upper case, so the second definition
// replaces the first and leaves one record, X=2.
void TestRunner::redefinedParameterLeavesOneRecord()
{
    F->runner().ExecSQL(QStringLiteral("set x=1; SET X=2;"));
    QCOMPARE(F->dm->cdsParamBy.recordCount(), 1);
    F->dm->cdsParamBy.first();
    QCOMPARE(F->dm->cdsParamBy.asString(QStringLiteral("Name")), QStringLiteral("X"));
    QCOMPARE(F->dm->cdsParamBy.asString(QStringLiteral("Value")), QStringLiteral("2"));
    QCOMPARE(F->runner().LabelParamBy->text(), QStringLiteral("X=2"));
    QVERIFY(F->visibleTabs().isEmpty()); // definitions are neither sent nor logged
}

// The quoted value keeps its mixed case and its inner ";". The label joins the definitions with "
// - " and shows the names upper-cased, so Who becomes WHO.
void TestRunner::literalKeepsItsCaseWithParameters()
{
    F->runner().ExecSQL(QStringLiteral("SET P=7; SET Who='MiXed Case;'; insert into t values (:p, :who);"));
    QCOMPARE(F->visibleTabs(), QStringList{"1 Commands"});
    QCOMPARE(F->seenHere(QStringLiteral("select id || ':' || name from t")), QStringList{"7:MiXed Case;"});
    QCOMPARE(F->runner().LabelParamBy->text(), QStringLiteral("P=7 - WHO='MiXed Case;'"));
}

void TestRunner::execRow_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<QStringList>("tabs");

    const QString five =
        QStringLiteral("select id from orders\nupdate stock set x = 2\nselect id from items\n\n   ");
    // Query1 (t) stands from an earlier run: a row that runs nothing leaves it.
    QTest::newRow("Ctrl+5 on a blank fifth line") << five << 5 << 0 << QStringList{"Query1 (t)"};
    QTest::newRow("Ctrl+2 runs line 2") << five << 2 << 0 << QStringList{"1 Commands"};
    QTest::newRow("Ctrl+0 runs the caret line") << five << 0 << 2 << QStringList{"Query1 (items)"};
    QTest::newRow("Ctrl+0 on a blank caret line") << five << 0 << 3 << QStringList{"Query1 (t)"};
    QTest::newRow("Ctrl+0 in an empty editor") << QString() << 0 << 0 << QStringList{"Query1 (t)"};
    QTest::newRow("Ctrl+9 past the last line") << five << 9 << 0 << QStringList{"Query1 (t)"};
}

// The earlier run leaves a "Query1 (t)" tab. A row that runs something replaces the tabs, while a
// row that runs nothing leaves that tab visible.
void TestRunner::execRow()
{
    QFETCH(QString, editor);
    QFETCH(int, row);
    QFETCH(int, caretLine);
    F->runner().ExecSQL(QStringLiteral("select id from t"));
    F->ui.Editors->MemoSql->setText(editor);
    F->ui.Editors->MemoSql->setCursorPosition(caretLine, 0);
    F->runner().ExecRow(row);
    QTEST(F->visibleTabs(), "tabs");
}

// The menu holds ten actions. Index 0 is the current line on Ctrl+0, and index n is "Linha n" on
// Ctrl+n. Triggering index 2 runs the editor's second line.
void TestRunner::lineMenu()
{
    QMenu* menu = F->runner().ExecutaPorLinha;
    QCOMPARE(menu->title(), QStringLiteral("Executa por linha"));
    const QList<QAction*> actions = menu->actions();
    QCOMPARE(actions.size(), 10);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("Linha atual"));
    QCOMPARE(actions.at(0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+0")));
    QCOMPARE(actions.at(3)->text(), QStringLiteral("Linha 3"));
    QCOMPARE(actions.at(3)->shortcut(), QKeySequence(QStringLiteral("Ctrl+3")));
    F->ui.Editors->MemoSql->setText(QStringLiteral("select id from orders\nselect id from items"));
    actions.at(2)->trigger(); // "Linha 2"
    QCOMPARE(F->visibleTabs(), QStringList{"Query1 (items)"});
}

// Page 0 is the SQL tab, 1 the Script tab, and 2 any other tab. The selection from (1, 0) to (1,
// 20) covers the 20 characters "select id from items" on the second line and stops before its ";".
void TestRunner::executeCommand_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("select");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<bool>("scriptRun");
    QTest::newRow("whole text") << 0 << false << QStringList{"Query1 (orders)", "Query2 (items)"} << false;
    QTest::newRow("selection only") << 0 << true << QStringList{"Query1 (items)"} << false;
    QTest::newRow("Script tab runs the script") << 1 << false << QStringList{} << true;
    QTest::newRow("other tabs run nothing") << 2 << false << QStringList{} << false;
}

// Whether the script's single insert ran is judged by the stock row count that the user's
// transaction sees: 1 if it ran, 0 if not.
void TestRunner::executeCommand()
{
    QFETCH(int, page);
    QFETCH(bool, select);
    F->ui.Editors->MemoSql->setText(QStringLiteral("select id from orders;\nselect id from items;"));
    F->ui.Editors->MemoScript->setText(QStringLiteral("insert into stock values (9, 9);"));
    if (select)
        F->ui.Editors->MemoSql->setSelection(1, 0, 1, 20);
    F->ui.Editors->PageControlScript->setCurrentIndex(page);
    F->ui.ActionExecute->trigger();
    QTEST(F->visibleTabs(), "tabs");
    const bool scriptRun = F->seenHere(QStringLiteral("select count(*) from stock")) == QStringList{"1"};
    QTEST(scriptRun, "scriptRun");
}

void TestRunner::typedCommitOrRollbackIsRefused_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("commit") << "commit;";
    QTest::newRow("rollback work") << "ROLLBACK WORK;";
    QTest::newRow("set transaction") << "set transaction read committed;";
}

// The control statement in the middle is refused as an error while both inserts around it run. The
// message points the user to the buttons and does not show internal "fb::" text. The rollback that
// follows makes both inserts vanish, 2 then 0, which shows they were pending in one transaction.
void TestRunner::typedCommitOrRollbackIsRefused()
{
    QFETCH(QString, control);
    F->ui.Editors->MemoSql->setText(QStringLiteral("insert into stock values (7, 7);\n") + control +
                                    QStringLiteral("\ninsert into stock values (8, 8);"));
    F->runner().ExecSQL(F->ui.Editors->MemoSql->text());
    QCOMPARE(F->visibleTabs(), (QStringList{"2 Commands", "1 Error"}));
    const QString log = F->errorLog();
    QVERIFY2(log.contains(QLatin1String("press the Commit or Rollback button")), qPrintable(log));
    QVERIFY2(!log.contains(QLatin1String("fb::")), qPrintable(log));
    // Nothing ended: both inserts wait in the open transaction, unseen by others.
    QVERIFY(F->ui.BtnCommit->isEnabled());
    QCOMPARE(F->seenHere(QStringLiteral("select count(*) from stock")), QStringList{"2"});
    F->ui.ActionRollback->trigger();
    QCOMPARE(F->seenHere(QStringLiteral("select count(*) from stock")), QStringList{"0"});
}

// With the profile cleared and the run commands refreshed, the button is disabled but the action
// is not. Both ExecSQL and ActionExecuteExecute then do nothing, so the tab from the first run
// stays.
void TestRunner::ignoredWithoutProfile()
{
    F->runner().ExecSQL(QStringLiteral("select id from orders"));
    F->profile.clear();
    F->exec->runCommands().refreshRunCommands();
    QVERIFY(!F->ui.BtnExecute->isEnabled());
    QVERIFY(F->ui.ActionExecute->isEnabled()); // the command stays; it checks for itself
    F->runner().ExecSQL(QStringLiteral("update stock set x = 1"));
    QCOMPARE(F->visibleTabs(), QStringList{"Query1 (orders)"}); // nothing cleared, nothing run
    F->ui.Editors->MemoSql->setText(QStringLiteral("update stock set x = 1"));
    F->runner().ActionExecuteExecute();
    QCOMPARE(F->visibleTabs(), QStringList{"Query1 (orders)"});
}

// After disconnecting, starting the transaction fails. ExecSQL lets fb::Error escape before any
// tab is shown.
void TestRunner::transactionThatCannotStartEscapes()
{
    F->dm->disconnect();
    QVERIFY_THROWS_EXCEPTION(fb::Error,
                             F->runner().ExecSQL(QStringLiteral("select id from orders; select 1 from t")));
    QVERIFY(F->visibleTabs().isEmpty());
    // From the Execute command the error reaches the application's handler after the action.
    F->ui.Editors->MemoSql->setText(QStringLiteral("select id from orders"));
    // Triggering the action does not throw by itself. The exception comes out only when posted
    // events are delivered, and again no tab appears.
    F->ui.ActionExecute->trigger();
    QVERIFY_THROWS_EXCEPTION(fb::Error, QCoreApplication::sendPostedEvents());
    QVERIFY(F->visibleTabs().isEmpty());
}

QTEST_MAIN(TestRunner)
#include "tst_runner.moc"
