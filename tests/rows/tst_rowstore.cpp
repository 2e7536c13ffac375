// The packed rows of a result: every kind of value comes back exactly as it went in.
#include "RowStore.h"

#include <QtTest>
#include <limits>

// Registers fb::Value as a metatype so QTest can carry it in a data column; addColumn<fb::Value>
// and QFETCH need this to compile.
Q_DECLARE_METATYPE(fb::Value)

class TestRowStore : public QObject
{
    Q_OBJECT

private slots:
    void valuesComeBackExactly_data();
    void valuesComeBackExactly();
    void rowsAcrossChunksAndTruncate();
};

// Each row pairs a value kind with an edge case: nulls with and without a kind, empty and long
// text, octets with embedded zero bytes, the smallest integers, a scaled numeric and dates and
// times outside the usual ranges.
void TestRowStore::valuesComeBackExactly_data()
{
    QTest::addColumn<fb::Value>("value");
    using fb::Value;
    using fb::ValueKind;
    QTest::newRow("untyped null") << Value();
    QTest::newRow("typed null") << Value::null(ValueKind::Numeric);
    QTest::newRow("text") << Value::fromText(QStringLiteral("Zoë – 漢字 😀"));
    QTest::newRow("empty text") << Value::fromText(QString(""));
    QTest::newRow("text of 200 characters") << Value::fromText(QString(200, QLatin1Char('x')));
    QTest::newRow("text of 70,000 characters") << Value::fromTextBlob(QString(70000, QChar(0x00e9)));
    QTest::newRow("octets with zero bytes") << Value::fromOctets(QByteArray("\0\1\xff\0", 4));
    QTest::newRow("binary blob") << Value::fromBinaryBlob(QByteArray(300, '\x80'));
    QTest::newRow("smallint") << Value::fromSmallInt(-32768);
    QTest::newRow("integer") << Value::fromInt(std::numeric_limits<qint32>::min());
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so a round trip through
    // floating point would change the value.
    QTest::newRow("bigint above 2^53") << Value::fromBigInt(9007199254740993LL);
    // The scale of -4 applied to the 18-digit integer gives -12345678901234.5678, the
    // numeric(18,4) named by the row.
    QTest::newRow("numeric(18,4)") << Value::fromNumeric(-123456789012345678LL, -4);
    QTest::newRow("float") << Value::fromFloat(1.2345f);
    QTest::newRow("double") << Value::fromDouble(3.14159265358979);
    QTest::newRow("tiny double") << Value::fromDouble(0.000123);
    QTest::newRow("date before 1752") << Value::fromDate(QDate(1500, 2, 3));
    QTest::newRow("time with 1/10000 s") << Value::fromIscTime(863999999);
    QTest::newRow("timestamp before 1858") << Value::fromIscTimestamp(-100000, 12345678);
    QTest::newRow("boolean") << Value::fromBool(true);
    // An unsupported array must still come back as an unsupported value of kind Array.
    QTest::newRow("array") << Value::unsupported(ValueKind::Array);
}

void TestRowStore::valuesComeBackExactly()
{
    QFETCH(fb::Value, value);
    // Between two other values, so the walk over a row is checked too.
    const fb::Value row[] = {fb::Value::fromText(QStringLiteral("before")), value, fb::Value::fromInt(7)};
    RowStore store(3);
    // The same row is appended twice and row 1 is read back, so reading must go past a whole
    // earlier row and not just start at offset zero.
    store.append(row);
    store.append(row);
    QCOMPARE(store.rowCount(), 2);
    for (int c = 0; c < 3; ++c) {
        QVERIFY2(store.value(1, c) == row[c], qPrintable(store.value(1, c).toString()));
        // Kind and null state are compared separately as well as through ==, so a typed null must
        // keep its ValueKind.
        QCOMPARE(store.value(1, c).kind(), row[c].kind());
        QCOMPARE(store.value(1, c).isNull(), row[c].isNull());
    }
    // row() reads the whole row in one call, which is a different path from reading it cell by
    // cell with value().
    const std::vector<fb::Value> back = store.row(0);
    QCOMPARE(back.size(), size_t(3));
    QVERIFY(back[1] == value);
    QCOMPARE(back[1].toString(), value.toString());
}

void TestRowStore::rowsAcrossChunksAndTruncate()
{
    RowStore store(2);
    for (int i = 0; i < 5000; ++i) {
        const fb::Value row[] = {fb::Value::fromInt(i), fb::Value::fromText(QString::number(i * 3))};
        store.append(row);
    }
    QCOMPARE(store.rowCount(), 5000);
    // The rows checked sit on either side of 1024-row boundaries, along with the first and last
    // rows.
    for (int i : {0, 1023, 1024, 2047, 4999})
        QCOMPARE(store.value(i, 1).toString(), QString::number(i * 3));
    // truncate(1024) keeps rows 0 to 1023, and the last kept row must still read 1023.
    store.truncate(1024);
    QCOMPARE(store.rowCount(), 1024);
    QCOMPARE(store.value(1023, 0).toInt(), 1023);
    // The appended row takes position 1024, whose old text was "3072". A typed Text null must read
    // as null there, not as the old text.
    const fb::Value row[] = {fb::Value::fromInt(-1), fb::Value::null(fb::ValueKind::Text)};
    store.append(row);
    QCOMPARE(store.value(1024, 0).toInt(), -1);
    QVERIFY(store.value(1024, 1).isNull());
}

QTEST_APPLESS_MAIN(TestRowStore)
#include "tst_rowstore.moc"
