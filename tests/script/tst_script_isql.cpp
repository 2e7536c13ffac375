// isql as the judge: one script of every statement kind run through the executor into one
// new database and through isql -i into another; the extracted DDL and the rows must match.
#include "IsqlJudge.h"
#include "ScriptFixture.h"

#include <QTest>

class TestScriptIsql : public QObject
{
    Q_OBJECT

private slots:
    void isqlJudgesTheResult();
};

void TestScriptIsql::isqlJudgesTheResult()
{
    // When isql is missing, the test fails rather than being skipped.
    if (IsqlJudge::program().isEmpty())
        QFAIL("isql-fb is not installed; it judges the executor");
    // The script has terminators inside literals, comments and PSQL bodies. It also has work
    // rolled back after committed data, and a package, so both runs must agree on each kind of
    // statement and on where the work ends up.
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
    // isql's run into one new database, ours into another made the same way.
    Fixture F;
    QString theirs;
    try {
        const IsqlJudge::Case run =
            IsqlJudge::prepare(F.env, 1, QStringLiteral("script"), script, QStringLiteral("UTF8"),
                               {QStringLiteral("-ch"), QStringLiteral("UTF8")});
        // theirs is the database that isql filled. ours is opened next through the fixture's two
        // connections for the executor's run.
        theirs = run.theirs;
        F.open(run.ours);
    } catch (const std::exception& e) {
        QFAIL(qPrintable(QStringLiteral("isql or embedded Firebird is not usable: ") +
                         QString::fromUtf8(e.what())));
    }
    // The script ends with COMMIT, so the executor must leave the default transaction closed.
    F.run(script);
    QVERIFY(!F.defaultTransaction.isActive());

    {
        fb::Connection judge;
        judge.attach(theirs, FbTestEnv::params());
        // Each query folds a row into one '|'-joined string, so comparing the first column
        // compares whole rows. coalesce keeps a null note from nulling the whole string.
        // gen_id(..., 0) reads each sequence without advancing it.
        for (const QString& select :
             {QStringLiteral(
                  "select id || '|' || name || '|' || balance || '|' || coalesce(note, '-') || '|' || "
                  "city from customer order by id"),
              QStringLiteral("select id || '|' || customer_id || '|' || amount || '|' || status from orders "
                             "order by id"),
              QStringLiteral(
                  "select gen_id(seq_customer, 0) || '|' || gen_id(gen_old, 0) from rdb$database")}) {
            const QStringList rows = F.seenByOthers(select);
            // Requiring rows stops two empty results from passing as a match.
            QVERIFY(!rows.isEmpty());
            QCOMPARE(rows, FbTestEnv::firstColumn(judge, select));
        }
    }
    // Embedded Firebird keeps a database to the process that has it open.
    F.user.detach();
    F.other.detach();
    // Both connections are detached first, so extraction can open the database.
    const QStringList ourDdl = IsqlJudge::extract(F.database);
    const QString ourText = ourDdl.join(QLatin1Char('\n'));
    // Checks that the package body, the last PSQL object, was created, and prints our DDL if it
    // was not.
    QVERIFY2(ourText.contains(QStringLiteral("CREATE PACKAGE BODY PKG")), qPrintable(ourText));
    // The extracted DDL is compared line by line.
    QCOMPARE(ourDdl, IsqlJudge::extract(theirs));
}

QTEST_GUILESS_MAIN(TestScriptIsql)
#include "tst_script_isql.moc"
