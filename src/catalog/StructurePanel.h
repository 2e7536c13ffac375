#pragma once

#include "StructureReader.h"

#include <QPixmap>

class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QWidget;
class TMemTable;

// The Structure, Indexes and Dependencies tabs under the table list.
class StructurePanel
{
public:
    StructurePanel(TMemTable& cdsStructures, QTabWidget* PageControlTables, QWidget* structurePage,
                   QWidget* indexesPage, QWidget* dependenciesPage);

    void showIndexes(const QList<TreeNodeText>& indexes);
    // The Dependencies tab is shown only while its tree has nodes.
    void showDependencies(const QList<TreeNodeText>& dependencies);
    bool dependenciesTabShown() const;

    // Cells of "Null" and "Key" holding a mark show the check-mark picture instead of
    // the text; true when the cell was drawn here.
    bool DBGridFieldsDrawColumnCell(QPainter* painter, QStyleOptionViewItem& option,
                                    const QModelIndex& index) const;

    QTableView* DBGridFields = nullptr;
    QTreeWidget* TreeIndexes = nullptr;
    QTreeWidget* TreeDependencies = nullptr;
    QPixmap ImageOk;

private:
    QTabWidget* FPages;
    QWidget* FDependenciesPage;
    int FNullField;
    int FKeyField;
};
