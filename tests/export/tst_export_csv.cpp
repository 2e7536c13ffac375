// CSV export of result windows against embedded Firebird: the chooser, the file format,
// cancelling, failures, and streaming of results not yet fetched.
#include "ExecFixture.h"
#include "ExportCommon.h"
#include "ExportTestSupport.h"
#include "ResultExports.h"
#include "ResultQuery.h"
#include "ResultWindows.h"
#include "StatementRunner.h"
#include "TfrmSelect.h"

#include <QDir>
#include <QtTest>

namespace {

// ID is not selected, so the chooser and the file only ever see these seven columns, in this
// order.
const QString Select = QStringLiteral("select A, B, C, D, F, G, H from E;");

// 10,000 rows numbered from 0, more than a window fetches at first.
const QString Numbers = QStringLiteral(
    "with recursive d(n) as (select 0 from rdb$database union all select n + 1 from d where n < 9) "
    "select a.n * 1000 + b.n * 100 + c.n * 10 + e.n as N, 'row ' || (a.n * 1000 + b.n * 100 + c.n * 10 + "
    "e.n) "
    "as T from d a, d b, d c, d e order by 1");

} // namespace

// Each test gets a fresh fixture and ResultExports from init(); run() executes SQL through the
// fixture and returns the first result window.
class TestExportCsv : public QObject
{
    Q_OBJECT

    std::unique_ptr<ExecFixture> F;
    // Built on the fixture's dm, prompt and main window, so it must be destroyed before F.
    std::unique_ptr<ResultExports> FExports;

    TfrmSelect* run(const QString& sql)
    {
        F->runner().ExecSQL(sql);
        // Null when the statement opened no result window; callers check it with QVERIFY.
        return F->window(1);
    }
    // The default name out.csv matches the ".out.csv*" pattern that the leftover-temporary-file
    // checks look for.
    QString target(const QString& name = QStringLiteral("out.csv")) { return F->env.path(name); }

private slots:
    void init();
    void cleanup();
    void csv_data();
    void csv();
    void valuesAsShown_data();
    void valuesAsShown();
    void offeredColumnsAndCaptions();
    void noQueryToExport();
    void unwritablePathGivesClearError();
    void linkedFileIsWrittenThroughTheLink();
    void failureMidwayKeepsExistingFile();
    void resultNotYetFetchedIsFetchedFromItsCursor();
    void editableCopyIsExported();
};

void TestExportCsv::init()
{
    F = std::make_unique<ExecFixture>();
    // D (BLOB), F (BOOLEAN) and G (NUMERIC(18,6)) are the types the chooser leaves out; ID comes
    // last, so each VALUES list ends with it.
    EXEC_FIXTURE_SET_UP(*F,
                        {QStringLiteral("create table E (A varchar(40), B integer, C date, "
                                        "D blob sub_type text, F boolean, G numeric(18,6), H numeric(18,4), "
                                        "ID integer not null primary key)")});
    FExports = std::make_unique<ResultExports>(*F->dm, F->prompt, F->mainWindow.get());
}

void TestExportCsv::cleanup()
{
    // FExports holds references into *F, so it is reset first.
    FExports.reset();
    F.reset();
}

void TestExportCsv::csv_data()
{
    // Each row gives the data inserted, the columns picked, whether Exportar is pressed, whether
    // the save dialog returns a path, the expected bytes and the information messages.
    QTest::addColumn<QStringList>("rows"); // VALUES lists for E
    QTest::addColumn<QStringList>("pick");
    QTest::addColumn<bool>("exportPressed");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QByteArray>("expected"); // empty: no file at all
    QTest::addColumn<QStringList>("messages");

    const QStringList abc{"A", "B", "C"};
    // An empty table still gives the header line with its CRLF.
    QTest::newRow("no rows: only the header")
        << QStringList{} << abc << true << true << QByteArray("A|B|C\r\n") << QStringList{};
    // The bar is the field separator, so a value that contains one is enclosed in quotes.
    QTest::newRow("bar inside a value is quoted")
        << QStringList{"('a|b', 1, '2024-01-02', null, null, null, null, 1)"} << abc << true << true
        << QByteArray("A|B|C\r\n\"a|b\"|1|2024-01-02\r\n") << QStringList{};
    QTest::newRow("quotes are doubled")
        << QStringList{"('say \"hi\"', 2, null, null, null, null, null, 1)"} << QStringList{"A", "B"} << true
        << true << QByteArray("A|B\r\n\"say \"\"hi\"\"\"|2\r\n") << QStringList{};
    // LF and CRLF inside values are kept verbatim within quotes, while each record still ends with
    // CRLF.
    QTest::newRow("line breaks are quoted")
        << QStringList{"('l1' || ascii_char(10) || 'l2', 3, null, null, null, null, null, 1)",
                       "('x' || ascii_char(13) || ascii_char(10) || 'y', 4, null, null, null, null, null, 2)"}
        << QStringList{"A", "B"} << true << true << QByteArray("A|B\r\n\"l1\nl2\"|3\r\n\"x\r\ny\"|4\r\n")
        << QStringList{};
    // The pick order C, A does not matter: fields follow the query's column order, giving A|C.
    QTest::newRow("chosen C, A: result order A|C")
        << QStringList{"('plain', 5, '2024-01-02', null, null, null, 12.5, 1)"} << QStringList{"C", "A"}
        << true << true << QByteArray("A|C\r\nplain|2024-01-02\r\n") << QStringList{};
    // Null B and C give empty fields between bars, and H keeps the four decimals of NUMERIC(18,4):
    // -0.0100, not -0.01.
    QTest::newRow("null date is an empty field; exact decimals kept")
        << QStringList{"('x', null, null, null, null, null, -0.0100, 1)"} << QStringList{"A", "C", "H", "B"}
        << true << true << QByteArray("A|B|C|H\r\nx|||-0.0100\r\n") << QStringList{};
    // Cancelling in the chooser means no save dialog is asked and no file is written; `saved`
    // plays no part here.
    QTest::newRow("cancel in the chooser") << QStringList{"('x', 1, null, null, null, null, null, 1)"} << abc
                                           << false << true << QByteArray() << QStringList{};
    QTest::newRow("cancel in the save dialog") << QStringList{"('x', 1, null, null, null, null, null, 1)"}
                                               << abc << true << false << QByteArray() << QStringList{};
    // With nothing picked the export shows this information and stops before the save dialog.
    QTest::newRow("nothing chosen") << QStringList{"('x', 1, null, null, null, null, null, 1)"}
                                    << QStringList{} << true << true << QByteArray()
                                    << QStringList{"Selecione pelo menos um campo para exportação."};
}

void TestExportCsv::csv()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, pick);
    QFETCH(bool, exportPressed);
    QFETCH(bool, saved);
    QFETCH(QByteArray, expected);
    QFETCH(QStringList, messages);

    QStringList inserts;
    for (const QString& values : rows)
        inserts << QStringLiteral("insert into E values ") + values;
    // The rows are committed before the select runs, so the query sees them.
    F->commitOther(inserts);
    TfrmSelect* w = run(Select);
    QVERIFY(w);

    ChooserRun chooser;
    F->prompt.expectModal(chooser.driver(pick, exportPressed));
    const QString path = target();
    // An empty answer from the save dialog counts as cancelling it.
    F->prompt.expectFile(saved ? path : QString());
    FExports->BtnCSVClick(*w);

    // The chosen list keeps the order in which the columns were moved, so it must equal pick as
    // given.
    QCOMPARE(chooser.chosen, pick);
    // A file exists exactly when expected bytes are given, so an empty expectation checks that
    // none was created.
    QCOMPARE(QFile::exists(path), !expected.isEmpty());
    if (!expected.isEmpty())
        QCOMPARE(fileBytes(path), expected);
    QStringList shown;
    bool asked = false;
    // Collects the information texts and checks the file name suggested in each save dialog, which
    // call.details carries as a path.
    for (const ScriptedPrompt::Call& call : F->prompt.calls()) {
        if (call.kind == ScriptedPrompt::Kind::Information)
            shown << call.text;
        if (call.kind == ScriptedPrompt::Kind::SaveFile) {
            asked = true;
            // The table's name is offered as the file name.
            QCOMPARE(QFileInfo(call.details).fileName(), QStringLiteral("E.csv"));
        }
    }
    QCOMPARE(shown, messages);
    // The save dialog is asked only when Exportar was pressed and at least one column was chosen.
    QCOMPARE(asked, exportPressed && !pick.isEmpty());
    // No temporary file is left beside it.
    QCOMPARE(QDir(F->env.dir()).entryList({QStringLiteral(".out.csv*")}, QDir::Files | QDir::Hidden),
             QStringList());
}

void TestExportCsv::valuesAsShown_data()
{
    // A SQL expression and the exact bytes its CSV field must hold.
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QByteArray>("field");

    QTest::newRow("smallint") << "cast(-32768 as smallint)" << QByteArray("-32768");
    QTest::newRow("integer zero") << "cast(0 as integer)" << QByteArray("0");
    QTest::newRow("bigint minimum") << "cast(-9223372036854775808 as bigint)"
                                    << QByteArray("-9223372036854775808");
    QTest::newRow("numeric below one") << "cast(0.05 as numeric(9,2))" << QByteArray("0.05");
    // NUMERIC(18,4) keeps its scale: -7.5 is written -7.5000.
    QTest::newRow("numeric negative") << "cast(-7.5 as numeric(18,4))" << QByteArray("-7.5000");
    QTest::newRow("numeric large") << "cast(123456789012.3456 as numeric(18,4))"
                                   << QByteArray("123456789012.3456");
    // Firebird stores precision 4 as a SMALLINT, so the scale is applied to a 16-bit value: -15
    // with scale 1 gives -1.5.
    QTest::newRow("numeric in a smallint") << "cast(-1.5 as numeric(4,1))" << QByteArray("-1.5");
    // The shortest text that reads back as the same double: 0.1, not its long decimal expansion.
    QTest::newRow("double shortest") << "cast(0.1 as double precision)" << QByteArray("0.1");
    QTest::newRow("double exponent") << "cast(-1e300 as double precision)" << QByteArray("-1e+300");
    QTest::newRow("float shortest") << "cast(3.14 as float)" << QByteArray("3.14");
    QTest::newRow("first date") << "date '0001-01-01'" << QByteArray("0001-01-01");
    QTest::newRow("last date") << "date '9999-12-31'" << QByteArray("9999-12-31");
    QTest::newRow("time with ten-thousandths") << "time '23:59:59.9999'" << QByteArray("23:59:59.9999");
    // Times always show four fractional digits (ten-thousandths of a second), even at midnight.
    QTest::newRow("midnight") << "time '00:00:00'" << QByteArray("00:00:00.0000");
    // The .012 of the literal appears as .0120, the same four digits as a time.
    QTest::newRow("timestamp") << "timestamp '2024-02-29 13:04:05.012'"
                               << QByteArray("2024-02-29 13:04:05.0120");
    QTest::newRow("non-ASCII text in UTF-8")
        << "_utf8 'ação ½ € 😀'" << QByteArray("a\xC3\xA7\xC3\xA3o \xC2\xBD \xE2\x82\xAC \xF0\x9F\x98\x80");
    // CHAR(4) pads 'ab' with two spaces, and they stay in the field.
    QTest::newRow("char keeps its padding") << "cast('ab' as char(4))" << QByteArray("ab  ");
    // The bar forces quoting and the inner quotes are doubled; the text is written as UTF-8 bytes.
    QTest::newRow("quoted non-ASCII") << "_utf8 'é|\"ü\"'" << QByteArray("\"\xC3\xA9|\"\"\xC3\xBC\"\"\"");
    // An empty value gives an empty last field, so the line is "1|" followed by CRLF.
    QTest::newRow("empty text") << "cast('' as varchar(5))" << QByteArray("");
}

// Each type's field is the text the grid shows for the value.
void TestExportCsv::valuesAsShown()
{
    QFETCH(QString, expression);
    QFETCH(QByteArray, field);

    // K is the first column, so picking V before K still writes K|V.
    TfrmSelect* w =
        run(QStringLiteral("select 1 as K, ") + expression + QStringLiteral(" as V from rdb$database;"));
    QVERIFY(w);
    ChooserRun chooser;
    F->prompt.expectModal(chooser.driver({"V", "K"}, true));
    F->prompt.expectFile(target());
    FExports->BtnCSVClick(*w);
    QCOMPARE(fileBytes(target()), QByteArray("K|V\r\n1|") + field + QByteArray("\r\n"));
}

void TestExportCsv::offeredColumnsAndCaptions()
{
    TfrmSelect* w = run(Select);
    QVERIFY(w);
    ChooserRun chooser;
    // Nothing is picked and the chooser is cancelled; the run only records what the chooser
    // offered and its captions.
    F->prompt.expectModal(chooser.driver({}, false));
    FExports->BtnCSVClick(*w);
    // The BLOB, the BOOLEAN and the NUMERIC with six decimals are not offered.
    QCOMPARE(chooser.offered, (QStringList{"A", "B", "C", "H"}));
    // The title comes first, then the labels in findChildren order, then the texts of the two
    // buttons.
    QCOMPARE(chooser.captions, (QStringList{"Exportação de dados", "Campos disponíveis",
                                            "Campos selecionados", "Exportar", "Cancelar"}));
}

void TestExportCsv::noQueryToExport()
{
    TfrmSelect* w = run(Select);
    QVERIFY(w);
    // With the query closed the window has nothing to export, so only an information is shown and
    // no chooser appears.
    w->closeQuery();
    FExports->BtnCSVClick(*w);
    QCOMPARE(F->prompt.kinds(), QList<ScriptedPrompt::Kind>{ScriptedPrompt::Kind::Information});
    QCOMPARE(F->prompt.calls().at(0).text, QStringLiteral("No query is actived to export."));
}

void TestExportCsv::unwritablePathGivesClearError()
{
    F->commitOther({QStringLiteral("insert into E values ('x', 1, null, null, null, null, null, 1)")});
    TfrmSelect* w = run(Select);
    QVERIFY(w);
    // A folder no one can create files in, even the superuser.
    const QString path = QStringLiteral("/proc/tarnwick-export.csv");
    ChooserRun chooser;
    F->prompt.expectModal(chooser.driver({"A"}, true));
    F->prompt.expectFile(path);
    // The failure leaves BtnCSVClick as an ExportError, not as a prompt; its message starts with
    // the quoted path.
    try {
        FExports->BtnCSVClick(*w);
        QFAIL("no error for an unwritable path");
    } catch (const ExportError& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Cannot write the file \"%1\": ").arg(path)),
                 qPrintable(e.message()));
    }
    // No file is created at the path, even partly.
    QVERIFY(!QFile::exists(path));
}

// The path the dialog gives is a link: the file it names gets the export, the link stays.
void TestExportCsv::linkedFileIsWrittenThroughTheLink()
{
    F->commitOther({QStringLiteral("insert into E values ('x', 1, null, null, null, null, null, 1)")});
    TfrmSelect* w = run(Select);
    QVERIFY(w);
    QVERIFY(QDir(F->env.dir()).mkpath(QStringLiteral("real")));
    const QString real = F->env.path(QStringLiteral("real/data.csv"));
    {
        QFile old(real);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const QString link = target(QStringLiteral("link.csv"));
    // The link target is relative, so it resolves against the link's own folder, which holds
    // real/.
    QVERIFY(QFile::link(QStringLiteral("real/data.csv"), link));
    ChooserRun chooser;
    F->prompt.expectModal(chooser.driver({"A", "B"}, true));
    F->prompt.expectFile(link);
    FExports->BtnCSVClick(*w);
    // The link is still a link, so the export replaced the contents of the file it names ("old"),
    // not the link itself.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(fileBytes(real), QByteArray("A|B\r\nx|1\r\n"));
    // Only data.csv is in real/: no temporary file is left beside the file the link names.
    QCOMPARE(QDir(F->env.path(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{"data.csv"});
}

void TestExportCsv::failureMidwayKeepsExistingFile()
{
    // The existing content must survive an export that fails partway through.
    const QString path = target();
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content\r\n");
    }
    // The 5001st row divides by zero, long after the first rows were shown and written.
    TfrmSelect* w =
        run(QStringLiteral("select N, 10 / (N - 5000) as Q from (") + Numbers + QStringLiteral(");"));
    QVERIFY(w);
    // The failing row has not been fetched yet, so the error arises while the export fetches the
    // rest.
    QVERIFY(!w->Query()->atEnd());
    ChooserRun chooser;
    F->prompt.expectModal(chooser.driver({"N", "Q"}, true));
    F->prompt.expectFile(path);
    // Any std::exception passes this check; what it tests is that the old file and the absence of
    // temporary files come after.
    QVERIFY_THROWS_EXCEPTION(std::exception, FExports->BtnCSVClick(*w));
    QCOMPARE(fileBytes(path), QByteArray("old content\r\n"));
    QCOMPARE(QDir(F->env.dir()).entryList({QStringLiteral(".out.csv*")}, QDir::Files | QDir::Hidden),
             QStringList());
}

void TestExportCsv::resultNotYetFetchedIsFetchedFromItsCursor()
{
    // Numbers gives 10,000 rows, N from 0 to 9999 with T "row N".
    TfrmSelect* w = run(QStringLiteral("select N, T from (") + Numbers + QStringLiteral(");"));
    QVERIFY(w);
    const int shown = w->Query()->rowCount();
    // Fewer rows were fetched than exist, so the export has to fetch the rest itself.
    QVERIFY(shown < 10000);
    ChooserRun chooser;
    F->prompt.expectModal(chooser.driver({"T", "N"}, true));
    const QString path = target();
    F->prompt.expectFile(path);
    FExports->BtnCSVClick(*w);

    // Splitting on '\n' leaves the '\r' of each CRLF at the end of every line.
    const QList<QByteArray> lines = fileBytes(path).split('\n');
    QCOMPARE(lines.size(), 10002); // header, 10,000 rows, nothing after the last line end
    QCOMPARE(lines.first(), QByteArray("N|T\r"));
    QCOMPARE(lines.at(1), QByteArray("0|row 0\r"));
    // Index 0 is the header, so index 10000 is the last row, 9999.
    QCOMPARE(lines.at(10000), QByteArray("9999|row 9999\r"));
    QCOMPARE(lines.last(), QByteArray());
    // The rest came from the query's own cursor, not a second run: the grid holds them too.
    QCOMPARE(w->Query()->rowCount(), 10000);
    QVERIFY(w->Query()->atEnd());
}

void TestExportCsv::editableCopyIsExported()
{
    F->commitOther({QStringLiteral("insert into E values ('first', 1, null, null, null, null, null, 1)")});
    TfrmSelect* w = run(Select);
    QVERIFY(w);
    // Allow modify takes the copy, and the export reads that copy from now on.
    w->BtnAllowModifyClick();
    QVERIFY(w->isEditMode());
    // Committed after the copy was read: a new run of the query would see it, the copy does not.
    F->commitOther({QStringLiteral("insert into E values ('later', 2, null, null, null, null, null, 2)")});
    ChooserRun chooser;
    F->prompt.expectModal(chooser.driver({"A", "B"}, true));
    F->prompt.expectFile(target());
    FExports->BtnCSVClick(*w);
    // Only the row committed before the copy is in the file.
    QCOMPARE(fileBytes(target()), QByteArray("A|B\r\nfirst|1\r\n"));
}

// The tests create windows, so QTEST_MAIN provides the application object they need.
QTEST_MAIN(TestExportCsv)
#include "tst_export_csv.moc"
