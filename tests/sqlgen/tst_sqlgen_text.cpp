// Value texts, names and the text rules of the script generators, without a database.
#include "CodeCleanup.h"
#include "ScriptGenerator.h"
#include "SqlLiteral.h"
#include "ValueText.h"

#include <QLocale>
#include <QTest>
#include <limits>

namespace {

// Rows given as values, for sizes no query would produce quickly.
class ValueRows : public ScriptRows
{
public:
    // Holds rows in memory. next() advances FAt and reports whether a row is left, and value()
    // reads the current row, so it may only be called after next() has returned true.
    ValueRows(QList<fb::ColumnInfo> columns, QList<QList<fb::Value>> rows)
        : FColumns(std::move(columns)), FRows(std::move(rows))
    {
    }
    const QList<fb::ColumnInfo>& columns() const override { return FColumns; }
    bool next() override { return ++FAt < FRows.size(); }
    fb::Value value(int column) const override { return FRows.at(FAt).at(column); }

private:
    QList<fb::ColumnInfo> FColumns;
    QList<QList<fb::Value>> FRows;
    // Starts at -1 so that the first next() lands on row 0.
    qsizetype FAt = -1;
};

// Name and alias are set to the same text, and the kind decides how values of the column are
// rendered.
fb::ColumnInfo column(const QString& name, fb::ValueKind kind)
{
    fb::ColumnInfo c;
    c.name = name;
    c.alias = name;
    c.kind = kind;
    return c;
}

} // namespace

// QTest data columns can only hold types registered with the meta-type system.
Q_DECLARE_METATYPE(fb::Value)
Q_DECLARE_METATYPE(SqlLiteral::Use)

class TestSqlgenText : public QObject
{
    Q_OBJECT

private slots:
    void literals_data()
    {
        QTest::addColumn<fb::Value>("value");
        QTest::addColumn<SqlLiteral::Use>("use");
        QTest::addColumn<QString>("expected");
        // Value is the rendering for INSERT values and SET lists, and Condition is the rendering
        // for WHERE comparisons.
        const auto V = SqlLiteral::Use::Value;
        const auto C = SqlLiteral::Use::Condition;
        // NULL of any kind is the bare word null, with no quotes.
        QTest::newRow("null integer") << fb::Value::null(fb::ValueKind::Integer) << V << "null";
        QTest::newRow("null blob") << fb::Value::null(fb::ValueKind::TextBlob) << V << "null";
        // Integer kinds are written as quoted decimal text.
        QTest::newRow("smallint") << fb::Value::fromSmallInt(-7) << V << "'-7'";
        QTest::newRow("integer") << fb::Value::fromInt(7) << V << "'7'";
        QTest::newRow("bigint without decimals") << fb::Value::fromBigInt(5) << V << "'5'";
        QTest::newRow("bigint max") << fb::Value::fromBigInt(std::numeric_limits<qint64>::max()) << V
                                    << "'9223372036854775807'";
        QTest::newRow("bigint min") << fb::Value::fromBigInt(std::numeric_limits<qint64>::min()) << V
                                    << "'-9223372036854775808'";
        // fromNumeric(1250, -2) means 1250 × 10^-2, rendered with exactly two decimals as 12.50.
        QTest::newRow("numeric(15,2) keeps its scale") << fb::Value::fromNumeric(1250, -2) << V << "'12.50'";
        QTest::newRow("numeric(18,3)") << fb::Value::fromNumeric(1234, -3) << V << "'1.234'";
        QTest::newRow("numeric(18,6)") << fb::Value::fromNumeric(-1500000, -6) << V << "'-1.500000'";
        // All 18 digits are kept exactly: 123456789012345678 at scale -4 gives
        // 12345678901234.5678.
        QTest::newRow("numeric 18 digits")
            << fb::Value::fromNumeric(123456789012345678, -4) << V << "'12345678901234.5678'";
        // Zeros are padded on the left of the digits: -5 at scale -4 gives -0.0005.
        QTest::newRow("numeric below one") << fb::Value::fromNumeric(-5, -4) << V << "'-0.0005'";
        // Doubles use their shortest text that still reads back as the same value.
        QTest::newRow("double shortest") << fb::Value::fromDouble(1234.567) << V << "'1234.567'";
        QTest::newRow("double tiny") << fb::Value::fromDouble(1e-300) << V << "'1e-300'";
        QTest::newRow("float shortest") << fb::Value::fromFloat(1234.567f) << V << "'1234.567'";
        // As a condition, the float is written out as the exact double it widens to,
        // 1234.5670166015625. As a value, the same float is the shortest form, 1234.567.
        QTest::newRow("float as condition widened")
            << fb::Value::fromFloat(1234.567f) << C << "'1234.5670166015625'";
        // A double condition still uses its shortest form; only floats are widened.
        QTest::newRow("double as condition") << fb::Value::fromDouble(0.1) << C << "'0.1'";
        QTest::newRow("text with quote") << fb::Value::fromText(QStringLiteral("O'Hara")) << V << "'O''Hara'";
        QTest::newRow("text empty") << fb::Value::fromText(QString()) << V << "''";
        // Dates are written as month/day/year.
        QTest::newRow("date") << fb::Value::fromDate(QDate(1970, 3, 2)) << V << "'03/02/1970'";
        QTest::newRow("timestamp") << fb::Value::fromTimestamp(QDateTime(QDate(1970, 3, 2), QTime(14, 5, 9)))
                                   << V << "'03/02/1970 14:05:09'";
        // The time part counts ten-thousandths of a second: (50400 + 300 + 9) × 10000 + 1234 =
        // 507091234 gives 14:05:09.1234.
        QTest::newRow("timestamp with fraction")
            << fb::Value::fromIscTimestamp(fb::Value::fromDate(QDate(1970, 3, 2)).iscDate(),
                                           (14 * 3600 + 5 * 60 + 9) * 10000 + 1234)
            << V << "'03/02/1970 14:05:09.1234'";
        QTest::newRow("time") << fb::Value::fromTime(QTime(14, 5, 9)) << V << "'14:05:09'";
        // A fraction of 1200 ten-thousandths drops its trailing zeros and shows as .12.
        QTest::newRow("time with fraction")
            << fb::Value::fromIscTime((14 * 3600 + 5 * 60 + 9) * 10000 + 1200) << C << "'14:05:09.12'";
        // Booleans are written unquoted, the same in both uses.
        QTest::newRow("boolean true") << fb::Value::fromBool(true) << V << "TRUE";
        QTest::newRow("boolean false") << fb::Value::fromBool(false) << C << "FALSE";
        // Octets are written as uppercase hex inside x'...'.
        QTest::newRow("octets as hex")
            << fb::Value::fromOctets(QByteArray("\x00\x41\xff", 3)) << V << "x'0041FF'";
        QTest::newRow("binary blob as hex")
            << fb::Value::fromBinaryBlob(QByteArray("\x27\x0a", 2)) << V << "x'270A'";
        // An empty binary blob still gives the literal x''.
        QTest::newRow("binary blob empty") << fb::Value::fromBinaryBlob(QByteArray("")) << V << "x''";
        // In a text blob, quotes are doubled and the line break stays as it is.
        QTest::newRow("text blob") << fb::Value::fromTextBlob(QStringLiteral("a'b\nc")) << V << "'a''b\nc'";
    }

    void literals()
    {
        QFETCH(fb::Value, value);
        QFETCH(SqlLiteral::Use, use);
        QFETCH(QString, expected);
        QCOMPARE(SqlLiteral::value(value, use).value_or(QStringLiteral("<none>")), expected);
    }

    // The German locale writes a decimal comma, so this checks that times and doubles are
    // formatted without locale rules.
    void timeIgnoresTheLocale()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString time = SqlLiteral::value(fb::Value::fromTime(QTime(14, 5, 9))).value_or(QString());
        const QString number = SqlLiteral::value(fb::Value::fromDouble(1234.5)).value_or(QString());
        // The default locale is restored before comparing, because a failed QCOMPARE returns at
        // once and would leave the German locale set for later tests.
        QLocale::setDefault(before);
        QCOMPARE(time, QStringLiteral("'14:05:09'"));
        QCOMPARE(number, QStringLiteral("'1234.5'"));
    }

    // Arrays, unsupported values, NaN and infinity have no SQL literal.
    void valuesWithoutLiteral_data()
    {
        QTest::addColumn<fb::Value>("value");
        QTest::newRow("array") << fb::Value::unsupported(fb::ValueKind::Array);
        QTest::newRow("unsupported") << fb::Value::unsupported();
        QTest::newRow("nan") << fb::Value::fromDouble(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("infinity") << fb::Value::fromFloat(std::numeric_limits<float>::infinity());
    }

    void valuesWithoutLiteral()
    {
        QFETCH(fb::Value, value);
        QString reason;
        // Having no literal shows up as nullopt, and the reason text is filled in.
        QVERIFY(!SqlLiteral::value(value, SqlLiteral::Use::Value, &reason));
        QVERIFY(!reason.isEmpty());
    }

    void longTextBecomesBlobPieces()
    {
        // Quotes, accents and characters outside the BMP, over two pieces long.
        QString text;
        // The emoji lies outside the BMP, so it is stored as a surrogate pair, and every hundredth
        // entry adds a quote that must be doubled.
        for (int i = 0; i < 10000; ++i)
            text += (i % 100 == 0) ? QStringLiteral("'ç") : QStringLiteral("é\U0001F600");
        const QString literal = SqlLiteral::value(fb::Value::fromTextBlob(text)).value_or(QString());
        QVERIFY(literal.startsWith(QStringLiteral("CAST('")));
        QVERIFY(literal.contains(QStringLiteral(" AS BLOB SUB_TYPE TEXT) || '")));
        // Taking the pieces apart again gives the text back.
        QString rebuilt = literal;
        // Strips "CAST(", so the first piece starts with its quote.
        rebuilt.remove(0, 5);
        // With the blob suffix gone, only quoted pieces joined by " || " remain.
        rebuilt.replace(QStringLiteral(" AS BLOB SUB_TYPE TEXT)"), QString());
        QString joined;
        for (QString piece : rebuilt.split(QStringLiteral(" || "))) {
            QVERIFY(piece.startsWith(QLatin1Char('\'')) && piece.endsWith(QLatin1Char('\'')));
            // Unquotes the piece and turns doubled quotes back into single ones.
            piece = piece.mid(1, piece.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            // The piece length is counted in code points, not UTF-16 units, against
            // TextPieceChars.
            QVERIFY(piece.toUcs4().size() <= SqlLiteral::TextPieceChars);
            // A piece never starts with a low surrogate, so no surrogate pair is split across two
            // pieces.
            QVERIFY(!piece.front().isLowSurrogate());
            joined += piece;
        }
        // Joining the pieces must give back the exact original text.
        QCOMPARE(joined, text);
    }

    void longBinaryBecomesBlobPieces()
    {
        // Two full pieces plus 10 bytes make three pieces, joined by two " || x'" joints.
        QByteArray bytes(SqlLiteral::BinaryPieceBytes * 2 + 10, '\x01');
        const QString blob = SqlLiteral::value(fb::Value::fromBinaryBlob(bytes)).value_or(QString());
        QVERIFY(blob.startsWith(QStringLiteral("CAST(x'0101")));
        QCOMPARE(blob.count(QStringLiteral(" || x'")), 2);
        QVERIFY(blob.contains(QStringLiteral(" AS BLOB SUB_TYPE BINARY) || x'")));
        // Octets are joined as hex pieces without a CAST to blob; 20000 bytes need exactly one
        // joint.
        const QString octets =
            SqlLiteral::value(fb::Value::fromOctets(bytes.left(20000))).value_or(QString());
        QVERIFY(octets.startsWith(QStringLiteral("x'")) && !octets.contains(QStringLiteral("CAST")));
        QCOMPARE(octets.count(QStringLiteral(" || x'")), 1);
    }

    // Names made only of uppercase letters, digits, $ and _, and not reserved, stay bare. Any
    // other name is quoted, with inner double quotes doubled.
    void identifiers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("regular") << "CUSTOMER_ID"
                                 << "CUSTOMER_ID";
        QTest::newRow("dollar and digits") << "RDB$FIELD_1"
                                           << "RDB$FIELD_1";
        QTest::newRow("mixed case") << "MixedCase"
                                    << "\"MixedCase\"";
        QTest::newRow("lower case") << "name"
                                    << "\"name\"";
        QTest::newRow("reserved word") << "DATE"
                                       << "\"DATE\"";
        QTest::newRow("blank inside") << "FIRST NAME"
                                      << "\"FIRST NAME\"";
        QTest::newRow("leading digit") << "1ST"
                                       << "\"1ST\"";
        // The quote inside is doubled: A"B becomes "A""B".
        QTest::newRow("double quote inside") << "A\"B"
                                             << "\"A\"\"B\"";
        QTest::newRow("accented") << "AÇÃO"
                                  << "\"AÇÃO\"";
    }

    void identifiers()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(SqlLiteral::identifier(name), expected);
    }

    // The table name is the first name after the top-level FROM, with comments, string literals
    // and subqueries skipped. An unquoted name is uppercased, a quoted name is kept as written,
    // and text with no FROM gives an empty string.
    void tableNames_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("alias") << "select d.id from dept d"
                               << "DEPT";
        QTest::newRow("FROM inside a name") << "select datefrom from t"
                                            << "T";
        QTest::newRow("where and ;") << "select id from customer where id = 1;"
                                     << "CUSTOMER";
        // Only the first table of a list is used.
        QTest::newRow("first of a list") << "select a from t1, t2"
                                         << "T1";
        QTest::newRow("two blanks before a quoted name") << "select * from  \"MixedCase\""
                                                         << "\"MixedCase\"";
        QTest::newRow("line break, tab and comments")
            << "select *\nfrom -- the table:\n\t/* from x */ customer\nwhere 1 = 1"
            << "CUSTOMER";
        QTest::newRow("FROM of a subquery") << "select (select max(id) from dept) as m from customer c"
                                            << "CUSTOMER";
        // Both plain literals and the q'{...}' form are skipped when looking for FROM.
        QTest::newRow("FROM in a literal") << "select 'from x' as s, q'{from y}' from t"
                                           << "T";
        QTest::newRow("FROM at a line end") << "SELECT *\r\nFROM\r\n  rdb$database;"
                                            << "RDB$DATABASE";
        QTest::newRow("quoted kept") << "select * from \"Mixed Tab\" where x = 1"
                                     << "\"Mixed Tab\"";
        QTest::newRow("quoted with quote") << "select * from \"A\"\"B\";"
                                           << "\"A\"\"B\"";
        QTest::newRow("quoted upper") << "SELECT * FROM \"T\""
                                      << "\"T\"";
        QTest::newRow("no from") << "/tmp/data.xml"
                                 << "";
    }

    void tableNames()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(scriptTableName(sql), expected);
    }

    // Removes the "<name>.SQL.Add('" prefix, matched in any case, along with the indentation and
    // the closing "');".
    void limpaSelect_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first line") << "Q.SQL.Add('select id, name');"
                                    << "select id, name";
        QTest::newRow("second line") << "Q.SQL.Add('from customer');"
                                     << "from customer";
        QTest::newRow("any case, indented") << "  qry.sql.add('where x = 1');"
                                            << "where x = 1";
        QTest::newRow("only the end") << "select 1 from t');"
                                      << "select 1 from t";
        // The prefix found first is removed wherever it occurs, along with each "');", while a
        // different prefix stays in the text.
        QTest::newRow("two different prefixes keep the second") << "Q.SQL.Add('a'); R.SQL.Add('b');"
                                                                << "a R.SQL.Add('b";
        QTest::newRow("same prefix twice") << "Q.SQL.Add('a'); Q.SQL.Add('b');"
                                           << "a b";
        // Doubled quotes are not undoubled.
        QTest::newRow("doubled quotes stay") << "Q.SQL.Add('where n = ''x''');"
                                             << "where n = ''x''";
        QTest::newRow("plain line") << "select * from t"
                                    << "select * from t";
    }

    void limpaSelect()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(limpaSelectLine(line), expected);
    }

    void statementOverTenMegabytesLeavesTheColumnOutWithAComment()
    {
        const QString big(MaxStatementBytes / 2, QChar(0xE9)); // 2 UTF-8 bytes each: just over 10 MB
        // The first row's Notes value alone passes MaxStatementBytes, while the second row stays
        // small and has a NULL SMALL.
        ValueRows rows({column(QStringLiteral("ID"), fb::ValueKind::Integer),
                        column(QStringLiteral("Notes"), fb::ValueKind::TextBlob),
                        column(QStringLiteral("SMALL"), fb::ValueKind::TextBlob)},
                       {{fb::Value::fromInt(1), fb::Value::fromTextBlob(big), fb::Value::fromTextBlob("s")},
                        {fb::Value::fromInt(2), fb::Value::fromTextBlob("short"),
                         fb::Value::null(fb::ValueKind::TextBlob)}});
        // The limit is checked row by row: only the first row's statement leaves Notes out, and
        // the comment names the column unquoted.
        const QStringList lines = MontacomandoInsert(rows, QStringLiteral("T")).lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0),
                 QStringLiteral("/* Notes left out: the statement would pass the server's 10 MB limit */ "
                                "INSERT INTO T (ID,SMALL) VALUES ('1','s');"));
        QCOMPARE(lines.at(1),
                 QStringLiteral("INSERT INTO T (ID,\"Notes\",SMALL) VALUES ('2','short',null);"));
    }

    void columnWithoutLiteralIsNamedInAComment()
    {
        ValueRows rows(
            {column(QStringLiteral("ID"), fb::ValueKind::Integer),
             column(QStringLiteral("X"), fb::ValueKind::Double),
             column(QStringLiteral("ARR"), fb::ValueKind::Array)},
            {{fb::Value::fromInt(1), fb::Value::fromDouble(std::numeric_limits<double>::infinity()),
              fb::Value::unsupported(fb::ValueKind::Array)}});
        // The infinite double X is left out of the statement, and the comment names the column and
        // why it has no literal.
        QCOMPARE(MontacomandoInsert(rows, QStringLiteral("T")).lines(),
                 QStringList{QStringLiteral(
                     "/* X left out: inf has no SQL literal */ INSERT INTO T (ID) VALUES ('1');")});
    }

    void scriptLinesKeepUtf8AndOrder()
    {
        ScriptLines lines;
        lines.append(QStringLiteral("a"));
        lines.append(QStringLiteral("ção"));
        lines.append(QString());
        QCOMPARE(lines.count(), 3);
        // Each line, the empty one included, is written as UTF-8 followed by a newline.
        QCOMPARE(lines.utf8(), QByteArray("a\n\xc3\xa7\xc3\xa3o\n\n"));
        QCOMPARE(lines.lines(), (QStringList{QStringLiteral("a"), QStringLiteral("ção"), QString()}));
    }
};

QTEST_GUILESS_MAIN(TestSqlgenText)
#include "tst_sqlgen_text.moc"
