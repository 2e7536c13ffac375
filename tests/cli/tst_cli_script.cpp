// tarnwick-cli script beside isql: each script runs with `isql-fb -i` into one new database
// and with the built tarnwick-cli into another; the two must end the same (`isql -x`, every
// table's rows and sequence values). What isql does by default is what the command follows:
// the connection's character set, the SNAPSHOT transaction.
#include "CliRun.h"
#include "FbTestEnv.h"
#include "IsqlJudge.h"

#include <QtTest>

class TestCliScript : public QObject
{
    Q_OBJECT

    FbTestEnv FEnv;
    int FRun = 0;

private slots:
    void sameDatabaseAsIsql_data();
    void sameDatabaseAsIsql();
    void employeeSample();

private:
    // Runs the script both ways into new databases of the given default character set.
    void judge(const QString& script, const QString& charset, const QStringList& cliOptions,
               const QStringList& isqlOptions, QString* notes);
};

void TestCliScript::judge(const QString& script, const QString& charset, const QStringList& cliOptions,
                          const QStringList& isqlOptions, QString* notes)
{
    const IsqlJudge::Case c =
        IsqlJudge::prepare(FEnv, ++FRun, QStringLiteral("cli"), script, charset, isqlOptions);
    QProcessEnvironment env;
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    const CliRun cli = runCli(QStringList{QStringLiteral("script"), c.ours, c.file} + cliOptions, env);
    QVERIFY2(!cli.crashed && cli.exitCode == 0, qPrintable(cli.err));
    *notes = cli.err;
    const QString difference = IsqlJudge::difference(c.theirs, c.ours);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestCliScript::sameDatabaseAsIsql_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("charset"); // the databases' default character set
    QTest::addColumn<QStringList>("cliOptions");
    QTest::addColumn<QStringList>("isqlOptions");
    QTest::addColumn<QString>("note"); // on standard error; empty for none

    // A literal takes the connection's character set; so does a computed column built on it.
    const QString computed = QStringLiteral(
        "create table t (a varchar(10), b varchar(10) character set win1252, f computed by (a || ', ' || b), "
        "g computed by ('lit'));\ninsert into t (a, b) values ('x', 'y');\ncommit;\n");
    QTest::newRow("no SET NAMES, no --charset: NONE, as isql")
        << computed << "NONE" << QStringList{} << QStringList{} << QString();
    QTest::newRow("--charset, as isql -ch")
        << computed << "NONE" << QStringList{"--charset", "UTF8"} << QStringList{"-ch", "UTF8"} << QString();
    QTest::newRow("the script's SET NAMES before --charset")
        << "set names win1252;\n" + computed << "NONE" << QStringList{"--charset", "UTF8"}
        << QStringList{"-ch", "WIN1252"} << QString();
    QTest::newRow("SNAPSHOT by default: an autonomous transaction's work stays unseen")
        << "create table t (i int, s varchar(10));\ncommit;\nselect count(*) from t;\nset term ^;\n"
           "execute block as begin\n  in autonomous transaction do insert into t values (100, "
           "'auto');\nend^\n"
           "set term ;^\ninsert into t select count(*), 'seen' from t;\n"
        << "UTF8" << QStringList{} << QStringList{} << QString();
    QTest::newRow("SHOW and SET TRANSACTION leave notes")
        << "create table t (i int);\ncommit;\ninsert into t values (1);\nshow table t;\n"
           "set transaction read committed;\ninsert into t values (2);\n"
        << "UTF8" << QStringList{} << QStringList{} << "show table t was skipped";
}

void TestCliScript::sameDatabaseAsIsql()
{
    QFETCH(QString, script);
    QFETCH(QString, charset);
    QFETCH(QStringList, cliOptions);
    QFETCH(QStringList, isqlOptions);
    QFETCH(QString, note);
    if (IsqlJudge::program().isEmpty())
        QFAIL("isql-fb is not installed; it judges the command");
    QString notes;
    try {
        judge(script, charset, cliOptions, isqlOptions, &notes);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    if (note.isEmpty())
        QVERIFY2(notes.isEmpty(), qPrintable(notes));
    else
        QVERIFY2(notes.contains(note) && notes.contains(QLatin1String("SET TRANSACTION rolled back")),
                 qPrintable(notes));
}

void TestCliScript::employeeSample()
{
    QString problem;
    const QString script = IsqlJudge::employeeScript(&problem);
    if (script.isEmpty())
        QFAIL(qPrintable(problem));
    QString notes;
    try {
        // The sample's own CREATE DATABASE gives no character set.
        judge(script, QStringLiteral("NONE"), {}, {}, &notes);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

QTEST_GUILESS_MAIN(TestCliScript)
#include "tst_cli_script.moc"
