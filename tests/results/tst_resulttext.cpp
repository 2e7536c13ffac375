// Pure helpers of the result windows: table names, data-file names, elapsed times, the copy's values and
// data packets.
#include "CellText.h"
#include "CopyValues.h"
#include "DataPacket.h"
#include "QueryText.h"
#include "TfrmSelect.h"

#include <QtTest>

class TestResultText : public QObject
{
    Q_OBJECT

private slots:
    void pegaNomeTable_data();
    void pegaNomeTable();
    void dataFileName_data();
    void dataFileName();
    void elapsed_data();
    void elapsed();
    void copyValuesRoundTrip_data();
    void copyValuesRoundTrip();
    void cellText_data();
    void cellText();
    void copyValuesRefuseBadText_data();
    void copyValuesRefuseBadText();
    void dataPacket();
    void brokenDataPacket_data();
    void brokenDataPacket();
};

// The expected names are upper-cased. A trailing comma stays, a semicolon goes, and a line break
// ends the name. The FROMAGE row shows that the name starts one character after the first FROM,
// even inside a word, and runs to the next blank: "GE,". Text without FROM gives an empty name.
void TestResultText::pegaNomeTable_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("table");
    QTest::newRow("where") << "select id from customer where id = 1;"
                           << "CUSTOMER";
    QTest::newRow("comma kept") << "select a from t1, t2"
                                << "T1,";
    QTest::newRow("semicolon dropped") << "select id from items;"
                                       << "ITEMS";
    QTest::newRow("line break ends the name") << "select id\nfrom orders\nwhere id = 1"
                                              << "ORDERS";
    QTest::newRow("FROM inside a longer word") << "select fromage, x from t"
                                               << "GE,";
    QTest::newRow("no FROM") << "c:/data/orders.xml"
                             << "";
}

void TestResultText::pegaNomeTable()
{
    QFETCH(QString, sql);
    QTEST(PegaNomeTable(sql), "table");
}

void TestResultText::dataFileName_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("file");
    // Only text that is nothing but a file name ending in .xml, in any case, counts. A trailing
    // semicolon and surrounding blanks are removed. SQL, quotes, blanks inside the name, text
    // after the extension and an empty name before it are all refused.
    QTest::newRow("path") << "c:/data/orders.xml"
                          << "c:/data/orders.xml";
    QTest::newRow("with its semicolon") << "/tmp/orders.XML;"
                                        << "/tmp/orders.XML";
    QTest::newRow("blanks around") << "  orders.Xml ; "
                                   << "orders.Xml";
    QTest::newRow("update storing a file name") << "update t set nome='report.xml' where id=1;"
                                                << "";
    QTest::newRow("select of a file name") << "select 'a.xml' from rdb$database"
                                           << "";
    QTest::newRow("insert without blanks") << "insert/**/into/**/t/**/values('a.xml')"
                                           << "";
    QTest::newRow("quoted name") << "\"orders.xml\""
                                 << "";
    QTest::newRow("blank inside") << "/tmp/my orders.xml"
                                  << "";
    QTest::newRow(".xml in the middle") << "orders.xml.bak"
                                        << "";
    QTest::newRow("nothing before the extension") << ".xml"
                                                  << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestResultText::dataFileName()
{
    QFETCH(QString, statement);
    QFETCH(QString, file);
    // The leading :: calls the free function rather than this slot of the same name.
    QCOMPARE(::dataFileName(statement), file);
    // All three checks must agree on whether the text names a data file.
    QCOMPARE(isDataFileName(statement), !file.isEmpty());
    QCOMPARE(TfrmSelect::isDataFileText(statement), !file.isEmpty());
}

void TestResultText::elapsed_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    // The format is minutes:seconds.milliseconds, with hours dropped. For example, 3600000 +
    // 754321 ms is one hour plus 754.321 s, which gives "12:34.321".
    QTest::newRow("47 ms") << qint64(47) << "0:00.047";
    QTest::newRow("65.5 s") << qint64(65500) << "1:05.500";
    QTest::newRow("one minute five") << qint64(65000) << "1:05.000";
    QTest::newRow("hours are dropped") << qint64(3600000 + 754321) << "12:34.321";
}

void TestResultText::elapsed()
{
    QFETCH(qint64, ms);
    QTEST(ElapsedTimeText(ms), "text");
}

namespace {

// Numeric columns get scale -4, and every other kind gets 0.
fb::ColumnInfo column(fb::ValueKind kind, const char* name = "C")
{
    fb::ColumnInfo c;
    c.name = QLatin1String(name);
    c.kind = kind;
    c.scale = kind == fb::ValueKind::Numeric ? -4 : 0;
    return c;
}

} // namespace

// fieldType is the field that fieldFor picks to hold the value. Numerics, and times and timestamps
// with four fraction digits, are held as strings. The 18-digit and bigint rows test the ends of
// their ranges.
void TestResultText::copyValuesRoundTrip_data()
{
    QTest::addColumn<fb::Value>("value");
    QTest::addColumn<int>("fieldType");
    QTest::newRow("numeric, 18 digits")
        << *fb::Value::parseNumeric(u"-12345678901234.5678") << int(FieldType::String);
    QTest::newRow("numeric keeps trailing zeros")
        << fb::Value::fromNumeric(150, -2) << int(FieldType::String);
    QTest::newRow("bigint at its limit")
        << fb::Value::fromBigInt(9223372036854775807LL) << int(FieldType::LargeInt);
    QTest::newRow("integer") << fb::Value::fromInt(-7) << int(FieldType::Integer);
    QTest::newRow("text") << fb::Value::fromText(QStringLiteral("ação")) << int(FieldType::String);
    QTest::newRow("date") << fb::Value::fromDate(QDate(2024, 2, 29)) << int(FieldType::Date);
    QTest::newRow("timestamp, four fraction digits")
        << fb::Value::fromIscTimestamp(-100000, 123456789) << int(FieldType::String);
    QTest::newRow("time, four fraction digits")
        << fb::Value::fromIscTime(863999999) << int(FieldType::String);
    QTest::newRow("date before 1752") << fb::Value::fromDate(QDate(1066, 10, 14)) << int(FieldType::Date);
    QTest::newRow("float") << fb::Value::fromFloat(1.2345f) << int(FieldType::Float);
    QTest::newRow("double") << fb::Value::fromDouble(0.000123) << int(FieldType::Float);
    QTest::newRow("boolean") << fb::Value::fromBool(true) << int(FieldType::Boolean);
    QTest::newRow("text blob") << fb::Value::fromTextBlob(QStringLiteral("long\ntext"))
                               << int(FieldType::Memo);
    QTest::newRow("null numeric") << fb::Value::null(fb::ValueKind::Numeric) << int(FieldType::String);
}

void TestResultText::copyValuesRoundTrip()
{
    QFETCH(fb::Value, value);
    QFETCH(int, fieldType);
    fb::ColumnInfo c = column(value.kind());
    // The value's own scale replaces the helper's -4, so the row with scale -2 is stored and read
    // back with two decimals.
    if (value.kind() == fb::ValueKind::Numeric)
        c.scale = value.scale();
    QCOMPARE(int(CopyValues::fieldFor(c, QStringLiteral("C")).type), fieldType);
    // The value goes through the stored form and back, and must return with the same null state
    // and text. Full equality is checked only when the value is not null, and the display text of
    // the stored form must match CellText's display of the original.
    const QVariant stored = CopyValues::toField(value);
    const fb::Value back = CopyValues::toParameter(stored, c);
    QCOMPARE(back.isNull(), value.isNull());
    QCOMPARE(back.toString(), value.toString());
    if (!value.isNull())
        QVERIFY(back == value);
    QCOMPARE(CopyValues::displayText(stored, c), CellText::display(value));
}

void TestResultText::cellText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    // An empty "shown" means parse must refuse the typed text.
    QTest::addColumn<QString>("shown"); // empty: refused
    const auto row = [](const char* name, fb::ValueKind kind, const char* typed, const char* shown) {
        QTest::newRow(name) << int(kind) << QString::fromUtf8(typed) << QString::fromUtf8(shown);
    };
    row("double, shortest text", fb::ValueKind::Double, "3.14159", "3.14159");
    row("double, exponent", fb::ValueKind::Double, "1e-300", "1e-300");
    row("double, not a number", fb::ValueKind::Double, "3.1.4", "");
    row("float keeps its own digits", fb::ValueKind::Float, "1.2345", "1.2345");
    row("float out of range", fb::ValueKind::Float, "1e39", "");
    // This value is one above 2^53, where a double can no longer hold every integer, so it must
    // come back exact.
    row("bigint above 2^53", fb::ValueKind::BigInt, "9007199254740993", "9007199254740993");
    row("bigint overflow", fb::ValueKind::BigInt, "9223372036854775808", "");
    row("smallint overflow", fb::ValueKind::SmallInt, "32768", "");
    row("numeric keeps digits", fb::ValueKind::Numeric, "-0.0001", "-0.0001");
    // Times are shown with four fraction digits, and missing seconds or fraction digits are filled
    // with zeros. Five fraction digits and hour 24 are refused.
    row("time, short fraction", fb::ValueKind::Time, "1:02:03.4", "01:02:03.4000");
    row("time, no seconds", fb::ValueKind::Time, "23:59", "23:59:00.0000");
    row("time, five fraction digits", fb::ValueKind::Time, "01:02:03.12345", "");
    row("time, hour 24", fb::ValueKind::Time, "24:00:00", "");
    row("timestamp, date only", fb::ValueKind::Timestamp, "0001-01-01", "0001-01-01 00:00:00.0000");
    row("timestamp, fraction", fb::ValueKind::Timestamp, "1600-02-29 12:00:00.0001",
        "1600-02-29 12:00:00.0001");
    // A two-digit year is refused, and so is 29 February 1900, which is not a day.
    row("date, two-digit year", fb::ValueKind::Date, "24-01-02", "");
    row("date, not a day", fb::ValueKind::Date, "1900-02-29", "");
    row("boolean", fb::ValueKind::Boolean, "true", "TRUE");
    // Octets are read and shown as hex, upper-case when shown. An odd count of hex digits is
    // refused.
    row("octets as hex", fb::ValueKind::Octets, "00ff", "00FF");
    row("octets, odd digits", fb::ValueKind::Octets, "0FF", "");
}

void TestResultText::cellText()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    const auto value = CellText::parse(typed, column(fb::ValueKind(kind)));
    if (shown.isEmpty()) {
        QVERIFY(!value);
        return;
    }
    QVERIFY(value);
    QCOMPARE(CellText::display(*value), shown);
    // What is shown reads back as the same value.
    const auto again = CellText::parse(shown, column(fb::ValueKind(kind)));
    QVERIFY(again && *again == *value);
}

void TestResultText::copyValuesRefuseBadText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("letters for a numeric") << int(fb::ValueKind::Numeric) << QVariant(QStringLiteral("12a"));
    QTest::newRow("exponent for a numeric") << int(fb::ValueKind::Numeric) << QVariant(QStringLiteral("1e5"));
    QTest::newRow("text for an integer") << int(fb::ValueKind::Integer) << QVariant(QStringLiteral("x"));
}

// toParameter refuses bad text with std::invalid_argument, and the message must name the column,
// here "PRICE".
void TestResultText::copyValuesRefuseBadText()
{
    QFETCH(int, kind);
    QFETCH(QVariant, stored);
    try {
        CopyValues::toParameter(stored, column(fb::ValueKind(kind), "PRICE"));
        QFAIL("the text was taken as a number");
    } catch (const std::invalid_argument& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("PRICE")), e.what());
    }
}

void TestResultText::dataPacket()
{
    // The NAME attribute carries an escaped ampersand, and the second row gives only ID, so its
    // other cells must read as null.
    const QByteArray xml = R"(<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="ID" fieldtype="i4"/>
<FIELD attrname="NAME" fieldtype="string" WIDTH="20"/>
<FIELD attrname="PRICE" fieldtype="fixed" DECIMALS="4" WIDTH="18"/>
<FIELD attrname="BORN" fieldtype="date"/>
<FIELD attrname="AT" fieldtype="dateTime"/>
<FIELD attrname="OK" fieldtype="boolean"/>
<FIELD attrname="NOTE" fieldtype="bin.hex" SUBTYPE="Text"/>
</FIELDS><PARAMS/></METADATA>
<ROWDATA>
<ROW ID="1" NAME="Ana &amp; Bia" PRICE="12345678901234.5678" BORN="20240229" AT="20240102T03:04:05678" OK="TRUE" NOTE="b2zDoQ=="/>
<ROW ID="2"/>
</ROWDATA></DATAPACKET>)";
    const DataPacket p = parseDataPacket(xml, QStringLiteral("test"));
    QCOMPARE(p.columns.size(), 7);
    QCOMPARE(p.rowCount(), 2);
    // A "fixed" field with four decimals is read as Numeric, which keeps all 18 digits of PRICE.
    QCOMPARE(p.columns.at(2).kind, fb::ValueKind::Numeric);
    QStringList first;
    // Cells are stored row after row, seven per row, so row r, column c sits at index r * 7 + c.
    for (int c = 0; c < 7; ++c)
        first.append(p.cells[size_t(c)].toString());
    QCOMPARE(first, (QStringList{"1", "Ana & Bia", "12345678901234.5678", "2024-02-29",
                                 "2024-01-02 03:04:05.6780", "TRUE", QStringLiteral("olá")}));
    // The loop starts at column 1 because the second row does have an ID.
    for (int c = 1; c < 7; ++c)
        QVERIFY2(p.cells[size_t(7 + c)].isNull(), qPrintable(p.columns.at(c).name)); // missing attributes
}

// "reason" is a piece of text the error message must contain. The "cut short" row gives an empty
// reason, which every message contains, so only the message's opening is checked there.
void TestResultText::brokenDataPacket_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("reason");
    QTest::newRow("other XML") << QByteArray("<html><body/></html>") << "no DATAPACKET";
    QTest::newRow("not XML") << QByteArray("id;name\n1;a\n") << "no DATAPACKET";
    QTest::newRow("no fields") << QByteArray("<DATAPACKET><METADATA/><ROWDATA/></DATAPACKET>") << "FIELDS";
    QTest::newRow("cut short")
        << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/>") << "";
    QTest::newRow("bad number")
        << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/>"
                      "</FIELDS></METADATA><ROWDATA><ROW A=\"x\"/></ROWDATA></DATAPACKET>")
        << "\"x\"";
}

// parseDataPacket must throw std::runtime_error, with a message that starts with the name it was
// given.
void TestResultText::brokenDataPacket()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, reason);
    try {
        parseDataPacket(xml, QStringLiteral("broken.xml"));
        QFAIL("a broken packet was read");
    } catch (const std::runtime_error& e) {
        const QString message = QString::fromUtf8(e.what());
        QVERIFY2(message.startsWith(QLatin1String("broken.xml is not a readable data packet")), e.what());
        QVERIFY2(message.contains(reason), e.what());
    }
}

// No widget is shown, so a core application is enough.
QTEST_GUILESS_MAIN(TestResultText)
#include "tst_resulttext.moc"
