#pragma once

#include "TableFilter.h"

#include <QString>
#include <functional>

class TDm;
struct CatalogStats;

// One table as the list shows it: the marked-up, lower-cased item text, and the name the
// catalog holds (right padding removed), which SQL needs for delimited names.
struct TableListEntry
{
    QString itemText;
    QString catalogName;
};

// Reads the tables for the list with the filter applied, each one handed to add in order.
// One statement; IBTransactionInternal is committed before it returns or throws.
void ReadTableList(TDm& dm, CatalogStats& stats, TableFilterMode mode, bool internalTables,
                   const QString& filterText, const std::function<void(const TableListEntry&)>& add);

// The list's entries from names already read (ReadTableNames): the filter of the first two
// modes works on the names alone, so connecting reads them once for the list and completion.
void ListTableNames(const QStringList& asRead, TableFilterMode mode, const QString& filterText,
                    const std::function<void(const TableListEntry&)>& add);

// Every table name (or every non-system one), as the catalog returns it, in name order.
void ReadTableNames(TDm& dm, CatalogStats& stats, bool internalTables,
                    const std::function<void(const QString&)>& add);
