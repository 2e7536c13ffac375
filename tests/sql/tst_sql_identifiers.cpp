// The one rule for writing names and texts in SQL, with Firebird 3 and 4 reserved words.
#include "SqlIdentifiers.h"

#include <QTest>

// Data-driven Qt test: each row pairs a raw name with the exact text that sql::identifier must
// produce, and the same rows also check needsDelimiting and delimited against that text.
class TestSqlIdentifiers : public QObject
{
    Q_OBJECT

private slots:
    void identifiers_data();
    void identifiers();
    void stringLiterals_data();
    void stringLiterals();
};

void TestSqlIdentifiers::identifiers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");

    QTest::newRow("regular") << "CUSTOMER_ID"
                             << "CUSTOMER_ID";
    QTest::newRow("dollar and digits") << "RDB$FIELD_1"
                                       << "RDB$FIELD_1";
    // A keyword that is not reserved stays bare, so only reserved words force quotes, not every
    // keyword.
    QTest::newRow("keyword that is not reserved") << "TYPE"
                                                  << "TYPE";
    QTest::newRow("keyword reserved by neither version") << "MAXIMUM_SEGMENT"
                                                         << "MAXIMUM_SEGMENT";
    // Any lower-case letter forces quotes, because a bare name would be folded to upper case and
    // would then name something else.
    QTest::newRow("lower case") << "name"
                                << "\"name\"";
    QTest::newRow("mixed case") << "MixedCase"
                                << "\"MixedCase\"";
    QTest::newRow("reserved in Firebird 3") << "ORDER"
                                            << "\"ORDER\"";
    QTest::newRow("reserved system name") << "RDB$DB_KEY"
                                          << "\"RDB$DB_KEY\"";
    // A Firebird 4 server refuses these bare, though a Firebird 3 server takes them.
    QTest::newRow("DECFLOAT, reserved since Firebird 4") << "DECFLOAT"
                                                         << "\"DECFLOAT\"";
    QTest::newRow("WINDOW, reserved since Firebird 4") << "WINDOW"
                                                       << "\"WINDOW\"";
    QTest::newRow("LOCALTIMESTAMP, reserved since Firebird 4") << "LOCALTIMESTAMP"
                                                               << "\"LOCALTIMESTAMP\"";
    QTest::newRow("RDB$ERROR, reserved since Firebird 4") << "RDB$ERROR"
                                                          << "\"RDB$ERROR\"";
    QTest::newRow("reserved word in lower case") << "order"
                                                 << "\"order\"";
    QTest::newRow("leading digit") << "1ST"
                                   << "\"1ST\"";
    QTest::newRow("leading underscore") << "_X"
                                        << "\"_X\"";
    QTest::newRow("leading dollar") << "$X"
                                    << "\"$X\"";
    QTest::newRow("blank inside") << "FIRST NAME"
                                  << "\"FIRST NAME\"";
    // An embedded double quote is doubled inside the delimiters: A"B becomes "A""B".
    QTest::newRow("double quote inside") << "A\"B"
                                         << "\"A\"\"B\"";
    QTest::newRow("letters beyond ASCII") << "AÇÃO"
                                          << "\"AÇÃO\"";
    // The empty name cannot be written bare, so it still gets its two quotes.
    QTest::newRow("empty") << ""
                           << "\"\"";
}

void TestSqlIdentifiers::identifiers()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QCOMPARE(sql::identifier(name), written);
    // needsDelimiting must agree with identifier: it is true exactly when identifier changed the
    // name, so identifier has to return a name that needs no quotes untouched.
    QCOMPARE(sql::needsDelimiting(name), written != name);
    // delimited always quotes, even names identifier leaves bare; its length is the name, one
    // extra character per embedded double quote, and the two outer quotes, e.g. A"B gives 3 + 1 +
    // 2 = 6 for "A""B".
    QCOMPARE(sql::delimited(name).size(), name.size() + name.count(QLatin1Char('"')) + 2);
}

void TestSqlIdentifiers::stringLiterals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("literal");
    QTest::newRow("plain") << "abc"
                           << "'abc'";
    QTest::newRow("quote doubled") << "O'Brien"
                                   << "'O''Brien'";
    // Each of the two single quotes is doubled to make four, and the outer pair brings the total
    // to six.
    QTest::newRow("only quotes") << "''"
                                 << "''''''";
    // Only single quotes are doubled in a literal, and double quotes pass through as they are.
    QTest::newRow("double quotes stay") << "say \"hi\""
                                        << "'say \"hi\"'";
    QTest::newRow("empty") << ""
                           << "''";
}

void TestSqlIdentifiers::stringLiterals()
{
    QFETCH(QString, text);
    // QTEST reads the "literal" column of the current row and compares it with the result.
    QTEST(sql::stringLiteral(text), "literal");
}

// No QApplication is created, because these tests use only plain string functions.
QTEST_APPLESS_MAIN(TestSqlIdentifiers)
#include "tst_sql_identifiers.moc"
