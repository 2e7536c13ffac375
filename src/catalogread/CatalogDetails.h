#pragma once

#include <QStringList>

class TDm;
class TMemTable;
struct CatalogStats;

// Domains, generators with their current values, and stored procedures of the connected
// database, read into the data module's catalog tables.
class CatalogDetails
{
public:
    CatalogDetails(TDm& dm, CatalogStats& stats);

    // Refills cdsDomains and cdsStoreProcedure and appends to cdsGenerators (the
    // disconnect step empties that one). Does nothing while disconnected. The reading runs
    // on the session's thread.
    void GetDetails();
    // The same, and the table names (as the catalog pads them; system ones too with
    // internalTables) into tableNames, in the same statement: connecting wants both.
    void GetDetails(QStringList& tableNames, bool internalTables);

private:
    void fill(QStringList* tableNames, bool internalTables);
    void read(TMemTable& domains, TMemTable& procedures, TMemTable& generators, QStringList* tableNames,
              bool internalTables);

    TDm& FDm;
    CatalogStats& FStats;
};
