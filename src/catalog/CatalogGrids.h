#pragma once

#include <QList>
#include <QObject>

class QTableView;
class QWidget;
class TDm;
class TMemTable;

struct GridColumn
{
    const char* field;
    const char* title;
    bool centred = false;
};

// A read-only grid over an in-memory table showing the given fields only, added to the
// page's layout.
QTableView* makeCatalogGrid(TMemTable& table, const QList<GridColumn>& columns, QWidget* page,
                            const char* name);

// The grids of the Domains, Generators and Stored Procedures tabs.
class CatalogGrids
{
public:
    CatalogGrids(TDm& dm, QWidget* domainsPage, QWidget* generatorsPage, QWidget* proceduresPage);

    QTableView* DBGridDomains = nullptr;
    QTableView* DBGridGenerators = nullptr;
    QTableView* DBGrid1 = nullptr; // stored procedures
};
