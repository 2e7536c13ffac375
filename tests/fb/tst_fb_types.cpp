// Every Firebird 3 column type written (as a literal and as a parameter) and read back.

#include "FbConnection.h"
#include "FbError.h"
#include "FbStatement.h"
#include "FbTestEnv.h"
#include "FbTransaction.h"

#include <QtTest>
#include <limits>

// Checks that each column type of one table survives a write and a read through the fb connection,
// statement and transaction classes, and tests the Value accessors and numeric parsing.
// initTestCase attaches to a fresh database and creates ALLTYPES, and every later test shares that
// connection. readBack writes a literal, a bound parameter and two NULLs, then reads the column in
// its own transaction. Its rows must come back equal, with the column's kind and display text. The
// metatype registration lets data rows carry Value.
Q_DECLARE_METATYPE(fb::Value)

using fb::Value;
using fb::ValueKind;

namespace {

// Builds a byte array from ints, keeping only the low 8 bits of each value; bytes({0x00, 0xFF}) is
// two bytes, 0 and 255.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int v : values)
        result.append(char(v));
    return result;
}

// Counts days from 1858-11-17, which the "date epoch" row stores as day 0. For example, 1858-11-18
// gives 1 and earlier dates give negative counts.
qint32 iscDays(QDate date)
{
    return qint32(date.toJulianDay() - QDate(1858, 11, 17).toJulianDay());
}

} // namespace

class TestFbTypes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void readBack_data();
    void readBack();
    void typedAccessors();
    void blobLargerThanOneSegment();
    void parseNumeric_data();
    void parseNumeric();

private:
    // Returns one column of every ALLTYPES row in ID order, so index 0 holds ID 1. NULLs appear as
    // null Values rather than being skipped.
    QList<Value> readColumn(const QString& column);

    FbTestEnv FEnv;
    // Attached once in initTestCase and shared by all tests, so each test must leave no open
    // transaction on it.
    fb::Connection FConnection;
};

void TestFbTypes::initTestCase()
{
    QVERIFY(FEnv.isValid());
    // Each run starts on a freshly created database, so the CREATE TABLE below cannot meet an
    // existing ALLTYPES.
    FConnection.attach(FEnv.createDatabase(), FbTestEnv::params());
    FbTestEnv::run(FConnection,
                   {QStringLiteral("CREATE TABLE ALLTYPES (ID INTEGER NOT NULL PRIMARY KEY,"
                                   " SI SMALLINT, I INTEGER, BI BIGINT,"
                                   " N18 NUMERIC(18,4), D92 DECIMAL(9,2), N41 NUMERIC(4,1),"
                                   " FL FLOAT, DP DOUBLE PRECISION,"
                                   " DT DATE, TM TIME, TS TIMESTAMP,"
                                   " CH CHAR(5), VC VARCHAR(20), OC CHAR(4) CHARACTER SET OCTETS,"
                                   " BT BLOB SUB_TYPE TEXT, BB BLOB SUB_TYPE BINARY, BO BOOLEAN)")});
}

void TestFbTypes::cleanupTestCase()
{
    FConnection.detach();
}

QList<Value> TestFbTypes::readColumn(const QString& column)
{
    fb::Transaction transaction(FConnection);
    transaction.start();
    fb::Statement select(FConnection, transaction);
    select.prepare(QStringLiteral("SELECT %1 FROM ALLTYPES ORDER BY ID").arg(column));
    select.open();
    QList<Value> values;
    while (select.fetch())
        values.append(select.value(0)); // blobs are read here, while the transaction is active
    // Commits only after the fetch loop, so every value, blobs included, is already materialised
    // in the list.
    transaction.commit();
    return values;
}

void TestFbTypes::readBack_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("literal");
    QTest::addColumn<Value>("parameter");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");

    const qint64 int64Min = std::numeric_limits<qint64>::min();
    const qint64 int64Max = std::numeric_limits<qint64>::max();
    // QTest columns need a registered type, so the kinds are stored as int and compared as int in
    // readBack.
    const int K_SI = int(ValueKind::SmallInt), K_I = int(ValueKind::Integer), K_BI = int(ValueKind::BigInt);
    const int K_N = int(ValueKind::Numeric);

    // In each row, the literal is spliced into the SQL text, and the parameter is bound to the
    // second insert.
    QTest::newRow("smallint min") << "SI"
                                  << "-32768" << Value::fromSmallInt(-32768) << K_SI << "-32768";
    // The parameter's kind differs from the column's here and in "integer max", so these rows
    // check that a value of another integer kind is accepted on binding and read back in the
    // column's kind.
    QTest::newRow("smallint max") << "SI"
                                  << "32767" << Value::fromInt(32767) << K_SI << "32767";
    QTest::newRow("integer min") << "I"
                                 << "-2147483648" << Value::fromInt(std::numeric_limits<int>::min()) << K_I
                                 << "-2147483648";
    QTest::newRow("integer max") << "I"
                                 << "2147483647" << Value::fromBigInt(2147483647) << K_I << "2147483647";
    QTest::newRow("bigint min") << "BI"
                                << "-9223372036854775808" << Value::fromBigInt(int64Min) << K_BI
                                << "-9223372036854775808";
    QTest::newRow("bigint max") << "BI"
                                << "9223372036854775807" << Value::fromBigInt(int64Max) << K_BI
                                << "9223372036854775807";
    // NUMERIC(18,4) is a 64-bit unscaled value with scale -4, so qint64 min and max divided by
    // 10^4 are the column's bounds.
    QTest::newRow("numeric(18,4) min")
        << "N18"
        << "-922337203685477.5808" << Value::fromNumeric(int64Min, -4) << K_N << "-922337203685477.5808";
    QTest::newRow("numeric(18,4) max")
        << "N18"
        << "922337203685477.5807" << Value::fromNumeric(int64Max, -4) << K_N << "922337203685477.5807";
    QTest::newRow("numeric(18,4) 0.0001") << "N18"
                                          << "0.0001" << Value::fromNumeric(1, -4) << K_N << "0.0001";
    // A parameter with fewer decimals is rescaled by the server.
    QTest::newRow("numeric(18,4) -0.5") << "N18"
                                        << "-0.5" << *Value::parseNumeric(u"-0.5") << K_N << "-0.5000";
    // An integer zero bound to NUMERIC(18,4) is read back with the column's scale, so it displays
    // four decimals.
    QTest::newRow("numeric(18,4) zero") << "N18"
                                        << "0" << Value::fromBigInt(0) << K_N << "0.0000";
    QTest::newRow("decimal(9,2) negative")
        << "D92"
        << "-1234567.89" << Value::fromNumeric(-123456789, -2) << K_N << "-1234567.89";
    QTest::newRow("decimal(9,2) -0.01") << "D92"
                                        << "-0.01" << Value::fromNumeric(-1, -2) << K_N << "-0.01";
    // The parsed "0.050" has scale -3, and the DECIMAL(9,2) column stores it as 0.05.
    QTest::newRow("decimal(9,2) 0.05") << "D92"
                                       << "0.05" << *Value::parseNumeric(u"0.050") << K_N << "0.05";
    // The smallest value of the 16-bit unscaled range at scale -1, so it reads back as -3276.8.
    QTest::newRow("numeric(4,1) smallint storage")
        << "N41"
        << "-3276.8" << Value::fromNumeric(-32768, -1) << K_N << "-3276.8";
    QTest::newRow("float") << "FL"
                           << "3.5" << Value::fromFloat(3.5f) << int(ValueKind::Float) << "3.5";
    // The display text is "0.1" even though 0.1f is inexact, so toString must print the shortest
    // form that round-trips for a float.
    QTest::newRow("float 0.1") << "FL"
                               << "0.1" << Value::fromFloat(0.1f) << int(ValueKind::Float) << "0.1";
    QTest::newRow("double 0.1") << "DP"
                                << "0.1" << Value::fromDouble(0.1) << int(ValueKind::Double) << "0.1";
    QTest::newRow("double max") << "DP"
                                << "1.7976931348623157e308" << Value::fromDouble(1.7976931348623157e308)
                                << int(ValueKind::Double) << "1.7976931348623157e+308";
    QTest::newRow("double tiny negative")
        << "DP"
        << "-2.5e-300" << Value::fromDouble(-2.5e-300) << int(ValueKind::Double) << "-2.5e-300";
    QTest::newRow("date leap day") << "DT"
                                   << "DATE '2024-02-29'" << Value::fromDate(QDate(2024, 2, 29))
                                   << int(ValueKind::Date) << "2024-02-29";
    QTest::newRow("date first") << "DT"
                                << "DATE '0001-01-01'" << Value::fromDate(QDate(1, 1, 1))
                                << int(ValueKind::Date) << "0001-01-01";
    // Given as a day count rather than a QDate, so the highest date also passes through the ISC
    // day form.
    QTest::newRow("date last") << "DT"
                               << "DATE '9999-12-31'" << Value::fromIscDate(iscDays(QDate(9999, 12, 31)))
                               << int(ValueKind::Date) << "9999-12-31";
    QTest::newRow("date epoch") << "DT"
                                << "DATE '1858-11-17'" << Value::fromIscDate(0) << int(ValueKind::Date)
                                << "1858-11-17";
    // A 1/10000-second count: ((23*60+59)*60+59)*10000+9999 = 863999999. QTime cannot hold the
    // fourth decimal, hence the raw form.
    QTest::newRow("time 1/10000") << "TM"
                                  << "TIME '23:59:59.9999'" << Value::fromIscTime(863999999)
                                  << int(ValueKind::Time) << "23:59:59.9999";
    // QTime has millisecond precision, so 789 ms becomes 7890 ten-thousandths and displays four
    // decimals.
    QTest::newRow("time milliseconds") << "TM"
                                       << "TIME '12:34:56.789'" << Value::fromTime(QTime(12, 34, 56, 789))
                                       << int(ValueKind::Time) << "12:34:56.7890";
    QTest::newRow("time midnight") << "TM"
                                   << "TIME '00:00:00'" << Value::fromTime(QTime(0, 0))
                                   << int(ValueKind::Time) << "00:00:00.0000";
    // The time part is ((13*60+14)*60+15)*10000+1234 = 476551234 ten-thousandths of a second after
    // midnight.
    QTest::newRow("timestamp 1/10000")
        << "TS"
        << "TIMESTAMP '2024-02-29 13:14:15.1234'"
        << Value::fromIscTimestamp(iscDays(QDate(2024, 2, 29)), ((13 * 60 + 14) * 60 + 15) * 10000 + 1234)
        << int(ValueKind::Timestamp) << "2024-02-29 13:14:15.1234";
    // A date before 1858-11-17 has a negative day count, so this row covers the signed day range
    // through fromTimestamp.
    QTest::newRow("timestamp before epoch")
        << "TS"
        << "TIMESTAMP '1800-01-01 00:00:00.5'"
        << Value::fromTimestamp(QDateTime(QDate(1800, 1, 1), QTime(0, 0, 0, 500), Qt::UTC))
        << int(ValueKind::Timestamp) << "1800-01-01 00:00:00.5000";
    // CHAR(5) pads with spaces, so 'ab' reads back as "ab" followed by three spaces, from both the
    // literal and the parameter.
    QTest::newRow("char padded") << "CH"
                                 << "'ab'" << Value::fromText(QStringLiteral("ab")) << int(ValueKind::Text)
                                 << "ab   ";
    QTest::newRow("varchar accents") << "VC"
                                     << "'Manutenção ação €'"
                                     << Value::fromText(QStringLiteral("Manutenção ação €"))
                                     << int(ValueKind::Text) << "Manutenção ação €";
    // Empty text reads back as an empty but non-null string; readBack checks that toString is not
    // null for non-NULL rows.
    QTest::newRow("varchar empty") << "VC"
                                   << "''" << Value::fromText(QString()) << int(ValueKind::Text) << "";
    // Octets display as upper-case hex, two digits per byte.
    QTest::newRow("char octets") << "OC"
                                 << "x'00FF7F10'" << Value::fromOctets(bytes({0x00, 0xFF, 0x7F, 0x10}))
                                 << int(ValueKind::Octets) << "00FF7F10";
    // A CHARACTER SET OCTETS column pads with zero bytes, so the one byte 0x41 reads back as 41
    // followed by three zero bytes.
    QTest::newRow("char octets padded")
        << "OC"
        << "x'41'" << Value::fromOctets(bytes({0x41})) << int(ValueKind::Octets) << "41000000";
    QTest::newRow("text blob") << "BT"
                               << "'Manutenção ação €'"
                               << Value::fromTextBlob(QStringLiteral("Manutenção ação €"))
                               << int(ValueKind::TextBlob) << "Manutenção ação €";
    QTest::newRow("binary blob") << "BB"
                                 << "x'00FF0001FE'"
                                 << Value::fromBinaryBlob(bytes({0x00, 0xFF, 0x00, 0x01, 0xFE}))
                                 << int(ValueKind::BinaryBlob) << "00FF0001FE";
    QTest::newRow("boolean true") << "BO"
                                  << "TRUE" << Value::fromBool(true) << int(ValueKind::Boolean) << "TRUE";
    QTest::newRow("boolean false") << "BO"
                                   << "FALSE" << Value::fromBool(false) << int(ValueKind::Boolean) << "FALSE";
}

void TestFbTypes::readBack()
{
    QFETCH(QString, column);
    QFETCH(QString, literal);
    QFETCH(Value, parameter);
    QFETCH(int, kind);
    QFETCH(QString, text);

    {
        // The block ends the Statement and Transaction before readColumn opens its own
        // transaction, and the data is committed so the second transaction sees it.
        fb::Transaction transaction(FConnection);
        transaction.start();
        fb::Statement insert(FConnection, transaction);
        // Clears rows left by the previous data row; without this, the fixed IDs 1 to 4 would
        // violate the primary key.
        insert.prepare(QStringLiteral("DELETE FROM ALLTYPES"));
        insert.execute();
        insert.prepare(QStringLiteral("INSERT INTO ALLTYPES (ID, %1) VALUES (1, %2)").arg(column, literal));
        QCOMPARE(insert.execute(), 1);
        // Reusing one Statement for several prepares relies on prepare replacing the previous
        // statement text and parameters.
        insert.prepare(QStringLiteral("INSERT INTO ALLTYPES (ID, %1) VALUES (?, ?)").arg(column));
        insert.setParameter(0, Value::fromInt(2));
        insert.setParameter(1, parameter);
        QCOMPARE(insert.execute(), 1);
        insert.setParameter(0, Value::fromInt(3));
        // Row 3 is a NULL bound through a parameter, and row 4 below is a NULL written as a
        // literal, so both NULL paths are covered.
        insert.setNull(1);
        insert.execute();
        insert.prepare(QStringLiteral("INSERT INTO ALLTYPES (ID, %1) VALUES (4, NULL)").arg(column));
        insert.execute();
        transaction.commit();
    }

    const QList<Value> values = readColumn(column);
    QCOMPARE(values.size(), 4);
    // Rows 1 and 2 come from the literal and the parameter. Both must match the expected kind and
    // text, and then each other through Value's ==.
    for (int row = 0; row < 2; ++row) {
        const Value& v = values.at(row);
        QVERIFY2(!v.isNull(), qPrintable(QStringLiteral("row %1").arg(row + 1)));
        QCOMPARE(int(v.kind()), kind);
        QCOMPARE(v.toString(), text);
        QVERIFY(!v.toString().isNull());
    }
    QVERIFY(values.at(0) == values.at(1));
    for (int row = 2; row < 4; ++row) {
        QVERIFY(values.at(row).isNull());
        QCOMPARE(int(values.at(row).kind()), kind); // NULLs keep the column's kind
        // A NULL reports a null string, which is how readBack tells it from the empty text of
        // "varchar empty".
        QVERIFY(values.at(row).toString().isNull());
    }
}

void TestFbTypes::typedAccessors()
{
    fb::Transaction transaction(FConnection);
    transaction.start();
    fb::Statement s(FConnection, transaction);
    // RDB$DATABASE has exactly one row, so one fetch yields all the casts and the final fetch must
    // return false.
    s.prepare(QStringLiteral(
        "SELECT CAST(-9223372036854775808 AS BIGINT) AS BMIN, CAST(12.5 AS NUMERIC(18,4)) AS N,"
        " CAST(-12 AS NUMERIC(9,2)) AS NI, CAST(-32768 AS SMALLINT) AS S,"
        " DATE '2001-02-03' AS D, TIME '04:05:06.7891' AS T,"
        " TIMESTAMP '2001-02-03 04:05:06.7891' AS TS, FALSE AS B, x'00FF' AS O,"
        " CAST('42' AS VARCHAR(5)) AS TXT FROM RDB$DATABASE"));
    s.open();
    QVERIFY(s.fetch());
    bool ok = false;
    QCOMPARE(s.value(u"BMIN").toInt64(&ok), std::numeric_limits<qint64>::min());
    QVERIFY(ok);
    // A scaled numeric converts to double exactly here, because 12.5 is representable in binary.
    QCOMPARE(s.value(u"N").toDouble(&ok), 12.5);
    QVERIFY(ok);
    s.value(u"N").toInt64(&ok);
    QVERIFY(!ok); // 12.5 is not integral
    // -12 at NUMERIC(9,2) is stored unscaled as -1200 with scale -2, and it converts to int64
    // because it has no fraction.
    QCOMPARE(s.value(u"NI").toInt64(&ok), -12);
    QVERIFY(ok);
    QCOMPARE(s.value(u"NI").unscaled(), -1200);
    QCOMPARE(s.value(u"NI").scale(), -2);
    QCOMPARE(s.value(u"S").toInt(), -32768);
    QCOMPARE(s.value(u"D").toDate(), QDate(2001, 2, 3));
    // toTime truncates 7891 ten-thousandths to 789 ms, while iscTime keeps all four decimals, so
    // the last digit appears only in the raw value.
    QCOMPARE(s.value(u"T").toTime(), QTime(4, 5, 6, 789));
    QCOMPARE(s.value(u"T").iscTime() % 10000, 7891u);
    QCOMPARE(s.value(u"TS").toDateTime(), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 789), Qt::UTC));
    QCOMPARE(s.value(u"B").toBool(), false);
    QCOMPARE(int(s.value(u"B").kind()), int(ValueKind::Boolean));
    QCOMPARE(s.value(u"O").toBytes(), bytes({0x00, 0xFF}));
    // A VARCHAR holding digits converts through toInt, and ok reports whether the text parsed.
    QCOMPARE(s.value(u"TXT").toInt(&ok), 42);
    QVERIFY(ok);
    QVERIFY(!s.fetch());
}

void TestFbTypes::blobLargerThanOneSegment()
{
    QByteArray binary;
    // 200000 bytes in a cycle of i*7 mod 256, which covers all 256 byte values, zero included.
    for (int i = 0; i < 200000; ++i)
        binary.append(char(i * 7 % 256));
    QString text;
    // 30000 repeats of five BMP characters is 150000 UTF-16 units and 9 UTF-8 bytes per repeat,
    // 270000 bytes in all, so the server's CHAR_LENGTH equals text.size().
    for (int i = 0; i < 30000; ++i)
        text += QStringLiteral("ação€");

    fb::Transaction transaction(FConnection);
    transaction.start();
    fb::Statement s(FConnection, transaction);
    // UPDATE OR INSERT on ID 100 avoids a key clash with rows that readBack may have left, and the
    // rollback at the end removes the row.
    s.prepare(QStringLiteral("UPDATE OR INSERT INTO ALLTYPES (ID, BB, BT) VALUES (?, ?, ?) MATCHING (ID)"));
    s.setParameter(0, Value::fromInt(100));
    s.setParameter(1, Value::fromBinaryBlob(binary));
    // A plain text Value is bound to the text blob column, so the statement must turn it into a
    // blob on binding.
    s.setParameter(2, Value::fromText(text));
    s.execute();
    s.prepare(
        QStringLiteral("SELECT BB, BT, OCTET_LENGTH(BB), CHAR_LENGTH(BT) FROM ALLTYPES WHERE ID = 100"));
    s.open();
    QVERIFY(s.fetch());
    // Lengths computed by the server are compared before the contents, so a truncated write shows
    // as a length mismatch before a large diff is printed.
    QCOMPARE(s.value(2).toInt64(), binary.size());
    QCOMPARE(s.value(3).toInt64(), text.size());
    QCOMPARE(s.value(0).toBytes(), binary);
    QCOMPARE(s.value(1).toString(), text);
    transaction.rollback();
}

void TestFbTypes::parseNumeric_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("unscaled");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("display");

    QTest::newRow("integer") << "123" << true << qint64(123) << 0 << "123";
    // Surrounding spaces are trimmed and trailing zeros keep the scale: "-12.3400" has four
    // decimals, so unscaled is -123400 and scale is -4.
    QTest::newRow("trailing zeros kept") << " -12.3400 " << true << qint64(-123400) << -4 << "-12.3400";
    QTest::newRow("leading point") << ".5" << true << qint64(5) << -1 << "0.5";
    QTest::newRow("plus sign") << "+0.001" << true << qint64(1) << -3 << "0.001";
    QTest::newRow("int64 min") << "-922337203685477.5808" << true << std::numeric_limits<qint64>::min() << -4
                               << "-922337203685477.5808";
    // One more than qint64 max has no unscaled representation, so parsing fails rather than
    // wrapping.
    QTest::newRow("int64 max + 1") << "9223372036854775808" << false << qint64(0) << 0 << "";
    QTest::newRow("exponent") << "1e3" << false << qint64(0) << 0 << "";
    QTest::newRow("two points") << "1.2.3" << false << qint64(0) << 0 << "";
    QTest::newRow("sign only") << "-" << false << qint64(0) << 0 << "";
    QTest::newRow("empty") << "" << false << qint64(0) << 0 << "";
}

void TestFbTypes::parseNumeric()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, unscaled);
    QFETCH(int, scale);
    QFETCH(QString, display);

    const std::optional<Value> parsed = Value::parseNumeric(text);
    QCOMPARE(parsed.has_value(), valid);
    // Invalid rows carry placeholder values that are never compared, since parsed is empty.
    if (!valid)
        return;
    QCOMPARE(parsed->unscaled(), unscaled);
    QCOMPARE(parsed->scale(), scale);
    QCOMPARE(parsed->toString(), display);
}

QTEST_GUILESS_MAIN(TestFbTypes)
#include "tst_fb_types.moc"
