// Firebird 4 types in a result window on the real Firebird 4 server: for every value of the
// fixture the grid's text and alignment, the CSV field, the INSERT literal (run back into a copy
// table, the server judging it IS NOT DISTINCT FROM the original), and the .xlsx and .ods cells
// as openpyxl and odfpy read them; and cells edited in the editable copy.
#include "ExecFixture.h"
#include "ExportTestSupport.h"
#include "Fb4Fixture.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "ResultExports.h"
#include "ResultQuery.h"
#include "ResultRows.h"
#include "ResultWindows.h"
#include "ScriptGenerator.h"
#include "StatementRunner.h"
#include "TfrmSelect.h"
#include "TransactionController.h"

#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Every reading test runs this query; ORDER BY ID makes grid and sheet row r match
// Fb4Fixture::rows().at(r), and grid() and sheets() index by that position.
const QString Select = QStringLiteral("select * from NEWT order by ID;");

// Sheet cells of a row: the numbers given by column, else the server's text ("empty:" for null).
QStringList numbersAt(const QStringList& texts, const QMap<int, QString>& numbers)
{
    // Builds one cell per server text, by column index c. A column listed in numbers gives
    // "number:" plus its value. Otherwise an empty text, which is how the fixture marks NULL,
    // gives "empty:", and any other text gives "text:" plus the text. Example: texts {"42", "x",
    // ""} with numbers {{0, "42.0"}} gives {"number:42.0", "text:x", "empty:"}. Keys at or past
    // texts.size() are never read.
    QStringList cells;
    for (int c = 0; c < texts.size(); ++c)
        cells << (numbers.contains(c)     ? QStringLiteral("number:") + numbers.value(c)
                  : texts.at(c).isEmpty() ? QStringLiteral("empty:")
                                          : QStringLiteral("text:") + texts.at(c));
    return cells;
}

// Column indexes in the fixture's texts: 0 I128, 1 N38, 2 D30, 3 DF16, 4 DF34.
QMap<int, QString> sheetNumbers(int id)
{
    // The id selects a fixture row. Rows not listed here return an empty map, so each of their
    // cells is expected as text or empty. Row 5 expects all five numeric columns as numbers, in
    // the form the sheet readers give a double, such as "42.0" and "1.5e+300".
    switch (id) {
    case 2:
        return {{2, "-0.01"}}; // the extremes are text: a double would round them
    case 3:
        return {{0, "0.0"}, {1, "0.0"}, {2, "0.0"}}; // NaN and infinities are text
    case 5:
        return {{0, "42.0"}, {1, "-12.34"}, {2, "123.45"}, {3, "0.1"}, {4, "1.5e+300"}};
    default:
        return {};
    }
}

} // namespace

// F owns the server database, the main window and the scripted prompt. FExports drives the export
// buttons against F's objects. FProblem keeps the reason initTestCase could not set up, so each
// test reports it instead of working on a half-built fixture.
class TestExportFb4 : public QObject
{
    Q_OBJECT

    std::unique_ptr<ExecFixture> F;
    // Built only after setUpOn succeeds, from F->dm, F->prompt and F->mainWindow. cleanupTestCase
    // therefore resets it before any of those.
    std::unique_ptr<ResultExports> FExports;
    QString FProblem;

    // The result window the tests inspect after each ExecSQL; each test checks it with QVERIFY
    // before use.
    TfrmSelect* w() { return F->window(1); }
    QAbstractItemModel* model() { return w()->DBGridConsulta->model(); }
    // qFail only records the failure. The caller must still return, which is why the result is
    // passed back as a bool.
    bool ready()
    {
        if (!FProblem.isEmpty())
            QTest::qFail(qPrintable(FProblem), __FILE__, __LINE__);
        return FProblem.isEmpty();
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void grid_data();
    void grid();
    void csv();
    void insertScriptReadBack_data();
    void insertScriptReadBack();
    void sheets_data();
    void sheets();
    void editedInTheCopy_data();
    void editedInTheCopy();
};

void TestExportFb4::initTestCase()
{
    // Binds server to the Firebird 4 server the macro requires.
    FB_REQUIRE_SERVER4(server);
    F = std::make_unique<ExecFixture>();
    try {
        const QString name = FbTestEnv::createServerDatabase(server, QStringLiteral("window4"));
        // NEWC repeats NEWT's column types and starts empty. insertScriptReadBack fills it from
        // the generated INSERT script.
        F->setUpOn(
            name, server.params(),
            Fb4Fixture::schema() + Fb4Fixture::inserts() +
                QStringList{QStringLiteral("create table NEWC (ID integer not null primary key, I128 int128, "
                                           "N38 numeric(38,4), D30 decimal(30,2), DF16 decfloat(16), "
                                           "DF34 decfloat(34), TTZ time with time zone, "
                                           "TSTZ timestamp with time zone, BI binary(4), VB varbinary(8))")});
    } catch (const std::exception& e) {
        // Stored rather than failed here, so every later test fails with this reason through
        // ready().
        FProblem = QStringLiteral("Firebird 4 server not usable: ") + QString::fromUtf8(e.what());
        return;
    }
    FExports = std::make_unique<ResultExports>(*F->dm, F->prompt, F->mainWindow.get());
}

void TestExportFb4::cleanupTestCase()
{
    // The exports object goes first, since it was built from parts of F.
    FExports.reset();
    if (F && F->other && F->other->isAttached()) {
        // The runner and data module are released before the drop through F->other. This keeps
        // their attachment from holding the database while it is dropped. A failed drop is ignored
        // so the fixture is still destroyed.
        F->exec.reset();
        F->dm.reset();
        try {
            F->other->dropDatabase();
        } catch (const std::exception&) {
        }
    }
    F.reset();
}

// One data row per fixture value. The grid column is c + 1 because grid column 0 is ID, while
// texts start at I128. Right alignment is expected for texts 0 to 4, the five numeric columns, and
// left alignment for the time zone and binary columns.
void TestExportFb4::grid_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("right");
    const QList<Fb4Fixture::Row>& rows = Fb4Fixture::rows();
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).texts.size(); ++c)
            QTest::addRow("%d %s", rows.at(r).id, qPrintable(Fb4Fixture::columns().at(c + 1)))
                << r << c + 1 << rows.at(r).texts.at(c) << (c <= 4);
}

void TestExportFb4::grid()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(bool, right);
    if (!ready())
        return;
    // Each data row reruns the query, so each row checks a fresh window.
    F->runner().ExecSQL(Select);
    QVERIFY(w());
    QCOMPARE(model()->rowCount(), int(Fb4Fixture::rows().size()));
    const QModelIndex cell = model()->index(row, column);
    QCOMPARE(cell.data().toString(), text);
    // Only the right-alignment bit is compared, so vertical alignment flags do not matter.
    const int alignment = cell.data(Qt::TextAlignmentRole).toInt();
    QCOMPARE(bool(alignment & Qt::AlignRight), right);
}

void TestExportFb4::csv()
{
    // Every new type is offered, and each field is the server's exact text.
    if (!ready())
        return;
    F->runner().ExecSQL(Select);
    QVERIFY(w());
    ChooserRun chooser;
    F->prompt.expectModal(chooser.driver(Fb4Fixture::columns(), true));
    const QString path = F->env.path(QStringLiteral("new.csv"));
    F->prompt.expectFile(path);
    FExports->BtnCSVClick(*w());
    // Every column, ID included, must have been offered and then chosen.
    QCOMPARE(chooser.chosen, Fb4Fixture::columns());
    // Expected file: a header of the column names and one line per row, fields separated by '|'
    // and lines ending in CRLF. A NULL gives an empty field, because its fixture text is empty.
    QByteArray expected = Fb4Fixture::columns().join(QLatin1Char('|')).toUtf8() + "\r\n";
    for (const Fb4Fixture::Row& row : Fb4Fixture::rows())
        expected +=
            (QString::number(row.id) + QLatin1Char('|') + row.texts.join(QLatin1Char('|'))).toUtf8() + "\r\n";
    QCOMPARE(fileBytes(path), expected);
}

void TestExportFb4::insertScriptReadBack_data()
{
    QTest::addColumn<QString>("column");
    for (int c = 1; c < Fb4Fixture::columns().size(); ++c)
        QTest::newRow(qPrintable(Fb4Fixture::columns().at(c))) << Fb4Fixture::columns().at(c);
}

void TestExportFb4::insertScriptReadBack()
{
    QFETCH(QString, column);
    if (!ready())
        return;
    fbGuarded([&] {
        // NEWC is filled once, on the first data row that finds it empty. Later rows reuse the
        // committed copy, so the script is neither built nor inserted twice.
        if (F->seenByOthers(QStringLiteral("select count(*) from NEWC")) == QStringList{"0"}) {
            F->runner().ExecSQL(Select);
            QVERIFY(w());
            QueryRows rows(*w()->Query());
            // One INSERT per result row into NEWC, committed through the other connection so the
            // check below sees it.
            const ScriptLines script = MontacomandoInsert(rows, QStringLiteral("NEWC"));
            QCOMPARE(script.lines().size(), Fb4Fixture::rows().size());
            F->commitOther(script.lines());
        }
        // The server's own text of both values: DECFLOAT compares NaN and sNaN oddly, its text does not.
        const bool binary = column == QLatin1String("BI") || column == QLatin1String("VB");
        // Binary columns are compared as they are. The others are compared as varchar(60) text.
        // For DF16 this gives "cast(a.DF16 as varchar(60)) is not distinct from cast(b.DF16 as
        // varchar(60))". IS NOT DISTINCT FROM counts two NULLs as equal, so NULL values must
        // round-trip as NULL to be counted.
        const QString side = binary ? QStringLiteral("%1.%2") : QStringLiteral("cast(%1.%2 as varchar(60))");
        const QString same = side.arg(QStringLiteral("a"), column) +
                             QStringLiteral(" is not distinct from ") + side.arg(QStringLiteral("b"), column);
        // Every fixture row must match on this column.
        QCOMPARE(F->seenByOthers(
                     QStringLiteral("select count(*) from NEWT a join NEWC b on b.ID = a.ID where ") + same),
                 QStringList{QString::number(Fb4Fixture::rows().size())});
    });
}

void TestExportFb4::sheets_data()
{
    QTest::addColumn<bool>("excel");
    QTest::newRow("xlsx") << true;
    QTest::newRow("ods") << false;
}

void TestExportFb4::sheets()
{
    QFETCH(bool, excel);
    if (!ready())
        return;
    F->runner().ExecSQL(Select);
    QVERIFY(w());
    const QString path = F->env.path(excel ? QStringLiteral("new.xlsx") : QStringLiteral("new.ods"));
    F->prompt.expectFile(path);
    {
        // The block ends the fake desktop before the saved file is read back.
        FakeDesktop desktop(QString(), F->env.path(QStringLiteral("opened")));
        if (excel)
            FExports->BtnToExcelClick(*w());
        else
            FExports->BtnToOpenClick(*w());
    }
    QString problem;
    const QList<ReadSheet> sheets = readSheets(path, &problem);
    QVERIFY2(!sheets.isEmpty(), qPrintable(problem));
    // Only the first sheet is checked. Row 0 is the header, so fixture row r is at r + 1.
    const QList<QStringList>& cells = sheets.first().rows;
    QCOMPARE(cells.size(), Fb4Fixture::rows().size() + 1);
    for (int r = 0; r < Fb4Fixture::rows().size(); ++r) {
        const Fb4Fixture::Row& row = Fb4Fixture::rows().at(r);
        // ID is expected as a number in the readers' float form, for example "number:5.0".
        const QStringList expected = QStringList{QStringLiteral("number:%1.0").arg(row.id)} +
                                     numbersAt(row.texts, sheetNumbers(row.id));
        for (int c = 0; c < expected.size(); ++c)
            QVERIFY2(
                cells.at(r + 1).value(c) == expected.at(c),
                qPrintable(QStringLiteral("row %1 %2: %3, expected %4")
                               .arg(row.id)
                               .arg(Fb4Fixture::columns().at(c), cells.at(r + 1).value(c), expected.at(c))));
    }
}

// Column indexes are grid columns, with 0 being ID. stored is the server's text after the post.
// For example, NUMERIC(38,4) pads the typed "...789.5" to "...789.5000".
void TestExportFb4::editedInTheCopy_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("INT128 beyond BIGINT") << 1 << "-99999999999999999999999999"
                                          << "-99999999999999999999999999";
    QTest::newRow("NUMERIC(38,4)") << 2 << "12345678901234567890123456789.5"
                                   << "12345678901234567890123456789.5000";
    QTest::newRow("DECFLOAT(16) infinity") << 4 << "-Infinity"
                                           << "-Infinity";
    QTest::newRow("DECFLOAT(34) digits") << 5 << "1.234567890123456789012345678901234E-100"
                                         << "1.234567890123456789012345678901234E-100";
    QTest::newRow("time zone name") << 7 << "2001-02-03 04:05:06.7000 Europe/Lisbon"
                                    << "2001-02-03 04:05:06.7000 Europe/Lisbon";
}

void TestExportFb4::editedInTheCopy()
{
    // Typed into the editable copy, posted, and stored as typed; the grid shows the stored value.
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    if (!ready())
        return;
    // Only row 6 is selected, so the edited cell is always model row 0.
    F->runner().ExecSQL(QStringLiteral("select * from NEWT where ID = 6;"));
    QVERIFY(w());
    w()->BtnAllowModify->click();
    QTableView* view = w()->DBGridConsulta;
    QWidget* editor = openCellEditor(view, view->model()->index(0, column));
    QVERIFY(editor);
    typeIntoEditor(editor, typed);
    // Return commits the editor's text to the model. processEvents lets that finish before the
    // post.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    w()->NavPost->click();
    QCoreApplication::sendPostedEvents();
    const QString name = Fb4Fixture::columns().at(column);
    // Read in the window's own transaction, so the posted value is seen before any commit. The
    // grid must show the same stored text.
    QCOMPARE(F->seenHere(QStringLiteral("select %1 from NEWT where ID = 6").arg(name)), QStringList{stored});
    QCOMPARE(view->model()->index(0, column).data().toString(), stored);
    // The rollback leaves row 6 unchanged for the next data row and the other tests.
    F->transactions().ActionRollbackExecute();
}

QTEST_MAIN(TestExportFb4)
#include "tst_export_fb4.moc"
