// Firebird 4 types through the 3.0 client library against the real Firebird 4 server: every value
// arrives as the server's exact text with the column's real type, goes back as a parameter, and
// 4.0 error codes read as their messages. Firebird 3 servers and embedded files take the same
// attach parameters.

#include "Fb4Fixture.h"
#include "FbConnection.h"
#include "FbError.h"
#include "FbStatement.h"
#include "FbTestEnv.h"
#include "FbTransaction.h"

#include <QtTest>
#include <memory>

namespace {

// Expected metadata for one fixture column. kind is the value kind the client reports, and
// typeName is what ColumnInfo::typeName() returns for it.
struct Column
{
    const char* name;
    fb::ValueKind kind;
    const char* typeName;
};

// Columns[c] describes row.texts.at(c) of the fixture. NUMERIC(38,4) and DECIMAL(30,2) arrive as
// Int128. BI and VB arrive as Octets and are named CHAR(4) and VARCHAR(8).
const Column Columns[] = {
    {"I128", fb::ValueKind::Int128, "INT128"},
    {"N38", fb::ValueKind::Int128, "NUMERIC(38,4)"},
    {"D30", fb::ValueKind::Int128, "DECIMAL(30,2)"},
    {"DF16", fb::ValueKind::DecFloat, "DECFLOAT(16)"},
    {"DF34", fb::ValueKind::DecFloat, "DECFLOAT(34)"},
    {"TTZ", fb::ValueKind::TimeTz, "TIME WITH TIME ZONE"},
    {"TSTZ", fb::ValueKind::TimestampTz, "TIMESTAMP WITH TIME ZONE"},
    {"BI", fb::ValueKind::Octets, "CHAR(4)"},
    {"VB", fb::ValueKind::Octets, "VARCHAR(8)"},
};

} // namespace

// All tests share one database and connection, set up in initTestCase. Each test skips when
// FConnection was never created.
class TestFb4Types : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void valuesArriveExactly_data();
    void valuesArriveExactly();
    void parametersGoBack_data();
    void parametersGoBack();
    void expressionsStayText();
    void returningWritesTimestampsAsSelect();
    void typesReadAgainAfterDdl();
    void laterErrorMessages_data();
    void laterErrorMessages();
    void firebird3TakesTheBinding_data();
    void firebird3TakesTheBinding();

private:
    fb::Connection& connection() { return *FConnection; }
    QString FDatabase;
    std::unique_ptr<fb::Connection> FConnection;
    // Used only for the embedded database in firebird3TakesTheBinding.
    FbTestEnv FEnv;
};

void TestFb4Types::initTestCase()
{
    FB_REQUIRE_SERVER4(server);
    try {
        FDatabase = FbTestEnv::createServerDatabase(server, QStringLiteral("types4"));
        FConnection = std::make_unique<fb::Connection>();
        FConnection->attach(FDatabase, server.params());
        FbTestEnv::run(*FConnection, Fb4Fixture::schema() + Fb4Fixture::inserts());
    } catch (const fb::Error& e) {
        // Only fb::Error is caught. QFAIL stops setup, and if the connection was never created the
        // later tests skip.
        QFAIL(qPrintable(QStringLiteral("Firebird 4 server not usable: ") + e.message()));
    }
}

void TestFb4Types::cleanupTestCase()
{
    if (FConnection && FConnection->isAttached())
        FConnection->dropDatabase();
}

// One data row for each fixture row and each of the nine columns. An empty text marks a NULL
// value.
void TestFb4Types::valuesArriveExactly_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    for (const Fb4Fixture::Row& row : Fb4Fixture::rows())
        for (int c = 0; c < int(std::size(Columns)); ++c)
            QTest::addRow("%d %s", row.id, Columns[c].name) << row.id << c << row.texts.at(c);
}

void TestFb4Types::valuesArriveExactly()
{
    fbGuarded([&] {
        QFETCH(int, id);
        QFETCH(int, column);
        QFETCH(QString, text);
        if (!FConnection)
            QSKIP("no Firebird 4 database (see initTestCase)");
        const Column& col = Columns[column];
        fb::Transaction tra(connection());
        tra.start();
        fb::Statement st(connection(), tra);
        st.prepare(QStringLiteral("select %1 from NEWT where ID = %2").arg(QLatin1String(col.name)).arg(id));
        // Kind and type name are checked from the prepared metadata, before any fetch. The kind is
        // checked again on the fetched value.
        QCOMPARE(st.columns().at(0).kind, col.kind);
        QCOMPARE(st.columns().at(0).typeName(), QLatin1String(col.typeName));
        st.open();
        QVERIFY(st.fetch());
        const fb::Value v = st.value(0);
        QCOMPARE(v.kind(), col.kind);
        QCOMPARE(v.isNull(), text.isEmpty());
        QCOMPARE(v.toString(), text);
    });
}

void TestFb4Types::parametersGoBack_data()
{
    valuesArriveExactly_data();
}

void TestFb4Types::parametersGoBack()
{
    fbGuarded([&] {
        // The value read goes back as a parameter and matches the stored one exactly.
        QFETCH(int, id);
        QFETCH(int, column);
        QFETCH(QString, text);
        if (!FConnection)
            QSKIP("no Firebird 4 database (see initTestCase)");
        // A NULL equals nothing under '=', so the count would be 0. These rows stop here.
        if (text.isEmpty())
            return;
        const QString name = QLatin1String(Columns[column].name);
        fb::Transaction tra(connection());
        tra.start();
        fb::Statement read(connection(), tra);
        read.prepare(QStringLiteral("select %1 from NEWT where ID = %2").arg(name).arg(id));
        read.open();
        QVERIFY(read.fetch());
        const fb::Value v = read.value(0);
        fb::Statement same(connection(), tra);
        // NaN equals nothing, not even itself: the texts are compared then.
        const bool nan = text.endsWith(QLatin1String("NaN"));
        // The first arg fills %1 with the column name, and the second fills %2 with the id.
        same.prepare(
            nan ? QStringLiteral("select count(*) from NEWT where ID = %2 and cast(%1 as varchar(60)) = ?")
                      .arg(name)
                      .arg(id)
                : QStringLiteral("select count(*) from NEWT where ID = %2 and %1 = ?").arg(name).arg(id));
        same.setParameter(0, v);
        same.open();
        QVERIFY(same.fetch());
        // Exactly one row, the original, must match the value sent back.
        QCOMPARE(same.value(0).toInt(), 1);
    });
}

void TestFb4Types::expressionsStayText()
{
    fbGuarded([&] {
        // Only the catalog knows the real type: an expression of a new type stays text.
        if (!FConnection)
            QSKIP("no Firebird 4 database (see initTestCase)");
        fb::Transaction tra(connection());
        tra.start();
        fb::Statement st(connection(), tra);
        // Row 5's I128 is 42, so the sum reads "43". Only the first column's kind is checked.
        st.prepare(QStringLiteral("select I128 + 1, cast(-2.5 as decfloat(16)) from NEWT where ID = 5"));
        QCOMPARE(st.columns().at(0).kind, fb::ValueKind::Text);
        st.open();
        QVERIFY(st.fetch());
        QCOMPARE(st.value(0).toString(), QStringLiteral("43"));
        QCOMPARE(st.value(1).toString(), QStringLiteral("-2.5"));
    });
}

void TestFb4Types::returningWritesTimestampsAsSelect()
{
    // RETURNING gets "03-FEB-2001 4:05:06.7000 zone" from the server; read like a SELECT's.
    fbGuarded([&] {
        if (!FConnection)
            QSKIP("no Firebird 4 database (see initTestCase)");
        fb::Transaction tra(connection());
        tra.start();
        fb::Statement st(connection(), tra);
        st.prepare(QStringLiteral("update NEWT set TSTZ = '0987-02-03 04:05:06.7 Europe/Lisbon' where ID = 6 "
                                  "returning TSTZ, TTZ"));
        // execute alone makes the RETURNING values readable through value(), with no fetch. Row
        // 6's TTZ is NULL.
        st.execute();
        QCOMPARE(st.value(0).kind(), fb::ValueKind::TimestampTz);
        QCOMPARE(st.value(0).toString(), QStringLiteral("0987-02-03 04:05:06.7000 Europe/Lisbon"));
        QVERIFY(st.value(1).isNull());
        // The rollback keeps row 6 as the fixture has it for the other tests.
        tra.rollback();
    });
}

void TestFb4Types::typesReadAgainAfterDdl()
{
    fbGuarded([&] {
        // A column's type learnt once is forgotten when DDL runs on the connection.
        if (!FConnection)
            QSKIP("no Firebird 4 database (see initTestCase)");
        FbTestEnv::run(connection(), {QStringLiteral("create table LATER (A varchar(20), B integer)")});
        // Prepares afresh on each call, so the second call shows whether the kind from the first
        // was kept.
        auto kindOfA = [this] {
            fb::Transaction tra(connection());
            tra.start();
            fb::Statement st(connection(), tra);
            st.prepare(QStringLiteral("select A from LATER"));
            return st.columns().at(0).kind;
        };
        QCOMPARE(kindOfA(), fb::ValueKind::Text);
        FbTestEnv::run(connection(), {QStringLiteral("alter table LATER drop A"),
                                      QStringLiteral("alter table LATER add A int128")});
        // After A is dropped and added again as int128, the reported kind must follow the new
        // type.
        QCOMPARE(kindOfA(), fb::ValueKind::Int128);
    });
}

void TestFb4Types::laterErrorMessages_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("message");

    // The entries before the last are setup, run first. The last must fail with the given GDS code
    // and message text.
    QTest::newRow("identity always")
        << QStringList{"create table GA (ID integer generated always as identity)",
                       "insert into GA (ID) values (1)"}
        << qint64(335545137)
        << "OVERRIDING clause should be used when an identity column defined as "
           "'GENERATED ALWAYS' is present in the INSERT's field list for table "
           "table/view GA";
    QTest::newRow("zone region") << QStringList{"insert into NEWT (ID, TTZ) values (100, '10:00 Mars/Base')"}
                                 << qint64(335545214) << "Invalid time zone region: Mars/Base";
    QTest::newRow("zone offset")
        << QStringList{"insert into NEWT (ID, TTZ) values (101, '10:00 +25:00')"} << qint64(335545213)
        << "Invalid time zone offset: +25:00 - must use format +/-hours:minutes and be "
           "between -14:00 and +14:00";
    QTest::newRow("decfloat text")
        << QStringList{"insert into NEWT (ID, DF16) values (102, 'abc')"} << qint64(335545141)
        << "Decimal float invalid operation.  An indeterminant error occurred during an "
           "operation.\n-conversion error from string \"abc\"";
    QTest::newRow("decfloat overflow")
        << QStringList{"insert into NEWT (ID, DF16) values (103, '1E999')"} << qint64(335545142)
        << "Decimal float overflow.  The exponent of a result is greater than the "
           "magnitude allowed.";
    QTest::newRow("decfloat by zero")
        << QStringList{"select DF16 / 0 from NEWT where ID = 5"} << qint64(335545139)
        << "Decimal float divide by zero.  The code attempted to divide a DECFLOAT "
           "value by zero.";
}

void TestFb4Types::laterErrorMessages()
{
    fbGuarded([&] {
        QFETCH(QStringList, statements);
        QFETCH(qint64, code);
        QFETCH(QString, message);
        if (!FConnection)
            QSKIP("no Firebird 4 database (see initTestCase)");
        // This removes the failing statement from the local copy only, so just the setup
        // statements run.
        const QString failing = statements.takeLast();
        FbTestEnv::run(connection(), statements);
        try {
            fb::Transaction tra(connection());
            tra.start();
            fb::Statement st(connection(), tra);
            st.prepare(failing);
            st.execute();
            // Some errors, such as the DECFLOAT division by zero, arise only when rows are
            // evaluated. The rows are therefore fetched and read.
            if (st.hasCursor())
                while (st.fetch())
                    st.value(0);
            QFAIL("the statement did not fail");
        } catch (const fb::Error& e) {
            QCOMPARE(e.gdsCode(), code);
            QCOMPARE(e.message(), message);
        }
    });
}

void TestFb4Types::firebird3TakesTheBinding_data()
{
    QTest::addColumn<bool>("server");
    // The embedded row uses a local file from FEnv with the default params. The server row needs a
    // Firebird 3 server.
    QTest::newRow("embedded") << false;
    QTest::newRow("server") << true;
}

void TestFb4Types::firebird3TakesTheBinding()
{
    fbGuarded([&] {
        // The binding goes on every attach; a 3.0 engine skips it, and on a 3.0 database no
        // catalog lookup follows a query (one prepare and one run for one SELECT).
        QFETCH(bool, server);
        QString name;
        QStringList params = FbTestEnv::params();
        if (server) {
            FB_REQUIRE_SERVER(fb3);
            name = FbTestEnv::createServerDatabase(fb3, QStringLiteral("bind3"));
            params = fb3.params();
        } else {
            name = FEnv.createDatabase(QStringLiteral("bind3.fdb"));
        }
        fb::Connection c;
        c.attach(name, params);
        QVERIFY(c.serverVersion().join(QLatin1Char('\n')).contains(QLatin1String("Firebird 3.0")));
        FbTestEnv::run(c,
                       {QStringLiteral("create table T3 (S varchar(10) character set none, N numeric(18,4))"),
                        QStringLiteral("insert into T3 values ('x', 1.5)")});
        const fb::Connection::Traffic before = c.traffic();
        // The counter is read before and after the query, so only that query's calls are counted.
        QCOMPARE(FbTestEnv::firstColumn(c, QStringLiteral("select S from T3")), QStringList{"x"});
        QCOMPARE(c.traffic().calls() - before.calls(), qint64(2));
        // A NUMERIC(18,4) still arrives as the server's text with all four decimals.
        QCOMPARE(FbTestEnv::firstColumn(c, QStringLiteral("select N from T3")), QStringList{"1.5000"});
        c.dropDatabase();
    });
}

QTEST_GUILESS_MAIN(TestFb4Types)
#include "tst_fb4_types.moc"
