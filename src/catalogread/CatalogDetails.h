#pragma once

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

private:
    void read(TMemTable& domains, TMemTable& procedures, TMemTable& generators);

    TDm& FDm;
    CatalogStats& FStats;
};
