/*
 * Builds the widgets of the Structure, Indexes and Dependencies tabs and refreshes the two trees.
 * The constructor puts a read-only fields grid on the structure page, with a delegate that hands
 * each cell to DBGridFieldsDrawColumnCell, and a one-column tree without header on each of the
 * other pages. The field indexes of DbNotNull and DbPrimaryKey are looked up once there, and the
 * draw method compares each cell's field against them. showIndexes and showDependencies rebuild
 * their tree from scratch each call; the latter also hides the Dependencies tab while its tree is
 * empty.
 */
#include "StructurePanel.h"

#include "CatalogGrids.h"
#include "MemTable.h"
#include "MemTableModel.h"

#include <QPainter>
#include <QPen>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QPixmap checkMark()
{
    // A 14x14 transparent pixmap with a green tick two pixels wide, drawn once and kept as
    // ImageOk.
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0, 128, 0), 2));
    p.drawPolyline(QPolygon({QPoint(2, 7), QPoint(5, 11), QPoint(11, 2)}));
    return pixmap;
}

QTreeWidget* makeTree(QWidget* page, const char* name)
{
    auto* tree = new QTreeWidget(page);
    tree->setObjectName(QLatin1String(name));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    QLayout* layout = page->layout() ? page->layout() : new QVBoxLayout(page);
    layout->addWidget(tree);
    return tree;
}

void fillTree(QTreeWidget* tree, const QList<TreeNodeText>& nodes)
{
    // Clearing first makes each call show only the given nodes: two levels, every node expanded.
    tree->clear();
    for (const TreeNodeText& node : nodes) {
        auto* top = new QTreeWidgetItem(tree, {node.text});
        for (const QString& child : node.children)
            new QTreeWidgetItem(top, {child});
    }
    tree->expandAll();
}

} // namespace

StructurePanel::StructurePanel(TMemTable& cdsStructures, QTabWidget* PageControlTables,
                               QWidget* structurePage, QWidget* indexesPage, QWidget* dependenciesPage)
    : ImageOk(checkMark()), FPages(PageControlTables), FDependenciesPage(dependenciesPage),
      FNullField(cdsStructures.fieldIndex(QStringLiteral("DbNotNull"))),
      FKeyField(cdsStructures.fieldIndex(QStringLiteral("DbPrimaryKey")))
{
    DBGridFields = makeCatalogGrid(cdsStructures,
                                   {{"DbName", "Name"},
                                    {"DbType", "Type"},
                                    {"DbSize", "Size", true},
                                    {"DbNotNull", "Null", true},
                                    {"DbPrimaryKey", "Key", true}},
                                   structurePage, "DBGridFields");
    DBGridFields->setItemDelegate(new MemTableCellDelegate(
        [this](QPainter* painter, QStyleOptionViewItem& option, const QModelIndex& index) {
            return DBGridFieldsDrawColumnCell(painter, option, index);
        },
        DBGridFields));
    TreeIndexes = makeTree(indexesPage, "TreeIndexes");
    TreeDependencies = makeTree(dependenciesPage, "TreeDependencies");
}

void StructurePanel::showIndexes(const QList<TreeNodeText>& indexes)
{
    fillTree(TreeIndexes, indexes);
}

void StructurePanel::showDependencies(const QList<TreeNodeText>& dependencies)
{
    fillTree(TreeDependencies, dependencies);
    // E.g. an empty list leaves no top-level item and hides the tab; one node shows it again.
    FPages->setTabVisible(FPages->indexOf(FDependenciesPage), TreeDependencies->topLevelItemCount() > 0);
}

bool StructurePanel::dependenciesTabShown() const
{
    return FPages->isTabVisible(FPages->indexOf(FDependenciesPage));
}

bool StructurePanel::DBGridFieldsDrawColumnCell(QPainter* painter, QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
    const auto* model = qobject_cast<const MemTableModel*>(index.model());
    const int field = model ? model->fieldOfColumn(index.column()) : -1;
    // Other fields and empty cells get the default drawing (false); any non-empty text counts as a
    // mark.
    if ((field != FNullField && field != FKeyField) || index.data(Qt::DisplayRole).toString().isEmpty())
        return false;
    const bool selected = option.state & QStyle::State_Selected;
    // The background is painted by hand in the selection or base colour, since the default
    // painting, text included, is skipped.
    painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    // The tick is drawn at the cell's top-left corner, not centred.
    painter->drawPixmap(option.rect.topLeft(), ImageOk);
    return true;
}
