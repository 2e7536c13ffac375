// The object commands through the real main window, connected to a real database.
#include "CatalogController.h"
#include "CatalogGrids.h"
#include "ExecController.h"
#include "FbConnection.h"
#include "FbError.h"
#include "FbStatement.h"
#include "MainWindowFixture.h"
#include "MetaFixture.h"
#include "MetadataController.h"
#include "PasswordProtector.h"
#include "Profiles.h"
#include "ScriptedPrompt.h"
#include "SettingsStore.h"
#include "StatementRunner.h"
#include "StoredProfiles.h"
#include "TAppMain.h"
#include "TDm.h"
#include "TfrmGeneratorValue.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Texts are matched exactly, & of the mnemonic included; null when the menu or item is absent,
// which callers check.
QAction* menuAction(QMenuBar* bar, const QString& menu, const QString& item)
{
    for (QAction* m : bar->actions())
        if (m->text() == menu && m->menu())
            for (QAction* a : m->menu()->actions())
                if (a->text() == item)
                    return a;
    return nullptr;
}

QString tabCaption(const MainWindowUi& ui)
{
    // Caption of the metadata tab wherever it sits among the editor tabs; tests read the object
    // kind and name from it.
    return ui.Editors->PageControlScript->tabText(
        ui.Editors->PageControlScript->indexOf(ui.Editors->TabSheetMetadata));
}

// Reads column 0 of the first row as a 64-bit value; used for count(*) and gen_id queries, which
// return a single row.
qint64 count(TDm& dm, fb::Transaction& t, const QString& sql)
{
    fb::Statement s(dm.IBDatabase, t);
    s.prepare(sql);
    s.open();
    s.fetch();
    return s.value(0).toInt64();
}

} // namespace

class TestMetadataWindow : public QObject, MainWindowFixture
{
    Q_OBJECT

    const MainWindowUi& ui() const { return FWindow->ui(); }
    TDm& dm() { return FWindow->dm(); }

    void clickTable(const QString& item) { clickCatalogTable(ui(), item); }

    // Names are compared after trimming, so trailing padding on the stored name does not matter;
    // -1 when absent.
    int rowOf(TMemTable& table, const QString& name)
    {
        for (int row = 0; row < table.recordCount(); ++row)
            if (table.valueAt(row, table.fieldIndex(QStringLiteral("DbName"))).toString().trimmed() == name)
                return row;
        return -1;
    }

    QPoint cellCentre(QTableView* grid, int row)
    {
        // Scrolling first makes the row visible, so visualRect gives coordinates a click can
        // reach.
        grid->scrollTo(grid->model()->index(row, 0));
        return grid->visualRect(grid->model()->index(row, 0)).center();
    }

private slots:
    void initTestCase()
    {
        // Adds CLIENTES with three rows, which the clear-table tests count, and READINGS to the
        // schema that MetaFixture::create builds.
        const QString problem = createDatabase(
            QStringLiteral("tarnwick-metawindow"), QStringLiteral("meta.fdb"),
            {QStringLiteral("CREATE TABLE CLIENTES (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40))"),
             QStringLiteral("INSERT INTO CLIENTES VALUES (1, 'Ana')"),
             QStringLiteral("INSERT INTO CLIENTES VALUES (2, 'Bia')"),
             QStringLiteral("INSERT INTO CLIENTES VALUES (3, 'Caio')"),
             // Names Firebird 3 takes bare but Firebird 4 reserves.
             QStringLiteral("CREATE TABLE READINGS (ID INTEGER NOT NULL, \"DECFLOAT\" VARCHAR(10), "
                            "\"WINDOW\" INTEGER)")},
            [this] { return MetaFixture::create(FEnv); });
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void init()
    {
        // Each test gets a newly opened window, sized to 1000 by 700 and shown before the test
        // body runs.
        const QString problem = openWindow(QStringLiteral("Meta"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        FWindow->resize(1000, 700);
        QVERIFY(showWindow());
    }

    void cleanup()
    {
        // Anything returned describes unexpected behaviour when the window closed, and fails the
        // test.
        const QString unexpected = closeWindow(Closing::Unclosed);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
    }

    void metadataDatabaseFillsTheTab()
    {
        QAction* action =
            menuAction(FWindow->menuBar(), QStringLiteral("&View"), QStringLiteral("&Metadata Database"));
        QVERIFY(action);
        action->trigger();
        QCOMPARE(ui().Editors->PageControlScript->currentWidget(), ui().Editors->TabSheetMetadata);
        QCOMPARE(tabCaption(ui()), QStringLiteral("Metadata (Database: Meta)"));
        const QString text = ui().Editors->MemoMetadata->text();
        // The database extraction opens with the dialect line and includes a section of system
        // objects.
        QVERIFY(text.startsWith(QLatin1String("SET SQL DIALECT 3;")));
        QVERIFY(text.contains(QLatin1String("CREATE TABLE CLIENTES (")));
        QVERIFY(text.contains(QLatin1String("/* System objects")));
        // The extraction starts the main transaction itself and must leave it committed, not open.
        QVERIFY2(!dm().IBTransaction.isActive(), "started for the extraction and committed");
        // Any busy cursor set for the extraction must be gone afterwards.
        QVERIFY(!QApplication::overrideCursor());
    }

    void tableSelectionShowsItsDdl()
    {
        // Starting on the SQL tab shows that a table click fills the metadata memo without
        // switching tabs.
        ui().Editors->PageControlScript->setCurrentWidget(ui().Editors->TabSheetSql);
        clickTable(QStringLiteral("customers"));
        QCOMPARE(tabCaption(ui()), QStringLiteral("Metadata (Table: CUSTOMERS)"));
        const QString text = ui().Editors->MemoMetadata->text();
        QVERIFY2(text.startsWith(QLatin1String("CREATE TABLE CUSTOMERS (")), qPrintable(text));
        QVERIFY(text.contains(QLatin1String("CONSTRAINT PK_CUSTOMERS PRIMARY KEY (ID)")));
        QCOMPARE(ui().Editors->PageControlScript->currentWidget(), ui().Editors->TabSheetSql);
        clickTable(QStringLiteral("order lines"));
        // The caption keeps the mixed-case name as stored, and the DDL quotes it because of the
        // space and lower case.
        QCOMPARE(tabCaption(ui()), QStringLiteral("Metadata (Table: Order Lines)"));
        QVERIFY(
            ui().Editors->MemoMetadata->text().startsWith(QLatin1String("CREATE TABLE \"Order Lines\" (")));
    }

    void tableDdlQuotesNamesAFirebird4ServerReserves()
    {
        // Both columns must come out quoted in the table's DDL.
        clickTable(QStringLiteral("readings"));
        const QString text = ui().Editors->MemoMetadata->text();
        QVERIFY2(text.contains(QLatin1String("\"DECFLOAT\" VARCHAR(10)")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("\"WINDOW\" INTEGER")), qPrintable(text));
    }

    void procedureFollowsTheGridOnlyOnItsTab()
    {
        QTableView* grid = FWindow->catalog().grids().DBGrid1;
        TMemTable& procedures = dm().cdsStoreProcedure;
        // On the Tables tab, moving the procedures dataset must leave the memo alone; "untouched"
        // reveals whether it was rewritten.
        ui().Catalog->PageControlPrincipal->setCurrentWidget(ui().Catalog->TabSheetTables);
        ui().Editors->MemoMetadata->setText(QStringLiteral("untouched"));
        procedures.moveTo(rowOf(procedures, QStringLiteral("P_ODD")));
        QCOMPARE(ui().Editors->MemoMetadata->text(), QStringLiteral("untouched"));

        ui().Editors->PageControlScript->setCurrentWidget(ui().Editors->TabSheetSql);
        // On its own tab, a click on a procedure row moves the dataset there, fills the memo and,
        // unlike a table click, brings the metadata tab forward.
        ui().Catalog->PageControlPrincipal->setCurrentWidget(ui().Catalog->TabSheetStoredProcedures);
        const int row = rowOf(procedures, QStringLiteral("P_LIST"));
        QVERIFY(row >= 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row));
        QCOMPARE(procedures.recNo(), row);
        QCOMPARE(tabCaption(ui()), QStringLiteral("Metadata (SP: P_LIST)"));
        QCOMPARE(ui().Editors->PageControlScript->currentWidget(), ui().Editors->TabSheetMetadata);
        const QStringList lines = ui().Editors->MemoMetadata->text().split(u'\n');
        // Procedure DDL opens by changing the terminator, so the body can be run as a script.
        QCOMPARE(lines.first(), QStringLiteral("SET TERM ^ ;"));
        QVERIFY(lines.contains(QStringLiteral("CREATE PROCEDURE P_LIST (MIN_ID INTEGER = 0)")));
    }

    void generatorPrompt_data()
    {
        QTest::addColumn<QString>("generator");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("byMenu");
        QTest::addColumn<qint64>("expected");
        // Columns: generator name, text typed into the prompt, OK or Cancel, menu or double click,
        // and the value expected after OK.
        QTest::newRow("100 sets 100") << "SEQ_ORDERS"
                                      << "100" << true << false << qint64(100);
        QTest::newRow("cancel sends nothing") << "SEQ_ORDERS"
                                              << "100" << false << true << qint64(25);
        QTest::newRow("mixed-case delimited") << "Mixed_Seq"
                                              << "42" << true << true << qint64(42);
        // 3000000000 is above 2147483647, the largest 32-bit int, so the value must travel as 64
        // bits; the next row goes near the negative end of qint64.
        QTest::newRow("above 2^31") << "SEQ_ORDERS"
                                    << "3000000000" << true << false << qint64(3000000000);
        QTest::newRow("negative 64-bit")
            << "SEQ_BIG"
            << "-9000000000000000000" << true << false << qint64(-9000000000000000000);
    }

    void generatorPrompt()
    {
        QFETCH(QString, generator);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(bool, byMenu);
        QFETCH(qint64, expected);
        // The user's own uncommitted work, which the prompt must leave alone.
        FWindow->exec().runner().ExecSQL(QStringLiteral("insert into clientes values (99, 'Pending')"));
        QVERIFY(dm().IBTransaction.isActive());

        ui().Catalog->PageControlPrincipal->setCurrentWidget(ui().Catalog->TabSheetGenerators);
        QTableView* grid = FWindow->catalog().grids().DBGridGenerators;
        TMemTable& generators = dm().cdsGenerators;
        const int row = rowOf(generators, generator);
        QVERIFY(row >= 0);
        // The grid's value before the prompt, which the dialog must offer as its starting text and
        // keep on Cancel.
        const qint64 before =
            generators.valueAt(row, generators.fieldIndex(QStringLiteral("DbValue"))).toLongLong();
        QString shownName;
        QString shownValue;
        // Runs when the modal dialog opens: records its label and preset text, replaces the text
        // with the typed value, presses OK or Cancel and hands back the dialog's result.
        FPrompt->expectModal([&](QDialog& d) {
            auto& prompt = dynamic_cast<TfrmGeneratorValue&>(d);
            shownName = prompt.JvLabel1->text();
            shownValue = prompt.valor->text();
            prompt.valor->selectAll();
            QTest::keyClicks(prompt.valor, typed);
            QTest::mouseClick(ok ? prompt.BtnOk : prompt.BtnCancel, Qt::LeftButton);
            return d.result();
        });
        if (byMenu) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row));
            // The action must belong to the generators' popup menu before it is triggered.
            QVERIFY(
                FWindow->metadata().pmGenerators()->actions().contains(FWindow->metadata().Alterarvalor1()));
            FWindow->metadata().Alterarvalor1()->trigger();
        } else {
            // A double click comes after the press of its first click.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row));
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row));
        }
        // No answer left queued means the dialog did open and the callback ran.
        QCOMPARE(FPrompt->pendingAnswers(), 0);
        QCOMPARE(shownName, QStringLiteral("Generator: ") + generator);
        QCOMPARE(shownValue, QString::number(before));

        const int valueColumn = generators.fieldIndex(QStringLiteral("DbValue"));
        // After OK the grid shows the typed value; after Cancel the value it had before.
        QCOMPARE(grid->model()->index(row, valueColumn).data().toLongLong(), ok ? expected : before);
        // A separate transaction sees only committed data, so finding no row 99 shows the user's
        // insert was not committed along with the change.
        fb::Transaction reader(dm().IBDatabase);
        reader.start();
        // Quoting the name lets gen_id find Mixed_Seq as written; a step of 0 reads the value
        // without changing it.
        QCOMPARE(
            count(dm(), reader, QStringLiteral("select gen_id(\"%1\", 0) from rdb$database").arg(generator)),
            ok ? expected : before);
        QCOMPARE(count(dm(), reader, QStringLiteral("select count(*) from clientes where id = 99")),
                 qint64(0));
        reader.commit();
        // The main transaction still holds the pending insert.
        QVERIFY2(dm().IBTransaction.isActive(), "the user's transaction stays open");
        QCOMPARE(
            count(dm(), dm().IBTransaction, QStringLiteral("select count(*) from clientes where id = 99")),
            qint64(1));
        // The internal transaction must not be left open either.
        QVERIFY(!dm().IBTransactionInternal.isActive());
    }

    void valueOutOfRangeKeepsOkOff()
    {
        // Tested on the dialog alone, without the window.
        TfrmGeneratorValue prompt;
        prompt.setValue(7);
        QVERIFY(prompt.BtnOk->isEnabled());
        prompt.valor->selectAll();
        // 9223372036854775808 is one more than the largest qint64, so value() is empty, OK is
        // disabled and the invalid label is shown.
        QTest::keyClicks(prompt.valor, QStringLiteral("9223372036854775808"));
        QVERIFY(!prompt.value());
        QVERIFY(!prompt.BtnOk->isEnabled());
        QVERIFY(!prompt.LabelInvalid->isHidden());
        // Deleting the last digit leaves 922337203685477580, which fits, so value() returns it and
        // OK is enabled again.
        QTest::keyClick(prompt.valor, Qt::Key_Backspace);
        QCOMPARE(prompt.value(), std::optional<qint64>(922337203685477580));
        QVERIFY(prompt.BtnOk->isEnabled());
    }

    void selectFromListsTheColumns()
    {
        ui().Catalog->PageControlPrincipal->setCurrentWidget(ui().Catalog->TabSheetTables);
        // Existing SQL text must be kept; the generated SELECT is appended on a new line.
        ui().Editors->MemoSql->setText(QStringLiteral("-- mine"));
        clickTable(QStringLiteral("clientes"));
        FWindow->catalog().Selectfrom1()->trigger();
        // The columns come in table order after the existing text; the double space before from is
        // part of the generated line.
        QCOMPARE(ui().Editors->MemoSql->text(), QStringLiteral("-- mine\nSelect ID, NOME  from clientes"));
        // The structures dataset is left at its end and no transaction is left open.
        QVERIFY(dm().cdsStructures.eof());
        QVERIFY(!dm().IBTransaction.isActive());
    }

    // The table list's Open runs through the window's statement runner: a result tab with the rows.
    void openFromTheTableListShowsTheRows()
    {
        ui().Catalog->PageControlPrincipal->setCurrentWidget(ui().Catalog->TabSheetTables);
        clickTable(QStringLiteral("clientes"));
        // Open is expected as the first item of the table list's popup menu.
        QAction* open = FWindow->catalog().pmTabelas()->actions().first();
        QCOMPARE(open->text(), QStringLiteral("Open"));
        open->trigger();
        QTabWidget* pages = ui().Results;
        QStringList visible;
        // Only visible tabs are collected, so a hidden result page does not count as shown.
        for (int i = 0; i < pages->count(); ++i)
            if (pages->isTabVisible(i))
                visible << pages->tabText(i);
        QVERIFY2(visible.contains(QStringLiteral("Query1 (clientes)")), qPrintable(visible.join(", ")));
        // Opening a table must not prompt the user.
        QVERIFY2(FPrompt->calls().isEmpty(), qPrintable(ScriptedPrompt::describe(FPrompt->calls())));
    }

    void clearTableAsksFirst()
    {
        ui().Catalog->PageControlPrincipal->setCurrentWidget(ui().Catalog->TabSheetTables);
        clickTable(QStringLiteral("clientes"));
        // Answer No to the confirmation.
        FPrompt->expectYesNo(false);
        FWindow->catalog().Limparosdadosdatabela1()->trigger();
        QCOMPARE(FPrompt->pendingAnswers(), 0);
        const ScriptedPrompt::Call asked = FPrompt->calls().last();
        QVERIFY2(asked.text.contains(QStringLiteral("clientes")), qPrintable(asked.text));
        // defaultNo means the question's default button is No.
        QVERIFY2(asked.defaultNo, "Enter must not empty the table");
        QVERIFY(!dm().IBTransaction.isActive());
        fb::Transaction reader(dm().IBDatabase);
        reader.start();
        // Declining leaves all three rows in place.
        QCOMPARE(count(dm(), reader, QStringLiteral("select count(*) from clientes")), qint64(3));
        reader.commit();
    }

    void alterValueOnlyOnTheGeneratorsGrid()
    {
        QTableView* generators = FWindow->catalog().grids().DBGridGenerators;
        QTableView* procedures = FWindow->catalog().grids().DBGrid1;
        // Only the generators grid takes a custom context menu, so its popup cannot open from
        // another grid.
        QCOMPARE(generators->contextMenuPolicy(), Qt::CustomContextMenu);
        QVERIFY(procedures->contextMenuPolicy() != Qt::CustomContextMenu);
        ui().Catalog->PageControlPrincipal->setCurrentWidget(ui().Catalog->TabSheetStoredProcedures);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                procedures->viewport()->mapToGlobal(QPoint(5, 5)));
        // A right click at (5, 5) on the procedures grid, sent as an event.
        QApplication::sendEvent(procedures->viewport(), &event);
        QVERIFY(!FWindow->metadata().pmGenerators()->isVisible());
    }

    void clearTableThenRollbackKeepsTheRows()
    {
        ui().Catalog->PageControlPrincipal->setCurrentWidget(ui().Catalog->TabSheetTables);
        clickTable(QStringLiteral("clientes"));
        // Answer Yes: the rows are deleted inside the user's transaction, which stays open.
        FPrompt->expectYesNo(true);
        FWindow->catalog().Limparosdadosdatabela1()->trigger();
        QCOMPARE(FPrompt->pendingAnswers(), 0);
        QVERIFY(dm().IBTransaction.isActive());
        // Within that transaction the table is already empty.
        QCOMPARE(count(dm(), dm().IBTransaction, QStringLiteral("select count(*) from clientes")), qint64(0));
        QVERIFY(ui().ActionRollback->isEnabled());
        // Rolling back ends the transaction, and a new reader finds the three rows again.
        ui().ActionRollback->trigger();
        QVERIFY(!dm().IBTransaction.isActive());
        fb::Transaction reader(dm().IBDatabase);
        reader.start();
        QCOMPARE(count(dm(), reader, QStringLiteral("select count(*) from clientes")), qint64(3));
        reader.commit();
    }

    void extractionWithoutConnectionFailsAndRestoresTheCursor()
    {
        ui().PopupDB->actions().first()->trigger(); // << Disconnected >>
        QVERIFY(!dm().isConnected());
        ui().Editors->MemoMetadata->setText(QStringLiteral("kept"));
        // Extraction without a connection must raise fb::Error.
        QVERIFY_THROWS_EXCEPTION(fb::Error, FWindow->metadata().ActionMetadataExecute());
        // The busy cursor is removed even though the extraction threw.
        QVERIFY(!QApplication::overrideCursor());
        // A failed extraction leaves the memo as it was.
        QCOMPARE(ui().Editors->MemoMetadata->text(), QStringLiteral("kept"));
    }
};

QTEST_MAIN(TestMetadataWindow)
#include "tst_metadata_window.moc"
