// isql as the judge, one small script per way scripts went wrong: each runs with isql -i into
// one new database and through the executor (with isql's default transaction, as the command
// line runs it) into another; both must end the same, by `isql -x` and by every table's rows
// and sequence values.
#include "FbConnection.h"
#include "FbTestEnv.h"
#include "FbTransaction.h"
#include "IsqlJudge.h"
#include "ScriptExecutor.h"

#include <QTest>

// Each data row of sameDatabaseAsIsql is one script; employeeSample sends a larger script through
// the same judge.
class TestScriptIsqlCases : public QObject
{
    Q_OBJECT

    FbTestEnv FEnv;
    // Incremented before each prepare, so every call to judge gets a number of its own.
    int FRun = 0;

private slots:
    void sameDatabaseAsIsql_data();
    void sameDatabaseAsIsql();
    void employeeSample();

private:
    void judge(const QString& script, QStringList* notes);
};

void TestScriptIsqlCases::sameDatabaseAsIsql_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("notes"); // how many notes the executor gave

    // Every row starts from table t already committed, so each script adds only the behaviour its
    // row is about.
    const QString t = QStringLiteral("create table t (i int, s varchar(20));\ncommit;\n");
    // Both suspends are read, so the insert that follows the first suspend runs in both databases.
    QTest::newRow("EXECUTE BLOCK with RETURNS: every row read, so all its work done")
        << t + "set term ^;\nexecute block returns (n int) as begin\n  insert into t values (1, 'a');\n"
               "  n = 1; suspend;\n  insert into t values (2, 'b');\n  n = 2; suspend;\nend^\nset term ;^\n"
               "commit;"
        << 0;
    QTest::newRow("EXECUTE PROCEDURE with outputs and INSERT RETURNING inside a savepoint")
        << t + "set term ^;\ncreate procedure p (x int) returns (y int) as begin\n"
               "  insert into t values (:x, 'p'); y = x * 2;\nend^\nset term ;^\nexecute procedure p(5);\n"
               "savepoint s1;\ninsert into t (i, s) values ((select count(*) from t), 'r') returning i;\n"
               "release savepoint s1;\nupdate t set s = 'u' where i = 5 returning i, s;\n"
               "delete from t where s = 'r' returning i;\ncommit;"
        << 0;
    // Everything between SET PLANONLY and its OFF is only prepared, the delete and the commit
    // included, so the row 'kept' must remain beside 'after'.
    QTest::newRow("SET PLANONLY prepares, never runs")
        << t + "insert into t values (1, 'kept');\ncommit;\nset planonly;\ndelete from t;\n"
               "create table t2 (i int);\nupdate t set i = ? where s = ?;\ncommit;\ninsert into t values (2, "
               "'x');\n"
               "set planonly off;\nrollback;\ninsert into t values (3, 'after');\ncommit;"
        << 0;
    QTest::newRow("SET ROWCOUNT: a selectable procedure does the work of the rows read")
        << t + "set term ^;\ncreate procedure gen returns (n int) as begin\n  n = 0;\n  while (n < 5) do "
               "begin\n"
               "    insert into t values (:n, 'gen'); n = n + 1; suspend;\n  end\nend^\nset term ;^\n"
               "set rowcount 2;\nselect * from gen;\nset rowcount 0;\nselect count(*) from gen;\ncommit;"
        << 0;
    QTest::newRow("a closed query holds no table")
        << t + "insert into t values (1, 'a');\nselect * from t;\ncommit;\ndrop table t;\n"
               "create table t (j int);\nselect * from t;\nselect * from rdb$database;\ncommit;\ndrop table "
               "t;"
        << 0;
    QTest::newRow("SET TERM repeated while in use")
        << t + "set term ^;\nset term ^;\ninsert into t values (1, 'x');\nset term !!;\nset term !!\n"
               "insert into t values (2, 'y');\ncommit;"
        << 0;
    // Two notes are expected, as many as the script's SET TRANSACTION statements; each one comes
    // after an insert that is not yet committed.
    QTest::newRow("SET TRANSACTION: pending work rolled back, then the script's options")
        << t + "insert into t values (1, 'lost');\nset transaction read committed record_version no wait;\n"
               "insert into t values (2, 'rc');\ncommit;\n"
               "insert into t select mon$isolation_mode, 'iso' from mon$transactions where "
               "mon$transaction_id = current_transaction;\n"
               "set transaction snapshot table stability;\n"
               "insert into t select mon$isolation_mode, 'iso' from mon$transactions where "
               "mon$transaction_id = current_transaction;\ncommit;"
        << 2;
    // The count(*) fixes the snapshot first; the autonomous insert commits on its own, yet the
    // 'seen' row may count only what this snapshot sees.
    QTest::newRow("isql's SNAPSHOT default: an autonomous transaction's work stays unseen")
        << t + "select count(*) from t;\nset term ^;\nexecute block as begin\n"
               "  in autonomous transaction do insert into t values (100, 'auto');\nend^\nset term ;^\n"
               "insert into t select count(*), 'seen' from t;\ncommit;"
        << 0;
    QTest::newRow("a table made after the SNAPSHOT began is used in it, as isql prepares")
        << t + "insert into t values (1, 'a');\ncreate table u (x int);\ninsert into u values (5);\n"
               "select * from u;\nset term ^;\nexecute block as begin insert into u values (6); end^\n"
               "set term ;^\ninsert into t values (2, 'b');\ncommit;"
        << 0;
    // Three notes, one for each SHOW; the insert between them must still land in both databases.
    QTest::newRow("SHOW is skipped, the rest runs")
        << t + "show tables;\nshow table t;\ninsert into t values (1, 'x');\nshow version;\ncommit;" << 3;
}

void TestScriptIsqlCases::judge(const QString& script, QStringList* notes)
{
    // ++FRun keeps the databases of different rows apart; run.ours is the database the executor
    // writes, and run.theirs is compared with it below.
    const IsqlJudge::Case run = IsqlJudge::prepare(FEnv, ++FRun, QStringLiteral("ours"), script);
    {
        // isql's way: attached with NONE, SNAPSHOT and WAIT by default, committed at the end.
        fb::Connection c;
        c.attach(run.ours, FbTestEnv::params(QStringLiteral("NONE")));
        fb::Transaction work(c);
        // Adds every note the executor raises to the caller's list, so the row can count them;
        // everything else is done as DirectScriptSteps over work.
        struct Noting : DirectScriptSteps
        {
            Noting(fb::Transaction& work, QStringList* notes) : DirectScriptSteps(work), FNotes(notes) {}
            void note(const QString& text) override { FNotes->append(text); }
            QStringList* FNotes;
        } steps(work, notes);
        // The executor and steps both use work, so the script's commits and SET TRANSACTION act on
        // the same transaction that is checked and committed below.
        ScriptExecutor executor(c, work, steps);
        // These are the SNAPSHOT and WAIT defaults the comment above gives for isql; the
        // autonomous-transaction row relies on SNAPSHOT.
        executor.DefaultOptions.isolation = fb::TransactionOptions::Isolation::Snapshot;
        executor.DefaultOptions.wait = true;
        executor.setScript(script);
        try {
            executor.ExecuteScript();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        // A script that ends without COMMIT leaves work active, and it is committed here as isql
        // commits at the end.
        if (work.isActive())
            work.commit();
        // The connection is detached inside the block, so it is closed before difference reads the
        // two databases.
        c.detach();
    }
    // An empty string means the databases match; otherwise the string is the failure message.
    const QString difference = IsqlJudge::difference(run.theirs, run.ours);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestScriptIsqlCases::sameDatabaseAsIsql()
{
    QFETCH(QString, script);
    // A missing isql fails rather than skips, since without it nothing can be judged.
    if (IsqlJudge::program().isEmpty())
        QFAIL("isql-fb is not installed; it judges the executor");
    QStringList notes;
    try {
        judge(script, &notes);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    // Compares the number of notes collected with the row's expected count.
    QTEST(int(notes.size()), "notes");
}

void TestScriptIsqlCases::employeeSample()
{
    QString problem;
    // An empty script means it could not be obtained, and problem then holds the reason.
    const QString script = IsqlJudge::employeeScript(&problem);
    if (script.isEmpty())
        QFAIL(qPrintable(problem));
    QStringList notes;
    try {
        judge(script, &notes);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    // The whole sample must run without a single note.
    QCOMPARE(notes, QStringList{});
}

QTEST_GUILESS_MAIN(TestScriptIsqlCases)
#include "tst_script_isql_cases.moc"
