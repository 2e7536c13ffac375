// The selected table's columns, indexes and dependents, against a real embedded database.
#include "CatalogWindow.h"
#include "StructurePanel.h"

#include "FbConnection.h"
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Each row becomes its fields in order, joined by '|', with null cells left empty, e.g.
// "NOME|VarChar|60||".
QStringList rowsOf(const TMemTable& t)
{
    QStringList rows;
    for (int row = 0; row < t.recordCount(); ++row) {
        QStringList cells;
        for (int f = 0; f < t.fieldCount(); ++f)
            cells.append(t.valueAt(row, f).toString());
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

// "node: child, child" per top-level node.
QStringList treeOf(const QTreeWidget* tree)
{
    // Children are bracketed and joined by commas, so a node without children ends in ": ".
    QStringList nodes;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* node = tree->topLevelItem(i);
        QStringList children;
        for (int c = 0; c < node->childCount(); ++c)
            children.append(QLatin1Char('[') + node->child(c)->text(0) + QLatin1Char(']'));
        nodes.append(node->text(0) + QStringLiteral(": ") + children.join(QLatin1Char(',')));
    }
    return nodes;
}

QString padded(const char* name)
{
    // Width 31 matches the padding of names as the catalog reads them.
    return QString::fromLatin1(name).leftJustified(31, QLatin1Char(' '));
}

bool hasColour(const QImage& image, const QRect& rect, QRgb colour)
{
    // Both bounds are inclusive, and a single exactly matching pixel is enough.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

} // namespace

class TestCatalogStructure : public QObject, CatalogWindowTest
{
    Q_OBJECT

    CatalogController& controller() { return *FWin->controller; }
    StructurePanel& panel() { return FWin->controller->structure(); }

private slots:
    // The domains' null marks come from the details.
    void init() { QVERIFY2(openWindow(Read::Details), qPrintable(FWhy)); }
    void cleanup() { FWin.reset(); }

    void columns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("rows"); // name|type|size|null|key
        // A domain-typed column shows the domain's name, capitalised, with the domain's size. ID
        // gets its null mark from DM_CODIGO's NOT NULL.
        QTest::newRow("domain-typed columns") << "CLIENTES"
                                              << QStringList{"ID|Dm_codigo|4|Ok|Ok", "NOME|VarChar|60||",
                                                             // NOT NULL on the column over a nullable domain
                                                             "CIDADE|Dm_nome|60|Ok|", "CODIGO|Integer|4||"};
        // Both columns of the two-column key get the key mark. The unique index on CLIENTE_ID
        // gives no key mark.
        QTest::newRow("two-column key, unique index")
            << "PEDIDOS"
            << QStringList{"NUMERO|Integer|4|Ok|Ok", "ITEM|SmallInt|2|Ok|Ok", "CODIGO|Integer|4||",
                           "CLIENTE_ID|Integer|4||", "TOTAL|Dm_valor|8||"};
        QTest::newRow("delimited names")
            << "Order Items" << QStringList{"Line No|Integer|4|Ok|Ok", "QTY|Integer|4||"};
        QTest::newRow("no such table") << "NO_SUCH_TABLE" << QStringList{};
    }
    void columns()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, rows);
        controller().GetStructures(table, TDestination::deMemoryData);
        QCOMPARE(rowsOf(FWin->dm.cdsStructures), rows);
        // An empty result leaves no current row, so recNo is -1.
        QCOMPARE(FWin->dm.cdsStructures.recNo(), rows.isEmpty() ? -1 : 0);
        QCOMPARE(panel().DBGridFields->model()->rowCount(), rows.size());
        // The internal transaction used for reading is ended before GetStructures returns.
        QVERIFY(!FWin->dm.IBTransactionInternal.isActive());
    }

    void indexes()
    {
        controller().GetStructures(QStringLiteral("PEDIDOS"), TDestination::deMemoryData);
        // Segment names as read; the expression index has one empty child.
        QCOMPARE(treeOf(panel().TreeIndexes),
                 (QStringList{QStringLiteral("IX_PEDIDOS_EXPR: []"),
                              QStringLiteral("PK_PEDIDOS: [%1],[%2]").arg(padded("NUMERO"), padded("ITEM")),
                              QStringLiteral("UQ_PEDIDOS_CLIENTE: [%1]").arg(padded("CLIENTE_ID"))}));
    }

    void dependencies_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("nodes");
        // Dependents are listed in name order, each with the columns it uses, also in name order.
        // Triggers, procedures, views and expression indexes carry a kind suffix.
        QTest::newRow("triggers, procedure, expression index")
            << "PEDIDOS"
            << QStringList{"IX_PEDIDOS_EXPR (Expression index): [NUMERO]", "PR_TOTAL (Procedure): [TOTAL]",
                           "TR_PEDIDOS_A (Trigger): [ITEM],[NUMERO]",
                           "TR_PEDIDOS_B (Trigger): [CODIGO],[TOTAL]"};
        QTest::newRow("view") << "CLIENTES" << QStringList{"V_CLIENTES (View): [ID],[NOME]"};
        // A function node carries no "(Function)" suffix.
        QTest::newRow("function has no suffix") << "EXPEDICAO" << QStringList{"F_CONTA: [CODIGO]"};
    }
    void dependencies()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, nodes);
        controller().GetStructures(table, TDestination::deMemoryData);
        QCOMPARE(treeOf(panel().TreeDependencies), nodes);
        QVERIFY(panel().dependenciesTabShown());
    }

    void dependenciesTabFollowsTheTable()
    {
        controller().GetStructures(QStringLiteral("BOLETOS"), TDestination::deMemoryData);
        // BOLETOS has no dependents, so the tab is hidden. An unknown table hides it again and
        // also empties the index tree.
        QCOMPARE(panel().TreeDependencies->topLevelItemCount(), 0);
        QVERIFY(!panel().dependenciesTabShown());
        controller().GetStructures(QStringLiteral("PEDIDOS"), TDestination::deMemoryData);
        QVERIFY(panel().dependenciesTabShown());
        controller().GetStructures(QStringLiteral("NO_SUCH_TABLE"), TDestination::deMemoryData);
        QVERIFY(!panel().dependenciesTabShown());
        QCOMPARE(panel().TreeIndexes->topLevelItemCount(), 0);
    }

    void templatesLeaveGridAndIndexes()
    {
        controller().GetStructures(QStringLiteral("PEDIDOS"), TDestination::deMemoryData);
        const QStringList grid = rowsOf(FWin->dm.cdsStructures);
        const QStringList indexes = treeOf(panel().TreeIndexes);
        // deTemplates reads for completion only: the grid and index tree still show PEDIDOS, while
        // the dependency tree switches to CLIENTES.
        controller().GetStructures(QStringLiteral("CLIENTES"), TDestination::deTemplates);
        QCOMPARE(rowsOf(FWin->dm.cdsStructures), grid);
        QCOMPARE(treeOf(panel().TreeIndexes), indexes);
        QCOMPARE(treeOf(panel().TreeDependencies),
                 QStringList{QStringLiteral("V_CLIENTES (View): [ID],[NOME]")});
    }

    void statementsDoNotGrowWithColumnsAndIndexes()
    {
        {
            // A separate connection, scoped to this block, builds WIDE before the window reads it.
            // RECREATE replaces a copy left by an earlier run.
            fb::Connection c;
            c.attach(FPath, FbTestEnv::params());
            QStringList columns, statements;
            for (int i = 0; i < 60; ++i)
                columns << QStringLiteral("C%1 INTEGER NOT NULL").arg(i);
            statements << QStringLiteral("RECREATE TABLE WIDE (%1, PRIMARY KEY (C0, C1, C2))")
                              .arg(columns.join(", "));
            // i runs from 3 to 22, making 20 two-column indexes, IX_WIDE_3 on (C3, C4) through
            // IX_WIDE_22 on (C22, C23).
            for (int i = 3; i < 23; ++i)
                statements << QStringLiteral("CREATE INDEX IX_WIDE_%1 ON WIDE (C%1, C%2)").arg(i).arg(i + 1);
            FbTestEnv::run(c, statements);
        }
        auto sentFor = [this](const QString& table) {
            const fb::Connection::Traffic before = FWin->dm.IBDatabase.traffic();
            controller().GetStructures(table, TDestination::deMemoryData);
            const fb::Connection::Traffic after = FWin->dm.IBDatabase.traffic();
            // Statement runs and prepares are counted around one GetStructures call each.
            return std::pair{after.runs - before.runs, after.prepares - before.prepares};
        };
        const auto small = sentFor(QStringLiteral("BOLETOS"));
        const auto wide = sentFor(QStringLiteral("WIDE"));
        // columns with key and null marks, indexes with their segments and dependents: one
        QCOMPARE(small.first, 1);
        // WIDE needs the same counts as BOLETOS, so the statement count does not grow with the
        // number of columns or indexes.
        QCOMPARE(wide, small);
        QCOMPARE(FWin->dm.cdsStructures.recordCount(), 60);
        // 21 top-level nodes: the 20 indexes plus the primary key's.
        QCOMPARE(panel().TreeIndexes->topLevelItemCount(), 21);
        fb::Connection c;
        // The window's destructor disconnects its data module before the table is dropped from a
        // fresh connection.
        FWin.reset();
        c.attach(FPath, FbTestEnv::params());
        FbTestEnv::run(c, {QStringLiteral("DROP TABLE WIDE")});
    }

    void checkMarksInNullAndKey()
    {
        controller().GetStructures(QStringLiteral("CLIENTES"), TDestination::deMemoryData);
        // The structure tab is brought forward so the grid is laid out and painted.
        FWin->view.PageControlTables->setCurrentWidget(FWin->view.TabSheetStructure);
        FWin->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWin->window));
        QTableView* grid = panel().DBGridFields;
        // The grab is converted to RGB32 so that its pixels compare directly with the icon's
        // opaque colour.
        const QImage shot = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb green = panel().ImageOk.toImage().pixel(5, 11);
        QVERIFY(qAlpha(green) == 255);
        auto cell = [grid](int row, int column) {
            const qreal ratio = grid->viewport()->devicePixelRatioF();
            const QRect r = grid->visualRect(grid->model()->index(row, column));
            // visualRect is in logical pixels, while the grab is in device pixels. For example, at
            // ratio 2 a 30x15 cell at (10,20) becomes 60x30 at (20,40).
            return QRect((r.topLeft() * ratio), r.size() * ratio);
        };
        QVERIFY(hasColour(shot, cell(0, 3), green));  // ID: domain NOT NULL
        QVERIFY(hasColour(shot, cell(0, 4), green));  // ID: key
        QVERIFY(!hasColour(shot, cell(1, 3), green)); // NOME: nullable
        QVERIFY(!hasColour(shot, cell(1, 4), green));
        QVERIFY(!hasColour(shot, cell(0, 0), green)); // the name is text
    }

    void delimitedTableSelectedFromTheList()
    {
        FWin->view.EditFilter->setText(QStringLiteral("order"));
        FWin->controller->UpdateTables();
        // The filter matches the delimited table, which is listed in lower case with the match in
        // bold.
        QCOMPARE(FWin->itemTexts(), QStringList{QStringLiteral("<b>order</b> items")});
        QCOMPARE(rowsOf(FWin->dm.cdsStructures),
                 (QStringList{QStringLiteral("Line No|Integer|4|Ok|Ok"), QStringLiteral("QTY|Integer|4||")}));
        QCOMPARE(treeOf(panel().TreeIndexes).size(), 1);
        // The metadata request uses the plain table name, without quotes or tags.
        QCOMPARE(FWin->metadataAsked, QStringList{QStringLiteral("Order Items")});
    }
};

QTEST_MAIN(TestCatalogStructure)
#include "tst_catalog_structure.moc"
