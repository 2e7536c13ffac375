// The .xlsx and .ods exports read back by real readers (openpyxl, odfpy): sheet names,
// header, every cell's type and value for every Firebird 3 type and NULL; the .xlsx limits.
#include "ExecFixture.h"
#include "ExportTestSupport.h"
#include "ResultExports.h"
#include "ResultWindows.h"
#include "RowSource.h"
#include "StatementRunner.h"
#include "TfrmSelect.h"
#include "XlsxExport.h"

#include <QtTest>

namespace {

// One column for each Firebird 3 type the exports handle, including an octets varchar and both
// blob subtypes.
const QStringList Schema{QStringLiteral(
    "create table ALLT (ID integer not null primary key, SI smallint, I integer, BI bigint, FL float, "
    "DP double precision, N2 numeric(9,2), N4 numeric(18,4), N6 decimal(18,6), D date, T time, TS timestamp, "
    "CH char(5), VC varchar(30), OC varchar(4) character set octets, BO boolean, BT blob sub_type text, "
    "BB blob sub_type binary)")};

// Row 1 holds edge values. For example, BI 9007199254740993 is 2^53 + 1, which a double cannot
// hold, so it is expected as text. Row 2 sets only ID, so every other cell is NULL. Row 3 mixes
// zeros, negatives, padded strings, dates before 1900 and NULLs.
const QStringList Rows{
    QStringLiteral(
        "insert into ALLT values (1, -32768, 2147483647, 9007199254740993, 1.5, 0.1, 12.34, -1234.5678, "
        "1.234567, '2024-02-29', '12:34:56.7891', '2024-02-29 23:59:59.9990', 'ab', "
        "'ação \"x\" & <y>', x'DEADBEEF', true, 'blob text' || ascii_char(10) || 'line 2', x'0102')"),
    QStringLiteral("insert into ALLT (ID) values (2)"),
    QStringLiteral(
        "insert into ALLT values (3, 0, -7, 9007199254740992, -2.25, 1e300, 0, 12345678901234.5678, "
        "0.000001, '1899-12-31', '00:00:00', '1800-01-01 10:00:00', ' a  b', '  lead', null, false, "
        "null, null)"),
};

// The readers give each cell as "type:value". The header names come back as text cells.
const QStringList Header{"text:ID", "text:SI", "text:I",  "text:BI", "text:FL", "text:DP",
                         "text:N2", "text:N4", "text:N6", "text:D",  "text:T",  "text:TS",
                         "text:CH", "text:VC", "text:OC", "text:BO", "text:BT", "text:BB"};

// Expected row for ID 2: the ID as a number and "empty:" for each of the other 17 columns.
QStringList nulls()
{
    QStringList row{"number:2.0"};
    for (int i = 1; i < Header.size(); ++i)
        row << "empty:";
    return row;
}

} // namespace

class TestExportSheets : public QObject
{
    Q_OBJECT

    std::unique_ptr<ExecFixture> F;
    std::unique_ptr<ResultExports> FExports;

private slots:
    // Each test gets a new fixture. The rows are committed through the other connection, so the
    // window's query sees them.
    void init()
    {
        F = std::make_unique<ExecFixture>();
        EXEC_FIXTURE_SET_UP(*F, Schema);
        F->commitOther(Rows);
        FExports = std::make_unique<ResultExports>(*F->dm, F->prompt, F->mainWindow.get());
    }
    void cleanup()
    {
        FExports.reset();
        F.reset();
    }
    void everyType_data();
    void everyType();
    void xlsxLimits();
};

// The two formats differ in several ways. xlsx writes DATE, TIME and TIMESTAMP as date cells cut
// to milliseconds (12:34:56.7891 becomes 12:34:56.789), BOOLEAN as bool and N6 as a number. ods
// keeps all of these as text. Both keep the 2^53 + 1 bigint and N4's 12345678901234.5678 as text,
// keep CH's padding, and leave the binary blob empty.
void TestExportSheets::everyType_data()
{
    QTest::addColumn<bool>("excel");
    QTest::addColumn<QList<QStringList>>("expected");

    QTest::newRow("xlsx") << true
                          << QList<QStringList>{
                                 Header,
                                 {"number:1.0", "number:-32768.0", "number:2147483647.0",
                                  "text:9007199254740993", "number:1.5", "number:0.1", "number:12.34",
                                  "number:-1234.5678", "number:1.234567", "date:2024-02-29T00:00:00.000",
                                  "date:12:34:56.789", "date:2024-02-29T23:59:59.999", "text:ab   ",
                                  "text:ação \"x\" & <y>", "text:DEADBEEF", "bool:True",
                                  "text:blob text\nline 2", "empty:"},
                                 nulls(),
                                 {"number:3.0", "number:0.0", "number:-7.0", "number:9007199254740992.0",
                                  "number:-2.25", "number:1e+300", "number:0.0", "text:12345678901234.5678",
                                  "number:1e-06", "text:1899-12-31", "date:00:00:00.000",
                                  "text:1800-01-01 10:00:00.0000", "text: a  b", "text:  lead",
                                  "empty:", "bool:False", "empty:", "empty:"}};
    QTest::newRow("ods")
        << false
        << QList<QStringList>{
               Header,
               {"number:1.0", "number:-32768.0", "number:2147483647.0", "text:9007199254740993", "number:1.5",
                "number:0.1", "number:12.34", "number:-1234.5678", "text:1.234567", "text:2024-02-29",
                "text:12:34:56.7891", "text:2024-02-29 23:59:59.9990", "text:ab   ", "text:ação \"x\" & <y>",
                "text:DEADBEEF", "text:TRUE", "text:blob text\nline 2", "empty:"},
               nulls(),
               {"number:3.0", "number:0.0", "number:-7.0", "number:9007199254740992.0", "number:-2.25",
                "number:1e+300", "number:0.0", "text:12345678901234.5678", "text:0.000001", "text:1899-12-31",
                "text:00:00:00.0000", "text:1800-01-01 10:00:00.0000", "text: a  b", "text:  lead",
                "empty:", "text:FALSE", "empty:", "empty:"}};
}

void TestExportSheets::everyType()
{
    QFETCH(bool, excel);
    QFETCH(QList<QStringList>, expected);

    F->runner().ExecSQL(QStringLiteral("select * from ALLT order by ID;"));
    TfrmSelect* w = F->window(1);
    QVERIFY(w);
    const QString path = F->env.path(excel ? QStringLiteral("all.xlsx") : QStringLiteral("all.ods"));
    F->prompt.expectFile(path);
    const QString opened = F->env.path(QStringLiteral("opened"));
    {
        // With no application found, the export saves the file and warns instead of opening it.
        FakeDesktop desktop(QString(), opened); // no application for the type
        if (excel)
            FExports->BtnToExcelClick(*w);
        else
            FExports->BtnToOpenClick(*w);
    }
    QVERIFY(!QFile::exists(opened));
    // Exactly two prompts: the save dialog, then the warning.
    QCOMPARE(F->prompt.kinds(),
             (QList<ScriptedPrompt::Kind>{ScriptedPrompt::Kind::SaveFile, ScriptedPrompt::Kind::Warning}));
    // The suggested file name comes from the queried table, ALLT.
    QCOMPARE(QFileInfo(F->prompt.calls().at(0).details).fileName(),
             excel ? QStringLiteral("ALLT.xlsx") : QStringLiteral("ALLT.ods"));
    const QString warning = excel ? QStringLiteral("Não foi localizado o Excel nesta máquina.")
                                  : QStringLiteral("Não foi localizado o Open Office nesta máquina.");
    QCOMPARE(F->prompt.calls().at(1).text, warning + QStringLiteral("\n\nO arquivo foi salvo em: ") + path);

    QString problem;
    const QList<ReadSheet> sheets = readSheets(path, &problem);
    QVERIFY2(!sheets.isEmpty(), qPrintable(problem));
    QCOMPARE(sheets.size(), 1);
    // Three rows fit in one sheet, named Planilha1.
    QCOMPARE(sheets.first().name, QStringLiteral("Planilha1"));
    QCOMPARE(sheets.first().rows.size(), expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        for (int c = 0; c < Header.size(); ++c)
            QVERIFY2(
                sheets.first().rows.at(r).value(c) == expected.at(r).at(c),
                qPrintable(QStringLiteral("row %1, %2: %3, expected %4")
                               .arg(r)
                               .arg(Header.at(c), sheets.first().rows.at(r).value(c), expected.at(r).at(c))));
    }
}

void TestExportSheets::xlsxLimits()
{
    // Five rows, three per sheet with the header: the rows go on in Planilha2 and Planilha3.
    fb::ColumnInfo text;
    text.name = QStringLiteral("TXT");
    text.kind = fb::ValueKind::Text;
    const QString longText = QString(40000, QLatin1Char('x'));
    // Calls exportXlsx directly with a single text column of five rows. Row 0 is 40000 characters
    // long, and rows 1 to 4 are "r1" to "r4".
    CallbackRowSource rows({text}, {QStringLiteral("TXT")}, 5, [&](int row, int) {
        return fb::Value::fromText(row == 0 ? longText : QStringLiteral("r%1").arg(row));
    });
    const QString path = F->env.path(QStringLiteral("limits.xlsx"));
    XlsxOptions options;
    // The limit counts the header, so each sheet holds two data rows: r0 and r1, then r2 and r3,
    // then r4.
    options.rowsPerSheet = 3;
    QCOMPARE(exportXlsx(rows, path, {}, options), ExportResult::Written);

    QString problem;
    const QList<ReadSheet> sheets = readSheets(path, &problem);
    QVERIFY2(!sheets.isEmpty(), qPrintable(problem));
    QCOMPARE(sheets.size(), 3);
    // The long cell is cut to SheetCellChars characters in all. Its end reports the full length of
    // the original text.
    const QString cut = sheets.at(0).rows.value(1).value(0);
    QCOMPARE(sheets.at(0).name, QStringLiteral("Planilha1"));
    QCOMPARE(sheets.at(0).rows.size(), 3);
    QCOMPARE(cut.size(), 5 + SheetCellChars); // "text:" and a full cell
    QVERIFY2(cut.endsWith(QStringLiteral(" [... cut: 40000 characters in all]")), qPrintable(cut.right(60)));
    QCOMPARE(sheets.at(0).rows.at(2), QStringList{"text:r1"});
    QCOMPARE(sheets.at(1).name, QStringLiteral("Planilha2"));
    QCOMPARE(sheets.at(1).rows, (QList<QStringList>{{"text:TXT"}, {"text:r2"}, {"text:r3"}}));
    QCOMPARE(sheets.at(2).name, QStringLiteral("Planilha3"));
    QCOMPARE(sheets.at(2).rows, (QList<QStringList>{{"text:TXT"}, {"text:r4"}}));
}

QTEST_MAIN(TestExportSheets)
#include "tst_export_sheets.moc"
