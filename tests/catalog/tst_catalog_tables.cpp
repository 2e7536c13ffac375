// The table list: filters, the system-table switch, selection, opening, restoring and
// the update command, against a real embedded database.
#include "CatalogWindow.h"
#include "StructurePanel.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QtTest>

namespace {

// The six user tables as listed with no filter: lower-cased, in name order, the view v_clientes
// among them and the delimited table shown with its blank.
const QStringList kAllTables{"boletos", "clientes", "expedicao", "order items", "pedidos", "v_clientes"};

// Returns the first action whose caption equals the text exactly, or nullptr when none does.
QAction* actionNamed(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

// Each test runs against a window opened in init and dropped in cleanup, so counters such as
// executed and metadataAsked start over for every test.
class TestCatalogTables : public QObject, CatalogWindowTest
{
    Q_OBJECT

    CatalogController& controller() { return *FWin->controller; }
    CatalogView& view() { return FWin->view; }

    // Sets the mode combo, the filter text and the system-table switch without rebuilding the
    // list; the tests call UpdateTables or send a key themselves. Mode 0 is "begins", 1 "contains"
    // and 2 "field", as the row names below use them.
    void setFilter(int mode, const QString& text, bool internal = false)
    {
        view().comboFilter->setCurrentIndex(mode);
        view().EditFilter->setText(text);
        view().InternalTables1->setChecked(internal);
    }
    // Viewport coordinates of a row; a mouse click only lands on it once the window has been shown
    // and exposed.
    QRect itemRect(int row) { return view().ListTables->visualItemRect(view().ListTables->item(row)); }

private slots:
    // The failure message carries the fixture's reason the window could not be opened.
    void init() { QVERIFY2(openWindow(Read::Details), qPrintable(FWhy)); }
    void cleanup() { FWin.reset(); }

    // An empty word passes every table in "begins" mode but none in "contains", and "field" with
    // no text lists nothing. Matched words are wrapped in bold tags in lower case, so "CLI;PED"
    // gives the same items as "cli;ped". A lone "b" is never wrapped, because "<b>b</b>" would
    // collide with the tag itself.
    void filters_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("begins, empty") << 0 << "" << kAllTables;
        QTest::newRow("contains, empty") << 1 << "" << kAllTables;
        QTest::newRow("field, empty") << 2 << "" << QStringList{};
        QTest::newRow("begins, ;") << 0 << ";" << kAllTables;
        QTest::newRow("contains, ;") << 1 << ";" << QStringList{};
        QTest::newRow("begins, blanks") << 0 << "   " << kAllTables;
        QTest::newRow("contains, blanks") << 1 << "   " << QStringList{};
        QTest::newRow("begins, two words")
            << 0 << "cli;ped" << QStringList{"<b>cli</b>entes", "<b>ped</b>idos"};
        QTest::newRow("begins, upper case typed")
            << 0 << "CLI;PED" << QStringList{"<b>cli</b>entes", "<b>ped</b>idos"};
        QTest::newRow("contains, inside") << 1 << "ped" << QStringList{"ex<b>ped</b>icao", "<b>ped</b>idos"};
        QTest::newRow("contains, view too")
            << 1 << "cli" << QStringList{"<b>cli</b>entes", "v_<b>cli</b>entes"};
        QTest::newRow("begins, b unmarked") << 0 << "b" << QStringList{"boletos"};
        QTest::newRow("begins, B unmarked") << 0 << "B" << QStringList{"boletos"};
        QTest::newRow("contains, b unmarked")
            << 1 << "b;ped" << QStringList{"boletos", "ex<b>ped</b>icao", "<b>ped</b>idos"};
        // By the column's position: first column first.
        QTest::newRow("field, by position")
            << 2 << "codigo" << QStringList{"expedicao", "pedidos", "clientes"};
        // A word longer than every column name matches no column, so no table is listed.
        QTest::newRow("field, longer than any name") << 2 << QString(40, QLatin1Char('x')) << QStringList{};
        // A single quote inside the column name still just finds nothing.
        QTest::newRow("field, quote in text") << 2 << "o'x" << QStringList{};
        // The delimited table "Order Items" is matched through its lower-cased text with the blank
        // kept.
        QTest::newRow("begins, delimited") << 0 << "order" << QStringList{"<b>order</b> items"};
    }
    // Besides the item texts, every filter must leave the label counting the rows, the first row
    // current (or -1 on an empty list) and the internal transaction closed.
    void filters()
    {
        QFETCH(int, mode);
        QFETCH(QString, filter);
        QFETCH(QStringList, items);
        setFilter(mode, filter);
        controller().UpdateTables();
        QCOMPARE(FWin->itemTexts(), items);
        QCOMPARE(view().LabelTables->text(), QStringLiteral("Tables %1").arg(items.size()));
        QCOMPARE(view().ListTables->currentRow(), items.isEmpty() ? -1 : 0);
        QVERIFY(!FWin->dm.IBTransactionInternal.isActive());
        // A single table opens its rows at once.
        QCOMPARE(FWin->executed.size(), items.size() == 1 ? 1 : 0);
        // The structure of the selected table is read once whenever a row could be made current.
        QCOMPARE(FWin->metadataAsked.size(), items.isEmpty() ? 0 : 1);
    }

    // A regular name is written as listed, in lower case; a name that needs delimiting is written
    // quoted in its stored case.
    void oneTableOpensItsRows_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("sql");
        QTest::newRow("regular, lower case as listed") << "bol"
                                                       << "Select * from boletos;";
        QTest::newRow("delimited") << "order"
                                   << "Select * from \"Order Items\";";
    }
    // Filtering down to one table both runs its Select and fills the structure table.
    void oneTableOpensItsRows()
    {
        QFETCH(QString, filter);
        QFETCH(QString, sql);
        setFilter(0, filter);
        controller().UpdateTables();
        QCOMPARE(FWin->executed, QStringList{sql});
        QVERIFY(FWin->dm.cdsStructures.recordCount() > 0);
    }

    // An empty "absent" column means nothing is checked missing. The last row shows that field
    // mode finds a system table by its column rdb$relation_name even with the switch off.
    void systemTables_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("internal");
        QTest::addColumn<QString>("present");
        QTest::addColumn<QString>("absent");
        QTest::newRow("switch off") << 0 << "" << false << "clientes"
                                    << "rdb$relations";
        QTest::newRow("switch on") << 0 << "" << true << "rdb$relations"
                                   << "";
        QTest::newRow("switch on, marked") << 0 << "rdb$rel" << true << "<b>rdb$rel</b>ations"
                                           << "clientes";
        QTest::newRow("field ignores the switch") << 2 << "rdb$relation_name" << false << "rdb$relations"
                                                  << "clientes";
    }
    void systemTables()
    {
        QFETCH(int, mode);
        QFETCH(QString, filter);
        QFETCH(bool, internal);
        QFETCH(QString, present);
        QFETCH(QString, absent);
        // The third argument sets the system-table switch before the rebuild.
        setFilter(mode, filter, internal);
        controller().UpdateTables();
        const QStringList items = FWin->itemTexts();
        QVERIFY2(items.contains(present), qPrintable(items.join(QLatin1Char(','))));
        if (!absent.isEmpty())
            QVERIFY(!items.contains(absent));
        QCOMPARE(view().LabelTables->text(), QStringLiteral("Tables %1").arg(items.size()));
    }

    // Triggering the QAction both flips its check mark and rebuilds the list.
    // ActionInternalTablesExecute then flips the mark back itself and rebuilds again, which drops
    // the system tables.
    void switchCommandRebuilds()
    {
        setFilter(0, QString());
        view().InternalTables1->trigger(); // the menu: Qt flips the mark
        QVERIFY(view().InternalTables1->isChecked());
        QVERIFY(FWin->itemTexts().contains(QStringLiteral("rdb$relations")));
        controller().ActionInternalTablesExecute();
        QVERIFY(!view().InternalTables1->isChecked());
        QCOMPARE(FWin->itemTexts(), kAllTables);
    }

    // Only Return in the filter box or a mode picked from the keyboard rebuilds the list. Setting
    // the index from code does not. Key_Up from index 1 picks index 0 and rebuilds with the same
    // single match. The later Key_Down from 0 picks "contains", which adds expedicao.
    void enterAndModeChoiceRebuild()
    {
        setFilter(0, QString());
        view().EditFilter->setText(QStringLiteral("ped"));
        QVERIFY(FWin->itemTexts().isEmpty()); // typing alone changes nothing
        QTest::keyClick(view().EditFilter, Qt::Key_Return);
        QCOMPARE(FWin->itemTexts(), QStringList{QStringLiteral("<b>ped</b>idos")});
        view().comboFilter->setCurrentIndex(1); // set by the program: no rebuild
        QCOMPARE(FWin->itemTexts().size(), 1);
        QTest::keyClick(view().comboFilter, Qt::Key_Up); // chosen by the user
        QCOMPARE(view().comboFilter->currentIndex(), 0);
        // The index is already 0 here, so this call emits no change and cannot rebuild on its own.
        view().comboFilter->setCurrentIndex(0);
        QTest::keyClick(view().comboFilter, Qt::Key_Down);
        QCOMPARE(FWin->itemTexts(), (QStringList{"ex<b>ped</b>icao", "<b>ped</b>idos"}));
    }

    // Once the connection is gone, UpdateTables leaves the earlier list alone, even though "zz"
    // would otherwise empty it.
    void notConnectedKeepsTheList()
    {
        setFilter(0, QString());
        controller().UpdateTables();
        FWin->dm.disconnect();
        view().EditFilter->setText(QStringLiteral("zz"));
        controller().UpdateTables();
        QCOMPARE(FWin->itemTexts(), kAllTables);
    }

    // A plain click only selects the table and reads its structure: metadataAsked gets the
    // upper-case stored name, and pedidos' first column is NUMERO. A Ctrl+click also runs its
    // Select, after which clientes' structure has four columns.
    void clickShowsStructureCtrlClickOpens()
    {
        setFilter(0, QStringLiteral("cli;ped"));
        controller().UpdateTables();
        FWin->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWin->window));
        QWidget* viewport = view().ListTables->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, itemRect(1).center());
        QCOMPARE(FWin->currentItemText(), QStringLiteral("<b>ped</b>idos"));
        QCOMPARE(FWin->metadataAsked.last(), QStringLiteral("PEDIDOS"));
        QCOMPARE(FWin->dm.cdsStructures.asString(QStringLiteral("DbName")), QStringLiteral("NUMERO"));
        QVERIFY(FWin->executed.isEmpty());
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, itemRect(0).center());
        QCOMPARE(FWin->executed, QStringList{QStringLiteral("Select * from clientes;")});
        QCOMPARE(FWin->metadataAsked.last(), QStringLiteral("CLIENTES"));
        QCOMPARE(FWin->dm.cdsStructures.recordCount(), 4);
        // Clicking pedidos again without Ctrl must not run a second Select.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, itemRect(1).center()); // Ctrl released
        QCOMPARE(FWin->executed.size(), 1);
    }

    // The keyboard goes through the same selection path as the mouse, asking for one structure per
    // real move.
    void arrowKeysSelectLikeAClick()
    {
        setFilter(0, QStringLiteral("cli;ped"));
        controller().UpdateTables();
        // UpdateTables has already asked once for the first row, so the count is taken as a base.
        const int asked = FWin->metadataAsked.size();
        QTest::keyClick(view().ListTables, Qt::Key_Down);
        QCOMPARE(FWin->currentItemText(), QStringLiteral("<b>ped</b>idos"));
        QCOMPARE(FWin->metadataAsked.size(), asked + 1);
        QTest::keyClick(view().ListTables, Qt::Key_Down); // already the last: nothing moves
        QCOMPARE(FWin->metadataAsked.size(), asked + 1);
    }

    // A double-click appends the Select of the current table to the SQL editor on a new line and
    // runs nothing. Quoting follows the same rule as opening. With no current row, neither a
    // double-click nor OpenSelectedTable adds a line, so the editor keeps its three lines.
    void doubleClickAppendsSelect()
    {
        setFilter(0, QStringLiteral("cli;order"));
        controller().UpdateTables();
        view().MemoSql->setText(QStringLiteral("select 1 from rdb$database"));
        controller().ListTablesDblClick();
        view().ListTables->setCurrentRow(1);
        controller().ListTablesDblClick();
        QCOMPARE(view().MemoSql->text(),
                 QStringLiteral("select 1 from rdb$database\nSelect * from clientes;\n"
                                "Select * from \"Order Items\";"));
        QVERIFY(FWin->executed.isEmpty());
        view().ListTables->setCurrentRow(-1);
        controller().ListTablesDblClick();
        controller().OpenSelectedTable();
        QCOMPARE(view().MemoSql->lines(), 3);
        QVERIFY(FWin->executed.isEmpty());
    }

    // The menu's captions are checked in order, with "-" standing for the separator. "Clear table"
    // holds a submenu whose only action is Limparosdadosdatabela1, under that exact caption.
    void contextMenu()
    {
        QMenu* menu = controller().pmTabelas();
        QStringList captions;
        for (QAction* a : menu->actions())
            captions.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(captions, (QStringList{"Open", "Select ... from xxx", "-", "Clear table"}));
        QMenu* clear = actionNamed(menu, QStringLiteral("Clear table"))->menu();
        QVERIFY(clear);
        QCOMPARE(clear->actions().size(), 1);
        QCOMPARE(clear->actions().first(), controller().Limparosdadosdatabela1());
        QCOMPARE(controller().Limparosdadosdatabela1()->text(),
                 QStringLiteral("Limpar os dados da tabela atual"));

        setFilter(1, QStringLiteral("pedid"));
        // With one match, UpdateTables has already run the Select, so "Open" adds an identical
        // second statement.
        controller().UpdateTables(); // one table: opened once already
        actionNamed(menu, QStringLiteral("Open"))->trigger();
        QCOMPARE(FWin->executed, (QStringList{QStringLiteral("Select * from pedidos;"),
                                              QStringLiteral("Select * from pedidos;")}));
    }

    // The remembered name is compared without case and without blanks. "orderitems" therefore
    // finds "order items", and the structure is then asked for under the stored name "Order
    // Items". An unknown name falls back to the first row.
    void restoreSelection_data()
    {
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("shown");
        QTest::newRow("case ignored") << "PEDIDOS"
                                      << "pedidos"
                                      << "PEDIDOS";
        QTest::newRow("not listed: the first") << "GONE"
                                               << "boletos"
                                               << "BOLETOS";
        QTest::newRow("bare name of a delimited table") << "orderitems"
                                                        << "order items"
                                                        << "Order Items";
    }
    // restoreSelection rebuilds the full list from the current filter, selects the remembered
    // table and reads its structure.
    void restoreSelection()
    {
        QFETCH(QString, remembered);
        QFETCH(QString, selected);
        QFETCH(QString, shown);
        setFilter(0, QString());
        // The second argument is the row to scroll to the top, as the scrolling tests below show
        // with 10.
        controller().restoreSelection(remembered, 2);
        QCOMPARE(FWin->itemTexts(), kAllTables);
        QCOMPARE(FWin->currentItemText(), selected);
        QCOMPARE(FWin->metadataAsked.last(), shown);
        QCOMPARE(FWin->dm.cdsStructures.isEmpty(), false);
    }

    void restoreScrollsToTheTopIndex()
    {
        // With system tables on, the list has more than 30 rows, enough for row 10 to reach the
        // top of the viewport.
        setFilter(0, QString(), true); // many system tables: the list scrolls
        FWin->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWin->window));
        controller().restoreSelection(QStringLiteral("rdb$relations"), 10);
        QListWidget* list = view().ListTables;
        QVERIFY(list->count() > 30);
        QCOMPARE(FWin->currentItemText(), QStringLiteral("rdb$relations"));
        // The row under the viewport's top-left corner is the topmost visible one.
        QCOMPARE(list->indexAt(QPoint(1, 1)).row(), 10);
    }

    // The requested top row must still hold after the window is shown later.
    void restoreBeforeTheWindowShows()
    {
        // Start-up restores while the main window is still being created.
        setFilter(0, QString(), true);
        controller().restoreSelection(QStringLiteral("rdb$relations"), 10);
        FWin->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWin->window));
        QCOMPARE(view().ListTables->indexAt(QPoint(1, 1)).row(), 10);
    }

    void restoreOnAnEmptyList()
    {
        // Field mode with no text lists nothing, so restoring has no row to select and asks for no
        // structure.
        setFilter(2, QString());
        controller().restoreSelection(QStringLiteral("CLIENTES"), 0);
        QCOMPARE(view().ListTables->count(), 0);
        QVERIFY(FWin->metadataAsked.isEmpty());
        QCOMPARE(view().LabelTables->text(), QStringLiteral("Tables 0"));
    }

    // clearCatalog empties the list, blanks the label rather than showing "Tables 0", and empties
    // the four catalog tables.
    void clearCatalogEmptiesEverything()
    {
        setFilter(0, QString());
        controller().UpdateTables();
        controller().clearCatalog();
        QCOMPARE(view().ListTables->count(), 0);
        QVERIFY(view().LabelTables->text().isEmpty());
        for (TMemTable* t : {&FWin->dm.cdsStructures, &FWin->dm.cdsGenerators, &FWin->dm.cdsStoreProcedure,
                             &FWin->dm.cdsDomains})
            QVERIFY2(t->isEmpty(), qPrintable(t->name()));
    }

    // With no default profile, the update command neither reconnects nor rebuilds, so the list
    // stays empty. setFilter alone never filled it.
    void updateCommand()
    {
        setFilter(0, QStringLiteral("cli"));
        view().PageControlPrincipal->setCurrentWidget(view().TabSheetDomains);
        FWin->defaultDB.clear();
        view().ActionUpdate->trigger();
        QCOMPARE(FWin->reconnects, 0); // no profile chosen
        QVERIFY(FWin->itemTexts().isEmpty());

        // With a profile, it reconnects once, restarts the user transaction, rebuilds with the
        // current filter and switches to the tables page.
        FWin->defaultDB = QStringLiteral("catalog");
        FWin->dm.IBTransaction.start();
        view().ActionUpdate->trigger();
        QCOMPARE(FWin->reconnects, 1);
        QVERIFY(FWin->dm.IBTransaction.isActive()); // started again by the reconnect
        QCOMPARE(FWin->itemTexts(), QStringList{QStringLiteral("<b>cli</b>entes")});
        QCOMPARE(view().PageControlPrincipal->currentWidget(), view().TabSheetTables);
        // Domains and the rest are not read again.
        QCOMPARE(FWin->dm.cdsDomains.recordCount(), 3);
    }

    // When the fixture reports pending updates as not applied, the command asks once and stops: no
    // reconnect and no rebuild.
    void updateCommandStopsWhenUpdatesAreCancelled()
    {
        FWin->defaultDB = QStringLiteral("catalog");
        FWin->updatesApplied = false;
        FWin->dm.FCommitRollback = true;
        controller().ActionUpdateExecute();
        QCOMPARE(FWin->updatesAsked, 1);
        QCOMPARE(FWin->reconnects, 0);
        QVERIFY(FWin->itemTexts().isEmpty());
    }
};

// A full QApplication is needed because several tests show the window and send mouse and key
// events.
QTEST_MAIN(TestCatalogTables)
#include "tst_catalog_tables.moc"
