/*
 * Builds read-only grids with whole-row, single-row selection over in-memory tables for the
 * catalog tabs. makeCatalogGrid wraps a table in a MemTableModel, hides every field, then shows,
 * labels and optionally centres only the listed ones, and adds the grid to the page's layout.
 * CatalogGrids calls it once per tab: four columns for domains, two for generators and one for
 * stored procedures.
 */
#include "CatalogGrids.h"

#include "MemTableModel.h"
#include "TDm.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

QTableView* makeCatalogGrid(TMemTable& table, const QList<GridColumn>& columns, QWidget* page,
                            const char* name)
{
    auto* grid = new QTableView(page);
    grid->setObjectName(QLatin1String(name));
    auto* model = new MemTableModel(&table, grid);
    model->setReadOnly(true);
    // Every field starts hidden so that fields the caller does not list never appear; the loop
    // below unhides only the listed ones.
    for (int field = 0; field < table.fieldCount(); ++field)
        model->setColumnHidden(field, true);
    for (const GridColumn& column : columns) {
        const int field = table.fieldIndex(QLatin1String(column.field));
        model->setColumnHidden(field, false);
        model->setColumnLabel(field, QLatin1String(column.title));
        if (column.centred)
            model->setColumnAlignment(field, Qt::AlignCenter);
    }
    grid->setModel(model);
    new MemTableViewSync(grid, model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    // Rows are one font line plus 4 pixels high, e.g. 17 pixels for a 13-pixel line.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    // The first column (the name) takes the room left; the short ones fit their contents, so
    // "Null" and "Key" stay in sight in a narrow panel.
    QHeaderView* header = grid->horizontalHeader();
    header->setStretchLastSection(false);
    // Sections are found through columnOfField because a header column is not the table's field
    // index once fields are hidden. The list's order picks the stretching column: entry 0
    // stretches and the rest fit their contents.
    for (int i = 0; i < columns.size(); ++i)
        header->setSectionResizeMode(model->columnOfField(table.fieldIndex(QLatin1String(columns[i].field))),
                                     i == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    // The page's layout is reused when it has one, so several widgets can stack on one page;
    // otherwise a vertical layout is installed on the page.
    QLayout* layout = page->layout() ? page->layout() : new QVBoxLayout(page);
    layout->addWidget(grid);
    return grid;
}

CatalogGrids::CatalogGrids(TDm& dm, QWidget* domainsPage, QWidget* generatorsPage, QWidget* proceduresPage)
{
    DBGridDomains = makeCatalogGrid(
        dm.cdsDomains,
        {{"DbName", "Name"}, {"DbType", "Type"}, {"DbSize", "Size", true}, {"DbNotNull", "Null", true}},
        domainsPage, "DBGridDomains");
    DBGridGenerators = makeCatalogGrid(dm.cdsGenerators, {{"DbName", "Name"}, {"DbValue", "Value"}},
                                       generatorsPage, "DBGridGenerators");
    DBGrid1 = makeCatalogGrid(dm.cdsStoreProcedure, {{"DbName", "Name"}}, proceduresPage, "DBGrid1");
}
