// Scripts run back into the database must recreate the same rows. The server is the judge:
// it copies the original rows itself and compares them column by column with the rows the
// script made, so none of our own text forms takes part in the comparison.
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTestEnv.h"
#include "FbTransaction.h"
#include "ScriptGenerator.h"

#include <QTest>

namespace {

// Every Firebird 3 column type; "MixedCase", "DATE" and "first name" need quotes.
const QStringList kColumns{"ID",       "SI",
                           "I",        "BI",
                           "N42",      "N92",
                           "N152",     "N183",
                           "N186",     "N180",
                           "D184",     "N188",
                           "F",        "DP",
                           "DT",       "TM",
                           "TS",       "C",
                           "VC",       "VW",
                           "OC",       "OV",
                           "B",        "TB",
                           "BB",       "\"MixedCase\"",
                           "\"DATE\"", "\"first name\""};

// SRC and KEEP are created from this one text through %1, and its column order matches kColumns.
// The positional copy from SRC into KEEP relies on that.
const char* const kCreate =
    "create table %1 (id integer not null primary key, si smallint, i integer, bi bigint, "
    "n42 numeric(4,2), n92 numeric(9,2), n152 numeric(15,2), n183 numeric(18,3), n186 numeric(18,6), "
    "n180 numeric(18,0), d184 decimal(18,4), n188 numeric(18,8), f float, dp double precision, "
    "dt date, tm time, ts timestamp, c char(10), vc varchar(200), "
    "vw varchar(8191), oc char(4) character set octets, "
    "ov varchar(20) character set octets, b boolean, tb blob sub_type text, bb blob sub_type binary, "
    "\"MixedCase\" varchar(20), \"DATE\" date, \"first name\" varchar(10))";

QString longText()
{
    QString text;
    // Each line carries its number, so no two lines are alike. The lines mix apostrophes, double
    // quotes, newlines and non-ASCII characters.
    for (int i = 0; i < 9000; ++i)
        text += QStringLiteral("l'ação %1 € \"q\"\n").arg(i); // about 100,000 UTF-8 bytes
    return text;
}

QByteArray longBytes()
{
    QByteArray bytes;
    // Since 7 is odd, every 256 bytes run through all 256 values. For example, i = 0 gives 0, i =
    // 1 gives 7, and i = 37 gives 259 mod 256, which is 3.
    for (int i = 0; i < 40000; ++i)
        bytes += char(i * 7 % 256);
    return bytes;
}

} // namespace

// Rows are made in SRC, and the server copies them into KEEP. Each test then damages SRC, runs a
// generated script and asks the server whether SRC matches KEEP again.
class TestSqlgenRoundTrip : public QObject
{
    Q_OBJECT

    FbTestEnv FEnv;
    fb::Connection FDb;

    // Each statement runs in its own committed transaction, so later statements see its effect.
    // The changed-row count is returned.
    qint64 exec(const QString& sql, const QList<fb::Value>& parameters = {})
    {
        fb::Transaction tr(FDb);
        tr.start();
        fb::Statement st(FDb, tr);
        st.prepare(sql);
        for (int p = 0; p < parameters.size(); ++p)
            st.setParameter(p, parameters.at(p));
        const qint64 changed = st.execute();
        st.close();
        tr.commit();
        return changed;
    }

    qint64 scalar(const QString& sql)
    {
        fb::Transaction tr(FDb);
        tr.start();
        fb::Statement st(FDb, tr);
        st.prepare(sql);
        st.open();
        // A query that returns no row throws, which the test's catch turns into a failure.
        if (!st.fetch())
            throw std::runtime_error("no row");
        const qint64 n = st.value(0).toInt64();
        st.close();
        tr.commit();
        return n;
    }

    ScriptLines generate(const QString& sql, const std::optional<QStringList>& conditions)
    {
        fb::Transaction tr(FDb);
        tr.start();
        fb::Statement st(FDb, tr);
        st.prepare(sql);
        st.open();
        StatementRows rows(st);
        // A condition list makes UPDATE lines, and the chooser callback returns it whatever it is
        // offered. Otherwise INSERT lines are made, and the table name is taken from the select
        // text.
        ScriptLines lines = conditions ? MontaComandoUpdate(rows, scriptTableName(sql),
                                                            [&](const QStringList&) { return conditions; })
                                       : MontacomandoInsert(rows, scriptTableName(sql));
        st.close();
        tr.commit();
        return lines;
    }

    // Rows of SRC and KEEP that differ in any column, or exist on one side only.
    qint64 differences()
    {
        // IS DISTINCT FROM treats two nulls as equal, so columns that are null on both sides do
        // not count. Quoted names in kColumns go through unchanged, as s."MixedCase".
        QString distinct;
        for (const QString& c : kColumns)
            distinct += QStringLiteral(" or s.%1 is distinct from k.%1").arg(c);
        // The full join also counts a row that exists on one side only. With SRC empty and three
        // rows in KEEP, the result is 3.
        return scalar(QStringLiteral("select count(*) from src s full join keep k on s.id = k.id "
                                     "where s.id is null or k.id is null") +
                      distinct);
    }

    // Runs each line as one statement; each must change exactly one row.
    void runScript(const ScriptLines& script)
    {
        const QStringList lines = script.lines();
        for (const QString& line : lines) {
            // A failed check returns from this helper, so the remaining lines are skipped and the
            // test is marked failed. The message shows at most 300 characters of the line.
            QVERIFY2(exec(line) == 1, qPrintable(line.left(300)));
        }
    }

    // Every column but the given ones set to values no original row holds.
    void scramble(const QStringList& keep)
    {
        const QStringList assignments{"si = 1",
                                      "i = 1",
                                      "bi = 1",
                                      "n42 = 1",
                                      "n92 = 1",
                                      "n152 = 1",
                                      "n183 = 1",
                                      "n186 = 1",
                                      "n180 = 1",
                                      "d184 = 1",
                                      "n188 = 1",
                                      "f = 1",
                                      "dp = 1",
                                      "dt = '2000-01-01'",
                                      "tm = '01:01:01'",
                                      "ts = '2000-01-01 01:01:01'",
                                      "c = 'zz'",
                                      "vc = 'zz'",
                                      "vw = 'zz'",
                                      "oc = x'01010101'",
                                      "ov = x'01'",
                                      "b = false",
                                      "tb = 'zz'",
                                      "bb = x'01'",
                                      "\"MixedCase\" = 'zz'",
                                      "\"DATE\" = '2000-01-01'",
                                      "\"first name\" = 'zz'"};
        QStringList set;
        for (const QString& a : assignments) {
            // The column name is the text before the first space, so a quoted name must be given
            // with its quotes. The comparison ignores case.
            if (!keep.contains(a.section(QLatin1Char(' '), 0, 0), Qt::CaseInsensitive))
                set << a;
        }
        // All three rows must be changed.
        QCOMPARE(exec(QStringLiteral("update src set ") + set.join(QStringLiteral(", "))), 3);
    }

private slots:
    void initTestCase()
    {
        try {
            FDb.attach(FEnv.createDatabase(), FbTestEnv::params());
            // Both tables get the same layout, so the server's positional copy lines up column by
            // column.
            FbTestEnv::run(FDb, {QString::fromLatin1(kCreate).arg(QStringLiteral("src")),
                                 QString::fromLatin1(kCreate).arg(QStringLiteral("keep"))});
            // Row 1 takes the low ends and wide values: the smallest SMALLINT, INTEGER and BIGINT,
            // a leap-day date, a doubled quote and an apostrophe inside the text.
            exec(QStringLiteral(
                "insert into src values (1, -32768, -2147483648, -9223372036854775807 - 1, -99.99, "
                "-9999999.99, "
                "1234567890123.45, 123456789012345.678, 123456789012.123456, 999999999999999999, "
                "12345678901234.5678, 1234567890.12345678, 1234.567, 1234.567, '0001-01-01', "
                "'00:00:00.0001', "
                "'1970-03-02 14:05:09.1234', 'O''Hara', 'Ação \"x\" ''q'' €', null, x'00FF0A27', x'', true, "
                "null, null, "
                "'Mixed', '2020-02-29', 'Ann')"));
            // The long blob values are bound as parameters, not written into the statement text.
            exec(QStringLiteral("update src set tb = ?, bb = ? where id = 1"),
                 {fb::Value::fromTextBlob(longText()), fb::Value::fromBinaryBlob(longBytes())});
            // A VARCHAR as long as a UTF8 connection reads: written in pieces.
            exec(
                QStringLiteral("update src set vw = ? where id = 1"),
                {fb::Value::fromText(QStringLiteral("abcdefgh'\u00e9").repeated(819) + QStringLiteral("x"))});
            // Row 2 takes the high ends, negative fractions and empty text and binary values. Row
            // 3 leaves every column except ID null.
            exec(QStringLiteral("insert into src values (2, 32767, 2147483647, 9223372036854775807, 99.99, "
                                "9999999.99, -0.01, "
                                "1.234, -0.000001, -1, 0.0001, 0.00000001, 3.4028234e38, "
                                "1.7976931348623157e308, '9999-12-31', "
                                "'23:59:59.9999', '9999-12-31 23:59:59.9999', '', '', 'ü', x'00000000', "
                                "x'FF', false, '', x'', "
                                "'mixed', null, '')"));
            // F and DP are bound as binary values, so they are stored exactly as given.
            exec(QStringLiteral("update src set f = ?, dp = ? where id = 2"),
                 {fb::Value::fromFloat(-1.17549435e-38f), fb::Value::fromDouble(1e-300)});
            exec(QStringLiteral("insert into src (id) values (3)"));
            // The server itself copies SRC into KEEP, and that copy is the reference for every
            // comparison.
            exec(QStringLiteral("insert into keep select * from src"));
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    void insertScriptRecreatesTheRows()
    {
        try {
            QCOMPARE(differences(), 0); // the server's own copy
            const ScriptLines script =
                generate(QStringLiteral("select * from src order by id"), std::nullopt);
            QCOMPARE(script.count(), 3);
            exec(QStringLiteral("delete from src"));
            // After the delete, each of the three KEEP rows is unmatched, so there are three
            // differences.
            QCOMPARE(differences(), 3);
            runScript(script);
            QCOMPARE(scalar(QStringLiteral("select count(*) from src")), 3);
            QCOMPARE(differences(), 0);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    void updateScriptRestoresTheRows_data()
    {
        QTest::addColumn<QStringList>("conditions");
        QTest::newRow("key") << QStringList{"ID"};
        // Nullable columns of several kinds; the third row has NULL in all of them.
        QTest::newRow("nullable columns") << QStringList{"MixedCase", "F", "TS", "N183", "BI", "OC", "DP"};
        // These conditions put long text, binary blobs, a time and a date in the WHERE clause.
        QTest::newRow("long text and binary") << QStringList{"VW", "TB", "BB", "TM", "DT"};
    }

    void updateScriptRestoresTheRows()
    {
        QFETCH(QStringList, conditions);
        try {
            QCOMPARE(differences(), 0);
            // No ORDER BY is needed, since each UPDATE line finds its row by its conditions, not
            // by its position.
            const ScriptLines script = generate(QStringLiteral("select * from src"), conditions);
            QCOMPARE(script.count(), 3);
            QStringList kept = conditions;
            // The condition columns and the key are kept intact, so the scrambled rows can still
            // be found by the script's conditions.
            kept << QStringLiteral("id");
            // MixedCase is quoted so that it matches the first word of its assignment in scramble.
            kept.replaceInStrings(QStringLiteral("MixedCase"), QStringLiteral("\"MixedCase\""));
            scramble(kept);
            QCOMPARE(differences(), 3);
            runScript(script);
            QCOMPARE(differences(), 0);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }
};

QTEST_GUILESS_MAIN(TestSqlgenRoundTrip)
#include "tst_sqlgen_roundtrip.moc"
