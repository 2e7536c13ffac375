// The generators' edge cases on rows an embedded Firebird returns.
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTestEnv.h"
#include "FbTransaction.h"
#include "ScriptGenerator.h"

#include <QTest>

namespace {

// Used as the first entry of a conditions list, it makes the chooser in script() answer nullopt,
// as if the user cancelled. It travels through the same QStringList data column as real condition
// names.
const QString kCancel = QStringLiteral("<cancel>");

} // namespace

// All test functions share one connection, attached once in initTestCase; script() opens a new
// transaction for each query it runs.
class TestSqlgenScripts : public QObject
{
    Q_OBJECT

    FbTestEnv FEnv;
    // Attached in initTestCase to the database FEnv creates; every query in script() runs on it.
    fb::Connection FDb;

    // Runs the generator on the rows of sql; conditions nullopt = INSERT, kCancel = the
    // chooser cancelled.
    QStringList script(const QString& sql, const std::optional<QStringList>& conditions,
                       QStringList* offered = nullptr)
    {
        // The statement needs a started transaction, so the transaction is started before the
        // statement is prepared and opened.
        fb::Transaction tr(FDb);
        tr.start();
        fb::Statement st(FDb, tr);
        st.prepare(sql);
        st.open();
        // Wraps the opened statement so the generators pull its rows one by one from the cursor.
        StatementRows rows(st);
        ScriptLines lines;
        // A missing conditions list picks the INSERT generator; any list, even an empty one, picks
        // UPDATE.
        if (!conditions) {
            // The table name comes from the FROM clause of sql, so "select d.id from dept d"
            // writes into DEPT.
            lines = MontacomandoInsert(rows, scriptTableName(sql));
        } else {
            // The chooser gets the result's column names, records them in offered when the caller
            // asked for them, and answers with the condition columns to use.
            lines = MontaComandoUpdate(rows, scriptTableName(sql), [&](const QStringList& columns) {
                if (offered)
                    *offered = columns;
                // Answering nullopt cancels the chooser, and the "cancelled chooser" case expects
                // no lines at all.
                return conditions->value(0) == kCancel ? std::nullopt
                                                       : std::optional<QStringList>(*conditions);
            });
        }
        // Commit comes only after the generator has read every row, because the rows come from
        // this transaction's open cursor.
        tr.commit();
        // The generated statements, in row order.
        return lines.lines();
    }

private slots:
    // The tables cover the cases below: a row with a text blob, a date and a scaled numeric, a
    // NULL name, a column whose name contains FROM, and quoted mixed-case names that include the
    // reserved word DATE.
    void initTestCase()
    {
        try {
            FDb.attach(FEnv.createDatabase(), FbTestEnv::params());
            FbTestEnv::run(
                FDb,
                {QStringLiteral("create table customer (id integer not null primary key, name varchar(20), "
                                "balance numeric(15,2), born date, notes blob sub_type text)"),
                 QStringLiteral(
                     "insert into customer values (7, 'O''Hara', 12.5, '1970-03-02', 'likes tea')"),
                 QStringLiteral("create table dept (id integer, name varchar(10))"),
                 QStringLiteral("insert into dept values (1, null)"),
                 QStringLiteral("create table t (datefrom date)"),
                 QStringLiteral("insert into t values ('2001-02-03')"),
                 QStringLiteral("create table \"Mixed Tab\" (\"Id\" integer, \"DATE\" date, \"first name\" "
                                "varchar(10))"),
                 QStringLiteral("insert into \"Mixed Tab\" values (1, '2020-12-31', 'Ann')")});
        } catch (const std::exception& e) {
            // Turns a thrown exception into a test failure that carries its message.
            QFAIL(e.what());
        }
    }

    void cases_data()
    {
        QTest::addColumn<QString>("sql");
        // Ignored when insert is true; those rows pass the empty list none.
        QTest::addColumn<QStringList>("conditions"); // empty list with insert = true
        QTest::addColumn<bool>("insert");
        QTest::addColumn<QStringList>("expected");
        const QStringList none;
        // A query that returns no rows produces no lines at all.
        QTest::newRow("empty result")
            << "select id from customer where id < 0" << none << true << QStringList{};
        // The date '1970-03-02' comes out as month/day/year, '03/02/1970'. The numeric(15,2) value
        // 12.5 keeps both of its decimals as '12.50', and the blob text is written inline.
        QTest::newRow("customer row, blob written")
            << "select * from customer" << none << true
            << QStringList{"INSERT INTO CUSTOMER (ID,NAME,BALANCE,BORN,NOTES) VALUES "
                           "('7','O''Hara','12.50','03/02/1970','likes tea');"};
        // Chosen condition columns go into WHERE, and every other column goes into SET in select
        // order.
        QTest::newRow("customer update by id")
            << "select * from customer" << QStringList{"ID"} << false
            << QStringList{"update CUSTOMER set NAME = 'O''Hara', BALANCE = '12.50', BORN = '03/02/1970', "
                           "NOTES = 'likes tea' where ID = '7';"};
        QTest::newRow("timestamp 2 March 1970")
            << "select cast('1970-03-02 14:05:09' as timestamp) as ts from rdb$database" << none << true
            << QStringList{"INSERT INTO RDB$DATABASE (TS) VALUES ('03/02/1970 14:05:09');"};
        // The timestamp keeps four fractional digits, while the time 23:59:59.5 keeps only the
        // digits it needs.
        QTest::newRow("timestamp and time with fractions")
            << "select cast('1970-03-02 14:05:09.1234' as timestamp) as ts, cast('23:59:59.5' as time) as tm "
               "from rdb$database"
            << none << true
            << QStringList{
                   "INSERT INTO RDB$DATABASE (TS,TM) VALUES ('03/02/1970 14:05:09.1234','23:59:59.5');"};
        // Doubles use their shortest form, and numerics are padded to their scale: 1.5 at scale 6
        // becomes 1.500000.
        QTest::newRow("numbers exact")
            << "select cast(1234.567 as double precision) as d, cast(5 as bigint) as b, "
               "cast(1.5 as numeric(18,6)) as n6, cast(12.5 as numeric(15,2)) as n2, "
               "cast(1.234 as numeric(18,3)) as n3, cast(3 as smallint) as s from rdb$database"
            << none << true
            << QStringList{"INSERT INTO RDB$DATABASE (D,B,N6,N2,N3,S) VALUES "
                           "('1234.567','5','1.500000','12.50','1.234','3');"};
        QTest::newRow("null integer in insert")
            << "select id, name from dept" << none << true
            << QStringList{"INSERT INTO DEPT (ID,NAME) VALUES ('1',null);"};
        // A NULL condition value is written as IS NULL, not as = null.
        QTest::newRow("null integer in update set")
            << "select name, id from dept" << QStringList{"NAME"} << false
            << QStringList{"update DEPT set ID = '1' where NAME IS NULL;"};
        QTest::newRow("null in set list") << "select id, name from dept" << QStringList{"ID"} << false
                                          << QStringList{"update DEPT set NAME = null where ID = '1';"};
        // With no condition column, every column lands in SET and nothing follows WHERE.
        QTest::newRow("no condition column") << "select id, name from dept" << QStringList{} << false
                                             << QStringList{"update DEPT set ID = '1', NAME = null where ;"};
        // When every column is a condition, nothing is left to set, so no statement is produced.
        QTest::newRow("every column a condition")
            << "select id, name from dept" << QStringList{"ID", "NAME"} << false << QStringList{};
        QTest::newRow("cancelled chooser")
            << "select id, name from dept" << QStringList{kCancel} << false << QStringList{};
        // The alias d is dropped; only the table name after FROM is used.
        QTest::newRow("alias after the table") << "select d.id from dept d" << none << true
                                               << QStringList{"INSERT INTO DEPT (ID) VALUES ('1');"};
        // DATEFROM contains FROM and must not be taken for the keyword.
        QTest::newRow("FROM inside a column name")
            << "select datefrom from t" << none << true
            << QStringList{"INSERT INTO T (DATEFROM) VALUES ('02/03/2001');"};
        // The table name keeps its quotes as written, and the column names are quoted when they
        // are mixed case or reserved, such as DATE.
        QTest::newRow("quoted table and names")
            << "select * from \"Mixed Tab\"" << QStringList{"Id"} << false
            << QStringList{"update \"Mixed Tab\" set \"DATE\" = '12/31/2020', \"first name\" = 'Ann' where "
                           "\"Id\" = '1';"};
        // Octets and binary blobs become uppercase hex literals, and booleans are written
        // unquoted.
        QTest::newRow("binary and boolean")
            << "select cast(x'00FF41' as varchar(3) character set octets) as o, true as b, "
               "cast(x'DEAD' as blob sub_type binary) as bb from rdb$database"
            << none << true
            << QStringList{"INSERT INTO RDB$DATABASE (O,B,BB) VALUES (x'00FF41',TRUE,x'DEAD');"};
    }

    void cases()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, conditions);
        QFETCH(bool, insert);
        QFETCH(QStringList, expected);
        QStringList got;
        try {
            // insert decides the branch; the conditions column only counts for update rows.
            got = script(sql, insert ? std::nullopt : std::optional<QStringList>(conditions));
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QCOMPARE(got, expected);
    }

    // The chooser is offered every selected column in select order, including the one that is then
    // chosen.
    void chooserIsOfferedEveryColumnInOrder()
    {
        QStringList offered;
        script(QStringLiteral("select * from customer"), QStringList{QStringLiteral("ID")}, &offered);
        QCOMPARE(offered, (QStringList{"ID", "NAME", "BALANCE", "BORN", "NOTES"}));
    }
};

QTEST_GUILESS_MAIN(TestSqlgenScripts)
#include "tst_sqlgen_scripts.moc"
