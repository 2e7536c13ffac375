// Running isql scripts against embedded Firebird: where each statement's work lands
// (committed at once, pending in the default transaction), failures with their lines and
// the stop between statements.
#include "FbError.h"
#include "ScriptFixture.h"

#include <QTest>
#include <memory>

namespace {

// Lists LOG tables by trimmed name in name order. Read through the second connection, it shows
// which table definitions have been committed.
const QString kLogTables = QStringLiteral("select trim(rdb$relation_name) from rdb$relations where "
                                          "rdb$relation_name starting with 'LOG' order by 1");

} // namespace

class TestScriptExecutor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // The fixture is dropped after each test function, and init builds a fresh one, so every data
    // row starts from a new database.
    void cleanup() { F.reset(); }

    void dialect_data();
    void dialect();
    void nothingRunsWhenTheScriptIsRefused_data();
    void nothingRunsWhenTheScriptIsRefused();
    void firstFailureEndsTheRun_data();
    void firstFailureEndsTheRun();
    void progressAndStop();
    void commitAndRollbackGoThroughTheSteps();

private:
    std::unique_ptr<Fixture> F;
};

void TestScriptExecutor::init()
{
    F = std::make_unique<Fixture>();
    // A fixture that cannot be set up becomes a test failure that carries the server's reason.
    try {
        F->setUp();
    } catch (const std::exception& e) {
        QFAIL(qPrintable(QStringLiteral("Embedded Firebird is not usable: ") + QString::fromUtf8(e.what())));
    }
}

void TestScriptExecutor::dialect_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("committed"); // what a second connection sees
    QTest::addColumn<QStringList>("pending");   // what the default transaction sees
    QTest::addColumn<bool>("active");           // the default transaction is left open

    // Semicolons inside quoted identifiers, literals, line and block comments and q'{...}' must
    // not split statements. The table is committed at once, but the inserts stay pending, so the
    // other connection sees no rows.
    QTest::newRow("terminators inside literals, identifiers and comments")
        << "create table \"LOG;X\" (s varchar(20));\n"
           "insert into \"LOG;X\" values ('a;b'); -- c;d\n"
           "insert /* ; */ into \"LOG;X\" values ('x''y;');\n"
           "insert into \"LOG;X\" values (q'{ção;}');"
        << "select s from \"LOG;X\" order by s" << QStringList{} << QStringList{"a;b", "x'y;", "ção;"}
        << true;
    // Under SET TERM ^, each body with inner semicolons counts as one statement. The trigger
    // numbers rows from the sequence. The final COMMIT leaves both views equal and the default
    // transaction closed.
    QTest::newRow("SET TERM with a trigger and a procedure")
        << "create table log (n int, s varchar(30));\ncreate sequence g;\nset term ^ ;\n"
           "create trigger log_bi for log before insert as\nbegin\n"
           "  if (new.n is null) then new.n = next value for g;\nend^\n"
           "create procedure add_log (s varchar(30)) as\nbegin\n  insert into log (s) values (:s);\n"
           "  insert into log (s) values (:s || ';2');\nend^\nset term ; ^\n"
           "execute procedure add_log('p');\ncommit;"
        << "select n || ':' || s from log order by n" << QStringList{"1:p", "2:p;2"}
        << QStringList{"1:p", "2:p;2"} << false;
    // Without SET TERM, a PSQL body that contains semicolons must still be sent whole.
    QTest::newRow("PSQL bodies without SET TERM")
        << "create table log (n int);\n"
           "create procedure fill (k int) as\ndeclare variable i int = 0;\nbegin\n"
           "  while (i < k) do begin insert into log values (:i); i = i + 1; end\nend;\n"
           "execute block as begin execute procedure fill(2); end;"
        << "select n from log order by n" << QStringList{} << QStringList{"0", "1"} << true;
    // Row 1 is committed and row 2 is rolled back. Row 3 is pending in a transaction that the
    // insert started again after the ROLLBACK.
    QTest::newRow("COMMIT and ROLLBACK mid-script")
        << "create table log (n int);\ninsert into log values (1);\ncommit work;\ninsert into log values "
           "(2);\n"
           "rollback;\ninsert into log values (3);"
        << "select n from log order by n" << QStringList{"1"} << QStringList{"1", "3"} << true;
    // Only definitions run here, so the default transaction is never started and "active" is
    // false.
    QTest::newRow("data definitions commit at once, nothing else starts")
        << "create table log (n int);\ncreate table log2 (n int);" << kLogTables << QStringList{"LOG", "LOG2"}
        << QStringList{"LOG", "LOG2"} << false;
    // With AUTODDL OFF, LOG and LOG2 wait for the script's COMMIT. LOG3 stays pending, so only the
    // default transaction sees it.
    QTest::newRow("AUTODDL OFF leaves definitions to the script's COMMIT")
        << "set autoddl off;\ncreate table log (n int);\ncreate table log2 (n int);\ncommit;\n"
           "create table log3 (n int);"
        << kLogTables << QStringList{"LOG", "LOG2"} << QStringList{"LOG", "LOG2", "LOG3"} << true;
    QTest::newRow("a query and a procedure with outputs run")
        << "create table log (n int);\nset term ^;\ncreate procedure one returns (n int) as begin\n"
           "  insert into log values (1); n = 1;\nend^\nset term ;^\nexecute procedure one;\n"
           "select n from log;\nselect n from rdb$database, log;"
        << "select n from log" << QStringList{} << QStringList{"1"} << true;
    // Client-only settings are accepted. SET GENERATOR to 41 makes the next value 42, which is the
    // pending row.
    QTest::newRow("isql settings accepted, SET statements sent")
        << "set list on;\nset names UTF8;\nset sql dialect 3;\nset bail on;\nset echo on;\n"
           "create sequence g;\nset generator g to 41;\ncreate table log (n int);\n"
           "insert into log values (next value for g);\noutput;"
        << "select n from log" << QStringList{} << QStringList{"42"} << true;
    // The insert after QUIT never runs, so only row 1 is pending.
    QTest::newRow("QUIT ends the script")
        << "create table log (n int);\ninsert into log values (1);\nquit;\ninsert into log values (2);"
        << "select n from log" << QStringList{} << QStringList{"1"} << true;
}

void TestScriptExecutor::dialect()
{
    QFETCH(QString, script);
    QFETCH(QString, query);
    F->run(script);
    QTEST(F->defaultTransaction.isActive(), "active");
    // The second connection shows only committed work. seenHere reads through the default
    // transaction, so it also sees pending work.
    QTEST(F->seenByOthers(query), "committed");
    QTEST(F->seenHere(query), "pending");
}

void TestScriptExecutor::nothingRunsWhenTheScriptIsRefused_data()
{
    QTest::addColumn<QString>("tail");
    QTest::addColumn<int>("line");
    QTest::newRow("parse error") << "insert into log values (2);\ninsert into log values ('3);" << 4;
    QTest::newRow("CREATE DATABASE") << "create database 'other.fdb';" << 3;
    QTest::newRow("CONNECT") << "\nconnect 'other.fdb';" << 4;
    QTest::newRow("INPUT") << "input more.sql;" << 3;
    QTest::newRow("SHELL") << "shell rm -rf /tmp/x;" << 3;
    QTest::newRow("SET BULK_INSERT") << "set bulk_insert insert into log values (?);" << 3;
    // Only the UTF8 set and dialect 3 pass, as the dialect rows show.
    QTest::newRow("SET NAMES of another set") << "set names win1252;" << 3;
    QTest::newRow("SET SQL DIALECT 1") << "set sql dialect 1;" << 3;
}

void TestScriptExecutor::nothingRunsWhenTheScriptIsRefused()
{
    QFETCH(QString, tail);
    QFETCH(int, line);
    try {
        F->run(QStringLiteral("create table log (n int);\ninsert into log values (1);\n") + tail);
        QFAIL("the script ran");
    } catch (const ScriptError& e) {
        QCOMPARE(e.line(), line);
        QVERIFY2(e.message().startsWith(QStringLiteral("Line %1: ").arg(line)), qPrintable(e.message()));
    }
    // A refused script never starts the default transaction and leaves no LOG table.
    QVERIFY(!F->defaultTransaction.isActive());
    QCOMPARE(F->seenByOthers(kLogTables), QStringList{});
}

void TestScriptExecutor::firstFailureEndsTheRun_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("server"); // part of the server's message
    QTest::addColumn<QStringList>("committed");
    QTest::addColumn<QStringList>("pending");

    QTest::newRow("failing insert")
        << "create table log (n int);\ninsert into log values (1);\n\n-- next one fails\n"
           "insert into missing values (2);\ninsert into log values (3);"
        << 5 << "MISSING" << QStringList{} << QStringList{"1"};
    QTest::newRow("failing definition")
        << "create table log (n int);\ninsert into log values (1);\ncreate table log (x int);\n"
           "insert into log values (3);"
        << 3 << "LOG" << QStringList{} << QStringList{"1"};
    QTest::newRow("failing procedure body")
        << "create table log (n int);\ncommit;\ninsert into log values (1);\ncommit;\nset term ^;\n"
           "create procedure p as begin\n  insert into nowhere values (1);\nend^"
        << 6 << "NOWHERE" << QStringList{"1"} << QStringList{"1"};
}

void TestScriptExecutor::firstFailureEndsTheRun()
{
    QFETCH(QString, script);
    QFETCH(int, line);
    QFETCH(QString, server);
    try {
        F->run(script);
        QFAIL("the script ran to the end");
    } catch (const ScriptError& e) {
        QCOMPARE(e.line(), line);
        QVERIFY2(e.message().contains(server), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("line %1").arg(line)), qPrintable(e.message()));
        QVERIFY(e.gdsCode() != 0); // the server's codes come along
    }
    QTEST(F->seenByOthers(QStringLiteral("select n from log")), "committed");
    QTEST(F->seenHere(QStringLiteral("select n from log")), "pending");
    // The executor's own transaction was ended: the next script runs.
    F->run(QStringLiteral("create table log9 (n int);"));
    QVERIFY(F->seenByOthers(kLogTables).contains(QStringLiteral("LOG9")));
}

void TestScriptExecutor::progressAndStop()
{
    // Stops before the fourth statement.
    struct Stopping : DirectScriptSteps
    {
        using DirectScriptSteps::DirectScriptSteps;
        bool progress(int number, int count) override
        {
            calls.append({number, count});
            // Returning false on the fourth call stops the run before that statement executes.
            return number < 4;
        }
        QList<QPair<int, int>> calls;
    } steps(F->defaultTransaction);
    F->useSteps(steps);
    const QList<QPair<int, int>>& calls = steps.calls;
    try {
        F->run(QStringLiteral("set list on;\ncreate table log (n int);\ninsert into log values (1);\n"
                              "insert into log values (2);\n\ninsert into log values (3);\ncommit;"));
        QFAIL("the script was not stopped");
    } catch (const ScriptError& e) {
        QCOMPARE(e.line(), 6);
        QVERIFY2(e.message().contains(QStringLiteral("stopped before statement 4 of 5, at line 6")),
                 qPrintable(e.message()));
    }
    // progress is called for the stopped statement too, and never after it.
    QCOMPARE(calls, (QList<QPair<int, int>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}}));
    // The stop does not roll back: inserts 1 and 2 stay pending, and nothing is committed.
    QCOMPARE(F->seenHere(QStringLiteral("select n from log order by n")), (QStringList{"1", "2"}));
    QCOMPARE(F->seenByOthers(QStringLiteral("select n from log")), QStringList{});
}

void TestScriptExecutor::commitAndRollbackGoThroughTheSteps()
{
    struct Recording : DirectScriptSteps
    {
        using DirectScriptSteps::DirectScriptSteps;
        void commit() override
        {
            calls.append(QStringLiteral("commit"));
            DirectScriptSteps::commit();
        }
        void rollback() override
        {
            calls.append(QStringLiteral("rollback"));
            DirectScriptSteps::rollback();
        }
        QStringList calls;
    } steps(F->defaultTransaction);
    F->useSteps(steps);
    const QStringList& calls = steps.calls;
    F->run(QStringLiteral("create table log (n int);\ninsert into log values (1);\ncommit;\n"
                          "insert into log values (2);\nrollback work;\ninsert into log values (3);\n"
                          "commit retaining;\ninsert into log values (4);"));
    // COMMIT RETAINING commits row 3 without calling commit() and keeps the transaction open, so
    // row 4 is still pending afterwards.
    QCOMPARE(calls, (QStringList{"commit", "rollback"}));
    QVERIFY(F->defaultTransaction.isActive());
    QCOMPARE(F->seenByOthers(QStringLiteral("select n from log order by n")), (QStringList{"1", "3"}));
}

QTEST_GUILESS_MAIN(TestScriptExecutor)
#include "tst_script_executor.moc"
