#include "CatalogDetails.h"

#include "CatalogQuery.h"
#include "CatalogSql.h"
#include "FieldTypeNames.h"
#include "TDm.h"

using CatalogSql::literal;

CatalogDetails::CatalogDetails(TDm& dm, CatalogStats& stats) : FDm(dm), FStats(stats) {}

void CatalogDetails::GetDetails()
{
    if (!FDm.isConnected())
        return;
    TMemTable domains(FDm.cdsDomains.name(), FDm.cdsDomains.fields());
    TMemTable procedures(FDm.cdsStoreProcedure.name(), FDm.cdsStoreProcedure.fields());
    TMemTable generators(FDm.cdsGenerators.name(), FDm.cdsGenerators.fields());
    FDm.session.run(QStringLiteral("Reading domains, procedures and generators"),
                    [&] { read(domains, procedures, generators); });
    copyRecords(domains, FDm.cdsDomains);
    copyRecords(procedures, FDm.cdsStoreProcedure);
    copyRecords(generators, FDm.cdsGenerators, true);
}

void CatalogDetails::read(TMemTable& domains, TMemTable& procedures, TMemTable& generators)
{
    InternalReadGuard guard(FDm);
    CatalogQuery q(FDm, FStats);

    // Firebird 3 ships system domains (SEC$..., MON$SEC_DATABASE) whose names do not
    // begin with RDB; the system flag keeps them out of the user's list.
    q.prepare(
        {QStringLiteral("select f.rdb$field_name Field_Name, t.rdb$type_name Field_Type, "
                        "f.rdb$field_length Field_Size, f.rdb$null_flag Field_NotNull from RDB$FIELDS f"),
         QStringLiteral("join rdb$types t on f.rdb$field_type = t.rdb$type and t.RDB$FIELD_NAME = ") +
             literal(QStringLiteral("RDB$FIELD_TYPE")),
         QStringLiteral("where not f.RDB$FIELD_name Starting ") + literal(QStringLiteral("RDB")) +
             QStringLiteral(" and coalesce(f.rdb$system_flag, 0) = 0"),
         QStringLiteral("Order By 1")});
    q.open();
    while (q.fetch()) {
        const QString type = FieldTypeName(q.text(u"Field_Type"));
        domains.append();
        domains.setValue(QStringLiteral("DbName"), q.text(u"Field_Name").trimmed());
        domains.setValue(QStringLiteral("DbType"), type);
        domains.setValue(QStringLiteral("DbSize"), q.text(u"Field_Size"));
        if (!q.isNull(u"Field_NotNull"))
            domains.setValue(QStringLiteral("DbNotNull"), QStringLiteral("Ok"));
        domains.post();
    }

    q.prepare({QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM ") +
               CatalogSql::delimited(QStringLiteral("RDB$PROCEDURES")) +
               QStringLiteral(" ORDER BY RDB$PROCEDURE_NAME")});
    q.open();
    while (q.fetch()) {
        procedures.append();
        procedures.setValue(QStringLiteral("DbName"), q.text(0));
        procedures.post();
    }

    // Every generator with its value in one statement. Each value is read by EXECUTE STATEMENT
    // in a block of its own, so a generator this user may not read gives NULL instead of
    // failing the whole list.
    q.prepare({QStringLiteral("execute block returns (NAME type of column rdb$generators.rdb$generator_name, "
                              "VAL bigint) as"),
               QStringLiteral("begin"), QStringLiteral("  for select rdb$generator_name from rdb$generators"),
               QStringLiteral("      where rdb$generator_name not starting ") +
                   literal(QStringLiteral("RDB$")) + QStringLiteral(" and rdb$generator_name not starting ") +
                   literal(QStringLiteral("SQL$")),
               QStringLiteral("      order by rdb$generator_name into :NAME do"), QStringLiteral("  begin"),
               QStringLiteral("    VAL = null;"), QStringLiteral("    begin"),
               QStringLiteral("      execute statement 'select gen_id(\"' || replace(trim(trailing from "
                              "NAME), '\"', '\"\"') || "
                              "'\", 0) from rdb$database' into :VAL;"),
               QStringLiteral("      when any do VAL = null;"), QStringLiteral("    end"),
               QStringLiteral("    suspend;"), QStringLiteral("  end"), QStringLiteral("end")});
    q.open();
    while (q.fetch()) {
        generators.append();
        generators.setValue(QStringLiteral("DbName"), q.text(0));
        if (!q.isNull(u"VAL"))
            generators.setValue(QStringLiteral("DbValue"), q.int64(1));
        generators.post();
    }
}
