// Running isql scripts against embedded Firebird: where each statement's work lands
// (committed at once, pending in the default transaction), failures with their lines, the
// stop between statements, and isql itself as the judge of the result.
#include "FbConnection.h"
#include "FbError.h"
#include "FbStatement.h"
#include "FbTestEnv.h"
#include "FbTransaction.h"
#include "ScriptExecutor.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <memory>

namespace {

// The user's connection with its default transaction and the executor, and a second
// connection that sees only what was committed.
struct Fixture
{
    FbTestEnv env;
    QString database;
    fb::Connection user;
    fb::Transaction defaultTransaction{user};
    std::unique_ptr<ScriptExecutor> executor;
    fb::Connection other;

    void setUp(const QString& fileName = QStringLiteral("script.fdb"))
    {
        database = env.createDatabase(fileName);
        user.attach(database, FbTestEnv::params());
        other.attach(database, FbTestEnv::params());
        executor = std::make_unique<ScriptExecutor>(user, defaultTransaction);
    }

    void run(const QString& script)
    {
        executor->setScript(script);
        executor->ExecuteScript();
    }

    // First column as the default transaction sees it (its pending work included).
    QStringList seenHere(const QString& select)
    {
        const bool started = !defaultTransaction.isActive();
        if (started)
            defaultTransaction.start();
        QStringList values;
        {
            fb::Statement s(user, defaultTransaction);
            s.prepare(select);
            s.open();
            while (s.fetch())
                values.append(s.value(0).toString());
        }
        if (started)
            defaultTransaction.commit();
        return values;
    }

    QStringList seenByOthers(const QString& select) { return FbTestEnv::firstColumn(other, select); }
};

const QString kLogTables = QStringLiteral("select trim(rdb$relation_name) from rdb$relations where "
                                          "rdb$relation_name starting with 'LOG' order by 1");

QString isql()
{
    return QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
}

// isql -x of a database without the lines that name its file.
QString extracted(const QString& database)
{
    QProcess p;
    p.start(isql(), {QStringLiteral("-x"), database, QStringLiteral("-user"), QStringLiteral("SYSDBA")});
    p.waitForFinished(60000);
    if (p.exitCode() != 0)
        return QString::fromUtf8(p.readAllStandardError());
    QStringList lines;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.contains(database))
            lines.append(line);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestScriptExecutor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { F.reset(); }

    void dialect_data();
    void dialect();
    void nothingRunsWhenTheScriptIsRefused_data();
    void nothingRunsWhenTheScriptIsRefused();
    void firstFailureEndsTheRun_data();
    void firstFailureEndsTheRun();
    void progressAndStop();
    void commitAndRollbackGoThroughTheHooks();
    void isqlJudgesTheResult();

private:
    std::unique_ptr<Fixture> F;
};

void TestScriptExecutor::init()
{
    F = std::make_unique<Fixture>();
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

    QTest::newRow("terminators inside literals, identifiers and comments")
        << "create table \"LOG;X\" (s varchar(20));\n"
           "insert into \"LOG;X\" values ('a;b'); -- c;d\n"
           "insert /* ; */ into \"LOG;X\" values ('x''y;');\n"
           "insert into \"LOG;X\" values (q'{ção;}');"
        << "select s from \"LOG;X\" order by s" << QStringList{} << QStringList{"a;b", "x'y;", "ção;"}
        << true;
    QTest::newRow("SET TERM with a trigger and a procedure")
        << "create table log (n int, s varchar(30));\ncreate sequence g;\nset term ^ ;\n"
           "create trigger log_bi for log before insert as\nbegin\n"
           "  if (new.n is null) then new.n = next value for g;\nend^\n"
           "create procedure add_log (s varchar(30)) as\nbegin\n  insert into log (s) values (:s);\n"
           "  insert into log (s) values (:s || ';2');\nend^\nset term ; ^\n"
           "execute procedure add_log('p');\ncommit;"
        << "select n || ':' || s from log order by n" << QStringList{"1:p", "2:p;2"}
        << QStringList{"1:p", "2:p;2"} << false;
    QTest::newRow("PSQL bodies without SET TERM")
        << "create table log (n int);\n"
           "create procedure fill (k int) as\ndeclare variable i int = 0;\nbegin\n"
           "  while (i < k) do begin insert into log values (:i); i = i + 1; end\nend;\n"
           "execute block as begin execute procedure fill(2); end;"
        << "select n from log order by n" << QStringList{} << QStringList{"0", "1"} << true;
    QTest::newRow("COMMIT and ROLLBACK mid-script")
        << "create table log (n int);\ninsert into log values (1);\ncommit work;\ninsert into log values "
           "(2);\n"
           "rollback;\ninsert into log values (3);"
        << "select n from log order by n" << QStringList{"1"} << QStringList{"1", "3"} << true;
    QTest::newRow("data definitions commit at once, nothing else starts")
        << "create table log (n int);\ncreate table log2 (n int);" << kLogTables << QStringList{"LOG", "LOG2"}
        << QStringList{"LOG", "LOG2"} << false;
    QTest::newRow("AUTODDL OFF leaves definitions to the script's COMMIT")
        << "set autoddl off;\ncreate table log (n int);\ncreate table log2 (n int);\ncommit;\n"
           "create table log3 (n int);"
        << kLogTables << QStringList{"LOG", "LOG2"} << QStringList{"LOG", "LOG2", "LOG3"} << true;
    QTest::newRow("a query and a procedure with outputs run")
        << "create table log (n int);\nset term ^;\ncreate procedure one returns (n int) as begin\n"
           "  insert into log values (1); n = 1;\nend^\nset term ;^\nexecute procedure one;\n"
           "select n from log;\nselect n from rdb$database, log;"
        << "select n from log" << QStringList{} << QStringList{"1"} << true;
    QTest::newRow("isql settings accepted, SET statements sent")
        << "set list on;\nset names UTF8;\nset sql dialect 3;\nset bail on;\nset echo on;\n"
           "create sequence g;\nset generator g to 41;\ncreate table log (n int);\n"
           "insert into log values (next value for g);\noutput;"
        << "select n from log" << QStringList{} << QStringList{"42"} << true;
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
    QTest::newRow("SET TRANSACTION") << "set transaction snapshot;" << 3;
    QTest::newRow("SHOW") << "show table log;" << 3;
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
    QList<QPair<int, int>> calls;
    ScriptHooks hooks;
    hooks.progress = [&calls](int number, int count) {
        calls.append({number, count});
        return number < 4;
    };
    F->executor->setHooks(hooks);
    try {
        F->run(QStringLiteral("set list on;\ncreate table log (n int);\ninsert into log values (1);\n"
                              "insert into log values (2);\n\ninsert into log values (3);\ncommit;"));
        QFAIL("the script was not stopped");
    } catch (const ScriptError& e) {
        QCOMPARE(e.line(), 6);
        QVERIFY2(e.message().contains(QStringLiteral("stopped before statement 4 of 5, at line 6")),
                 qPrintable(e.message()));
    }
    QCOMPARE(calls, (QList<QPair<int, int>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}}));
    QCOMPARE(F->seenHere(QStringLiteral("select n from log order by n")), (QStringList{"1", "2"}));
    QCOMPARE(F->seenByOthers(QStringLiteral("select n from log")), QStringList{});
}

void TestScriptExecutor::commitAndRollbackGoThroughTheHooks()
{
    QStringList calls;
    ScriptHooks hooks;
    hooks.commit = [&] {
        calls.append(QStringLiteral("commit"));
        F->defaultTransaction.commit();
    };
    hooks.rollback = [&] {
        calls.append(QStringLiteral("rollback"));
        F->defaultTransaction.rollback();
    };
    F->executor->setHooks(hooks);
    F->run(QStringLiteral("create table log (n int);\ninsert into log values (1);\ncommit;\n"
                          "insert into log values (2);\nrollback work;\ninsert into log values (3);\n"
                          "commit retaining;\ninsert into log values (4);"));
    QCOMPARE(calls, (QStringList{"commit", "rollback"}));
    QVERIFY(F->defaultTransaction.isActive());
    QCOMPARE(F->seenByOthers(QStringLiteral("select n from log order by n")), (QStringList{"1", "3"}));
}

void TestScriptExecutor::isqlJudgesTheResult()
{
    if (isql().isEmpty())
        QFAIL("isql-fb is not installed; it judges the executor");
    const QString script = QStringLiteral(R"(set sql dialect 3;
create domain d_name as varchar(40) character set utf8 not null check (value <> '');
create domain d_money as numeric(15,2) default 0;
create sequence seq_customer;
create generator gen_old;
set generator gen_old to 100;
create exception e_bad 'Bad; value';
create table customer (id integer not null primary key, name d_name, balance d_money,
  note blob sub_type text, constraint uq_customer_name unique (name));
create table orders (id integer not null, customer_id integer not null references customer (id)
  on delete cascade, amount numeric(18,4), status char(1) default 'N' check (status in ('N', 'P')),
  constraint pk_orders primary key (id));
create index ix_orders_amount on orders (amount);
create descending index ix_orders_desc on orders (customer_id);
create view v_big_orders (id, amount) as select id, amount from orders where amount > 100;
comment on table customer is 'People; who buy';
comment on column customer.name is 'Shown -- name';
create role auditor;
grant select on customer to auditor;
create table tmp (x int);
drop table tmp;
set term ^ ;
create trigger customer_bi for customer active before insert position 0 as
begin
  if (new.id is null) then new.id = next value for seq_customer;
end^
create procedure add_order (cust integer, amt numeric(18,4)) returns (new_id integer) as
  declare variable n integer;
begin
  select coalesce(max(id), 0) + 1 from orders into :n;
  insert into orders (id, customer_id, amount) values (:n, :cust, :amt);
  new_id = n; /* ; */
end^
create function twice (x integer) returns integer as
begin
  return x * 2;
end^
create package pkg as
begin
  function half (x integer) returns integer;
end^
create package body pkg as
begin
  function half (x integer) returns integer as
  begin
    return x / 2;
  end
end^
set term ; ^
alter table customer add city varchar(30) default 'Lisboa';
set statistics index ix_orders_amount;
commit;
insert into customer (name, balance, note) values ('Ana; Maria', 10.50, 'first -- not a comment');
insert into customer (name, balance) values ('O''Brien /* x */', 20);
insert into customer (id, name) values (10, 'Zé');
execute procedure add_order(1, 150.25);
execute procedure add_order(2, 99.99);
update customer set city = 'Porto' where id = 2;
delete from customer where id = 10;
commit;
set term ^ ;
execute block as
  declare variable i integer = 0;
begin
  while (i < 3) do
  begin
    insert into orders (id, customer_id, amount) values (100 + :i, 1, twice(:i) * 10);
    i = i + 1;
  end
end^
set term ; ^
insert into orders (id, customer_id, amount) values (999, 2, 1);
rollback;
insert into orders (id, customer_id, amount) values (200, 2, pkg.half(5));
commit;
)");
    // Ours.
    F->run(script);
    QVERIFY(!F->defaultTransaction.isActive());

    // isql's, into a database made the same way.
    const QString theirs = F->env.createDatabase(QStringLiteral("isql.fdb"));
    const QString file = F->env.path(QStringLiteral("judge.sql"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(script.toUtf8());
    out.close();
    QProcess p;
    p.start(isql(),
            {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
             QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-i"), file, theirs});
    QVERIFY(p.waitForFinished(120000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());

    {
        fb::Connection judge;
        judge.attach(theirs, FbTestEnv::params());
        for (const QString& select :
             {QStringLiteral(
                  "select id || '|' || name || '|' || balance || '|' || coalesce(note, '-') || '|' || "
                  "city from customer order by id"),
              QStringLiteral("select id || '|' || customer_id || '|' || amount || '|' || status from orders "
                             "order by id"),
              QStringLiteral(
                  "select gen_id(seq_customer, 0) || '|' || gen_id(gen_old, 0) from rdb$database")}) {
            const QStringList rows = F->seenByOthers(select);
            QVERIFY(!rows.isEmpty());
            QCOMPARE(rows, FbTestEnv::firstColumn(judge, select));
        }
    }
    // Embedded Firebird keeps a database to the process that has it open.
    F->user.detach();
    F->other.detach();
    const QString ourDdl = extracted(F->database);
    QVERIFY2(ourDdl.contains(QStringLiteral("CREATE PACKAGE BODY PKG")), qPrintable(ourDdl));
    QCOMPARE(ourDdl, extracted(theirs));
}

QTEST_GUILESS_MAIN(TestScriptExecutor)
#include "tst_script_executor.moc"
