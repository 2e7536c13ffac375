#pragma once

#include "MemTable.h"

// Field lists of the data module's in-memory tables.
namespace TableDefs {

QList<FieldDef> domains();    // cdsDomains
QList<FieldDef> generators(); // cdsGenerators (values are 64-bit, as generators are)
QList<FieldDef> procedures(); // cdsStoreProcedure
QList<FieldDef> structures(); // cdsStructures
QList<FieldDef> paramBy();    // cdsParamBy
QList<FieldDef> setFind();    // cdsSetFind

} // namespace TableDefs
