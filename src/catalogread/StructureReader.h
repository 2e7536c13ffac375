#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TDm;
class TMemTable;
struct CatalogStats;

// Where the columns of a table go: the structure grid with the index tree, or the SQL
// editor's completion templates. The dependency tree is rebuilt for both.
enum class TDestination { deMemoryData, deTemplates };

// A top-level tree node and its children.
struct TreeNodeText
{
    QString text;
    QStringList children;
};

struct TableStructure
{
    QStringList templates;            // deTemplates: "type==column==column"
    QList<TreeNodeText> indexes;      // deMemoryData: each index with its segments
    QList<TreeNodeText> dependencies; // objects using the table's columns, with those columns
};

// Reads one table's columns, primary key, indexes and dependents. With deMemoryData the
// columns go into cdsStructures (refilled); a name that is no table gives nothing.
// One statement, whatever the numbers of columns, indexes and dependents.
class StructureReader
{
public:
    StructureReader(TDm& dm, CatalogStats& stats);

    // With deMemoryData the columns go into structures (a table of cdsStructures' fields).
    TableStructure read(const QString& tableName, TDestination destination, TMemTable& structures);

private:
    TDm& FDm;
    CatalogStats& FStats;
};
