// The catalog browser's text rules: type names, filter words, matching and mark-up,
// SQL quoting, and the bold runs of a list item.
#include "BoldMarkupDelegate.h"
#include "CatalogSql.h"
#include "FieldTypeNames.h"
#include "TableFilter.h"
#include "TableNames.h"

#include <QtTest>

// Tests the pure text functions behind the catalog list, each fed through a data table of input
// and expected output.
class TestCatalogText : public QObject
{
    Q_OBJECT

private slots:
    void fieldTypeName_data();
    void fieldTypeName();
    void sizedFieldTypeName_data();
    void sizedFieldTypeName();
    void filterWords_data();
    void filterWords();
    void tableMatchesFilter_data();
    void tableMatchesFilter();
    void markUpTableName_data();
    void markUpTableName();
    void itemTextRoundTrip_data();
    void itemTextRoundTrip();
    void needsDelimiting_data();
    void needsDelimiting();
    void quoting();
    void domainCaption_data();
    void domainCaption();
    void dependencyKindSuffix_data();
    void dependencyKindSuffix();
    void markupRuns_data();
    void markupRuns();
};

// Known catalog type names are matched after trimming blanks: padded "VARYING" gives VarChar and "
// BLOB " gives Memo. The match is case-sensitive, so "varying" stays as is. Unknown names such as
// DOUBLE, QUAD or DECFLOAT(34) come back unchanged, padding included. INT64 and INT128 both show
// as Numeric.
void TestCatalogText::fieldTypeName_data()
{
    QTest::addColumn<QString>("catalog");
    QTest::addColumn<QString>("shown");
    // Trailing blanks like those a fixed-width catalog column returns.
    const QString pad(22, QLatin1Char(' '));
    QTest::newRow("varying padded") << QStringLiteral("VARYING") + pad << "VarChar";
    QTest::newRow("text") << "TEXT"
                          << "Char";
    QTest::newRow("long") << "LONG"
                          << "Integer";
    QTest::newRow("short") << "SHORT"
                           << "SmallInt";
    QTest::newRow("int64") << "INT64"
                           << "Numeric";
    QTest::newRow("int128 of Firebird 4") << "INT128"
                                          << "Numeric";
    QTest::newRow("decfloat as read") << "DECFLOAT(34)"
                                      << "DECFLOAT(34)";
    QTest::newRow("date") << "DATE"
                          << "Date";
    QTest::newRow("time") << "TIME"
                          << "Time";
    QTest::newRow("timestamp") << "TIMESTAMP"
                               << "TimesTamp";
    QTest::newRow("blob leading blank") << " BLOB "
                                        << "Memo";
    QTest::newRow("double keeps padding") << QStringLiteral("DOUBLE") + pad << QStringLiteral("DOUBLE") + pad;
    QTest::newRow("quad as read") << "QUAD  "
                                  << "QUAD  ";
    QTest::newRow("case counts") << "varying"
                                 << "varying";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCatalogText::fieldTypeName()
{
    QFETCH(QString, catalog);
    QFETCH(QString, shown);
    QCOMPARE(FieldTypeName(catalog), shown);
}

// Only VarChar and Char get the length, in parentheses after a blank, as in "VarChar (60)". Other
// types ignore it, and CSTRING is not treated as Char.
void TestCatalogText::sizedFieldTypeName_data()
{
    QTest::addColumn<QString>("catalog");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("shown");
    QTest::newRow("varchar") << "VARYING   " << qint64(60) << "VarChar (60)";
    QTest::newRow("char") << "TEXT" << qint64(3) << "Char (3)";
    QTest::newRow("integer") << "LONG" << qint64(4) << "Integer";
    QTest::newRow("cstring not named char") << "CSTRING" << qint64(10) << "CSTRING";
    QTest::newRow("blob") << "BLOB" << qint64(8) << "Memo";
}

void TestCatalogText::sizedFieldTypeName()
{
    QFETCH(QString, catalog);
    QFETCH(qint64, length);
    QFETCH(QString, shown);
    QCOMPARE(SizedFieldTypeName(catalog, length), shown);
}

// The text is split on ';' with empty pieces dropped, and each piece is then trimmed. A piece of
// blanks therefore survives as an empty word, as in "cli; ;ped". When no piece remains, the result
// is one empty word rather than an empty list.
void TestCatalogText::filterWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("empty") << "" << QStringList{QString()};
    QTest::newRow("separators only") << ";;;" << QStringList{QString()};
    QTest::newRow("blanks") << "   " << QStringList{QString()};
    QTest::newRow("two words") << "cli;ped" << QStringList{"cli", "ped"};
    QTest::newRow("runs and ends") << ";cli;;;ped;" << QStringList{"cli", "ped"};
    QTest::newRow("stripped") << "  cli ; ped " << QStringList{"cli", "ped"};
    QTest::newRow("blank word inside") << "cli; ;ped" << QStringList{"cli", "", "ped"};
}

void TestCatalogText::filterWords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(FilterWords(text), words);
}

// "Begins" tests whether the name starts with any word, ignoring case under full Unicode folding,
// so "aç" matches "AÇÃO". An empty word passes every name in "begins" but none in "contains".
// Trailing padding is part of the name: "clientes  " still matches "CLIENTES" followed by 23
// blanks.
void TestCatalogText::tableMatchesFilter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("passes");
    const QString clientes = QStringLiteral("CLIENTES") + QString(23, QLatin1Char(' '));
    QTest::newRow("begins, first word") << clientes << "cli;ped" << 0 << true;
    QTest::newRow("begins, second word") << "PEDIDOS"
                                         << "cli;ped" << 0 << true;
    QTest::newRow("begins, inside only") << "EXPEDICAO"
                                         << "ped" << 0 << false;
    QTest::newRow("begins, empty word") << "EXPEDICAO"
                                        << ";" << 0 << true;
    QTest::newRow("begins, padding counts") << clientes << "clientes  " << 0 << true;
    QTest::newRow("contains") << "EXPEDICAO"
                              << "ped" << 1 << true;
    QTest::newRow("contains, empty word") << "EXPEDICAO"
                                          << ";" << 1 << false;
    QTest::newRow("contains, none") << "BOLETOS"
                                    << "cli;ped" << 1 << false;
    QTest::newRow("unicode case") << "AÇÃO"
                                  << "aç" << 0 << true;
    QTest::newRow("longer than name") << "CLI"
                                      << "clientes" << 0 << false;
}

// The int column maps onto the enum: 0 is "begins" and 1 "contains".
void TestCatalogText::tableMatchesFilter()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(int, mode);
    QFETCH(bool, passes);
    QCOMPARE(TableMatchesFilter(name, FilterWords(filter), static_cast<TableFilterMode>(mode)), passes);
}

// The first occurrence of each word is wrapped in bold, written in the case the user typed, as in
// "<b>cli</b>ENTES". Empty and absent words, and "b" or "B", leave the name as it is. The two
// "Order Items" rows fix where the blank falls: inside the bold run for "Items" typed in the
// name's case, and outside it for "items".
void TestCatalogText::markUpTableName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("marked");
    QTest::newRow("first word, typed case") << "CLIENTES"
                                            << "cli;ped"
                                            << "<b>cli</b>ENTES";
    QTest::newRow("second word") << "PEDIDOS"
                                 << "cli;ped"
                                 << "<b>ped</b>IDOS";
    QTest::newRow("inside") << "EXPEDICAO"
                            << "ped"
                            << "EX<b>ped</b>ICAO";
    QTest::newRow("first occurrence only") << "ABAB"
                                           << "ab"
                                           << "<b>ab</b>AB";
    QTest::newRow("b never marked") << "BOLETOS"
                                    << "b"
                                    << "BOLETOS";
    QTest::newRow("B never marked") << "BOLETOS"
                                    << "x;B"
                                    << "BOLETOS";
    QTest::newRow("empty word") << "BOLETOS"
                                << ";"
                                << "BOLETOS";
    QTest::newRow("absent word") << "BOLETOS"
                                 << "zz"
                                 << "BOLETOS";
    QTest::newRow("later word after blank") << "Order Items"
                                            << "ord;Items"
                                            << "<b>ord</b>er<b> Items</b>";
    QTest::newRow("later word, blank case differs") << "Order Items"
                                                    << "x;items"
                                                    << "Order <b>items</b>";
    QTest::newRow("two words on one name") << "CLIENTES"
                                           << "cli;tes"
                                           << "<b>cli</b>EN<b>tes</b>";
}

void TestCatalogText::markUpTableName()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, marked);
    QCOMPARE(MarkUpTableName(name, FilterWords(filter)), marked);
}

// TableListItemText lower-cases the whole name before marking it. ExtractSpaces takes away both
// the tags and the blanks, which leaves the bare name that remembered names are compared against.
void TestCatalogText::itemTextRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("bare");
    QTest::newRow("lowered as a whole") << "CLIENTES"
                                        << "CLI"
                                        << "<b>cli</b>entes"
                                        << "clientes";
    QTest::newRow("blanks leave the bare name") << "Order Items"
                                                << ""
                                                << "order items"
                                                << "orderitems";
}

void TestCatalogText::itemTextRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, item);
    QFETCH(QString, bare);
    const QString text = TableListItemText(name, FilterWords(filter));
    QCOMPARE(text, item);
    QCOMPARE(ExtractSpaces(text), bare);
}

// A name goes unquoted only when it is upper-case ASCII letters, digits and '$', does not start
// with a digit and is not a reserved word. identifier must agree with needsDelimiting, quoting
// exactly when it says so.
void TestCatalogText::needsDelimiting_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("needs");
    QTest::newRow("regular") << "CLIENTES" << false;
    QTest::newRow("dollar and digits") << "RDB$RELATIONS2" << false;
    QTest::newRow("lower case") << "clientes" << true;
    QTest::newRow("blank") << "Order Items" << true;
    QTest::newRow("leading digit") << "1TABLE" << true;
    QTest::newRow("reserved") << "ORDER" << true;
    QTest::newRow("accented") << "AÇÃO" << true;
    QTest::newRow("empty") << "" << true;
}

void TestCatalogText::needsDelimiting()
{
    QFETCH(QString, name);
    QFETCH(bool, needs);
    QCOMPARE(CatalogSql::needsDelimiting(name), needs);
    QCOMPARE(CatalogSql::identifier(name), needs ? CatalogSql::delimited(name) : name);
}

// literal and delimited double their own quote character, so an empty string becomes two single
// quotes. trimRight keeps leading blanks, and upperAscii leaves non-ASCII letters such as 'ó'
// untouched.
void TestCatalogText::quoting()
{
    QCOMPARE(CatalogSql::literal(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    QCOMPARE(CatalogSql::literal(QString()), QStringLiteral("''"));
    QCOMPARE(CatalogSql::delimited(QStringLiteral("Order Items")), QStringLiteral("\"Order Items\""));
    QCOMPARE(CatalogSql::delimited(QStringLiteral("say \"hi\"")), QStringLiteral("\"say \"\"hi\"\"\""));
    QCOMPARE(CatalogSql::trimRight(QStringLiteral(" A B   ")), QStringLiteral(" A B"));
    QCOMPARE(CatalogSql::upperAscii(QStringLiteral("código")), QStringLiteral("CóDIGO"));
}

// The first character is raised and the rest lowered, so "DM_CODIGO" becomes "Dm_codigo" and a
// non-ASCII first letter keeps its case.
void TestCatalogText::domainCaption_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("caption");
    QTest::newRow("upper") << "DM_CODIGO"
                           << "Dm_codigo";
    QTest::newRow("lower start") << "dm_x"
                                 << "Dm_x";
    QTest::newRow("non-ascii kept") << "ÇODIGO"
                                    << "Çodigo";
    QTest::newRow("one letter") << "d"
                                << "D";
}

void TestCatalogText::domainCaption()
{
    QFETCH(QString, domain);
    QFETCH(QString, caption);
    QCOMPARE(CatalogSql::domainCaption(domain), caption);
}

// Kinds 0 to 10 and 14 have a caption; 11, 15 and negative kinds give an empty suffix.
void TestCatalogText::dependencyKindSuffix_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("table") << 0 << " (Table)";
    QTest::newRow("view") << 1 << " (View)";
    QTest::newRow("trigger") << 2 << " (Trigger)";
    QTest::newRow("computed") << 3 << " (Computed field)";
    QTest::newRow("validation") << 4 << " (Validation)";
    QTest::newRow("procedure") << 5 << " (Procedure)";
    QTest::newRow("expression index") << 6 << " (Expression index)";
    QTest::newRow("exception") << 7 << " (Exception)";
    QTest::newRow("user") << 8 << " (User)";
    QTest::newRow("field") << 9 << " (Field)";
    QTest::newRow("index") << 10 << " (Index)";
    QTest::newRow("gap 11") << 11 << "";
    QTest::newRow("generator") << 14 << " (Generator)";
    QTest::newRow("function") << 15 << "";
    QTest::newRow("negative") << -1 << "";
}

void TestCatalogText::dependencyKindSuffix()
{
    QFETCH(int, kind);
    QFETCH(QString, suffix);
    QCOMPARE(CatalogSql::dependencyKindSuffix(kind), suffix);
}

// Text is cut at the "<b>" and "</b>" tags into plain and bold runs, keeping blanks inside a run.
// An unclosed tag makes the rest of the text bold, and an empty string yields no runs at all.
void TestCatalogText::markupRuns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("runs"); // bold runs in brackets
    QTest::newRow("plain") << "clientes" << QStringList{"clientes"};
    QTest::newRow("leading bold") << "<b>cli</b>entes" << QStringList{"[cli]", "entes"};
    QTest::newRow("two bold") << "<b>cli</b>en<b>tes</b>" << QStringList{"[cli]", "en", "[tes]"};
    QTest::newRow("bold blank kept") << "order<b> items</b>" << QStringList{"order", "[ items]"};
    QTest::newRow("unclosed") << "a<b>bc" << QStringList{"a", "[bc]"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestCatalogText::markupRuns()
{
    QFETCH(QString, text);
    QFETCH(QStringList, runs);
    QStringList got;
    // Bold runs are written in brackets so that one string list can compare both text and weight.
    for (const MarkupRun& run : MarkupRuns(text))
        got.append(run.bold ? QLatin1Char('[') + run.text + QLatin1Char(']') : run.text);
    QCOMPARE(got, runs);
}

// Only a QCoreApplication is started, since none of these functions needs a widget.
QTEST_GUILESS_MAIN(TestCatalogText)
#include "tst_catalog_text.moc"
