#pragma once

#include "MemTable.h"

// Field lists of the data module's in-memory tables.
namespace TableDefs {

// The longest database path or alias a connection profile holds.
inline constexpr int ProfileDatabaseLength = 1000;

QList<FieldDef> profiles();   // cdsDatabases
QList<FieldDef> domains();    // cdsDomains
QList<FieldDef> generators(); // cdsGenerators (values are 64-bit, as generators are)
QList<FieldDef> procedures(); // cdsStoreProcedure
QList<FieldDef> structures(); // cdsStructures
QList<FieldDef> paramBy();    // cdsParamBy
QList<FieldDef> setFind();    // cdsSetFind

} // namespace TableDefs
