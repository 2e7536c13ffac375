/*
 * Reads the connected database's domains, stored procedures and generators, and optionally its
 * table names, with one execute block whose rows carry a kind number K. fill runs read on the
 * session's thread into three scratch tables shaped like the shown ones. It then copies them into
 * cdsDomains, cdsStoreProcedure and cdsGenerators on the calling thread; the generator copy
 * appends. read dispatches each fetched row on K into the matching table or list, inside an
 * InternalReadGuard on IBTransactionInternal.
 */
#include "CatalogDetails.h"

#include "CatalogQuery.h"
#include "CatalogSql.h"
#include "FieldTypeNames.h"
#include "TDm.h"

using CatalogSql::literal;

CatalogDetails::CatalogDetails(TDm& dm, CatalogStats& stats) : FDm(dm), FStats(stats) {}

void CatalogDetails::GetDetails()
{
    // nullptr leaves the table-name part out of the block.
    fill(nullptr, false);
}

void CatalogDetails::GetDetails(QStringList& tableNames, bool internalTables)
{
    fill(&tableNames, internalTables);
}

void CatalogDetails::fill(QStringList* tableNames, bool internalTables)
{
    // Disconnected: the shown tables and tableNames are left as they are.
    if (!FDm.isConnected())
        return;
    // The scratch tables take the shown tables' names and field lists, so field indexes line up
    // for copyRecords, which copies by index.
    TMemTable domains(FDm.cdsDomains.name(), FDm.cdsDomains.fields());
    TMemTable procedures(FDm.cdsStoreProcedure.name(), FDm.cdsStoreProcedure.fields());
    TMemTable generators(FDm.cdsGenerators.name(), FDm.cdsGenerators.fields());
    // The lambda captures the scratch tables and tableNames by reference, and the copies below
    // read those tables after run returns. If run throws, the copies are skipped and the shown
    // tables keep their records.
    FDm.session.run(QStringLiteral("Reading domains, procedures and generators"),
                    [&] { read(domains, procedures, generators, tableNames, internalTables); });
    copyRecords(domains, FDm.cdsDomains);
    copyRecords(procedures, FDm.cdsStoreProcedure);
    // Appended, not replaced: the generator rows go after those already in cdsGenerators.
    copyRecords(generators, FDm.cdsGenerators, true);
}

void CatalogDetails::read(TMemTable& domains, TMemTable& procedures, TMemTable& generators,
                          QStringList* tableNames, bool internalTables)
{
    // The values must match the K numbers the block assigns: 0 domains, 1 procedures, 2
    // generators, 3 tables.
    enum Kind { DomainRow, ProcedureRow, GeneratorRow, TableRow };
    InternalReadGuard guard(FDm);
    CatalogQuery q(FDm, FStats);

    // Domains, procedures, every generator with its value and, when asked, the table names,
    // in one statement: each
    // statement is two round trips on a remote server. K tells the rows apart.
    // Firebird 3 ships system domains (SEC$..., MON$SEC_DATABASE) whose names do not begin
    // with RDB; the system flag keeps them out of the user's list. Each generator's value is
    // read by EXECUTE STATEMENT in a block of its own, so a generator this user may not read
    // gives NULL instead of failing the whole list.
    q.prepare(
        {QStringLiteral(
             "execute block returns (K smallint, NAME type of column rdb$generators.rdb$generator_name,"),
         QStringLiteral("  FIELD_TYPE type of column rdb$types.rdb$type_name,"),
         QStringLiteral("  FIELD_SIZE type of column rdb$fields.rdb$field_length,"),
         QStringLiteral("  FIELD_NOTNULL type of column rdb$fields.rdb$null_flag, VAL bigint) as"),
         QStringLiteral("begin"),
         QStringLiteral("  K = 0;"),
         QStringLiteral(
             "  for select f.rdb$field_name, t.rdb$type_name, f.rdb$field_length, f.rdb$null_flag"),
         QStringLiteral("      from RDB$FIELDS f"),
         QStringLiteral("      join rdb$types t on f.rdb$field_type = t.rdb$type and t.RDB$FIELD_NAME = ") +
             literal(QStringLiteral("RDB$FIELD_TYPE")),
         QStringLiteral("      where not f.RDB$FIELD_name Starting ") + literal(QStringLiteral("RDB")) +
             QStringLiteral(" and coalesce(f.rdb$system_flag, 0) = 0"),
         QStringLiteral("      order by 1 into :NAME, :FIELD_TYPE, :FIELD_SIZE, :FIELD_NOTNULL do suspend;"),
         QStringLiteral("  K = 1; FIELD_TYPE = null; FIELD_SIZE = null; FIELD_NOTNULL = null;"),
         QStringLiteral("  for select RDB$PROCEDURE_NAME from ") +
             CatalogSql::delimited(QStringLiteral("RDB$PROCEDURES")) +
             QStringLiteral(" order by RDB$PROCEDURE_NAME into :NAME do suspend;"),
         QStringLiteral("  K = 2;"),
         QStringLiteral("  for select rdb$generator_name from rdb$generators"),
         QStringLiteral("      where rdb$generator_name not starting ") + literal(QStringLiteral("RDB$")) +
             QStringLiteral(" and rdb$generator_name not starting ") + literal(QStringLiteral("SQL$")),
         QStringLiteral("      order by rdb$generator_name into :NAME do"),
         QStringLiteral("  begin"),
         QStringLiteral("    VAL = null;"),
         QStringLiteral("    begin"),
         QStringLiteral("      execute statement 'select gen_id(\"' || replace(trim(trailing from "
                        "NAME), '\"', '\"\"') || "
                        "'\", 0) from rdb$database' into :VAL;"),
         QStringLiteral("      when any do VAL = null;"),
         QStringLiteral("    end"),
         QStringLiteral("    suspend;"),
         QStringLiteral("  end"),
         !tableNames
             ? QString()
             : QStringLiteral("  K = 3; VAL = null;\n  for select rdb$relation_name from rdb$relations%1 "
                              "order by 1 into :NAME do suspend;")
                   .arg(internalTables ? QString() : QStringLiteral(" where rdb$relation_id > 127")),
         QStringLiteral("end")});
    // The generator part trims each name's padding and doubles any double quote inside before
    // quoting it for gen_id, e.g. MY"GEN becomes "MY""GEN". Opening sends the whole block as one
    // counted statement.
    q.open();
    while (q.fetch()) {
        // K is read by position, column 0; a K with no case is skipped.
        switch (q.int64(0)) {
        case DomainRow:
            domains.append();
            // Domain names are trimmed so that StructureReader's lookup by a trimmed field source
            // can match them; procedure, generator and table names keep their padding.
            domains.setValue(QStringLiteral("DbName"), q.text(u"NAME").trimmed());
            domains.setValue(QStringLiteral("DbType"), FieldTypeName(q.text(u"FIELD_TYPE")));
            domains.setValue(QStringLiteral("DbSize"), q.text(u"FIELD_SIZE"));
            // Any non-NULL null flag marks the domain NOT NULL.
            if (!q.isNull(u"FIELD_NOTNULL"))
                domains.setValue(QStringLiteral("DbNotNull"), QStringLiteral("Ok"));
            domains.post();
            break;
        case ProcedureRow:
            procedures.append();
            procedures.setValue(QStringLiteral("DbName"), q.text(u"NAME"));
            procedures.post();
            break;
        case TableRow:
            // tableNames is non-null here, because the block only emits K 3 when a list was
            // passed.
            tableNames->append(q.text(u"NAME"));
            break;
        case GeneratorRow:
            generators.append();
            generators.setValue(QStringLiteral("DbName"), q.text(u"NAME"));
            // A generator whose value could not be read keeps DbValue empty.
            if (!q.isNull(u"VAL"))
                generators.setValue(QStringLiteral("DbValue"), q.int64(u"VAL"));
            generators.post();
            break;
        }
    }
}
