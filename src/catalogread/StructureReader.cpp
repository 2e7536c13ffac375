#include "StructureReader.h"

#include "CatalogQuery.h"
#include "CatalogSql.h"
#include "FieldTypeNames.h"
#include "TDm.h"

using CatalogSql::kTextParam;
using CatalogSql::literal;

namespace {

const QString kOk = QStringLiteral("Ok");

// Grids bound to the table are refreshed once, when the whole table is filled.
class SuspendedControls
{
public:
    explicit SuspendedControls(TMemTable& table) : FTable(table) { FTable.disableControls(); }
    ~SuspendedControls() { FTable.enableControls(); }
    SuspendedControls(const SuspendedControls&) = delete;
    SuspendedControls& operator=(const SuspendedControls&) = delete;

private:
    TMemTable& FTable;
};

QString param()
{
    return QLatin1String(kTextParam);
}

} // namespace

StructureReader::StructureReader(TDm& dm, CatalogStats& stats) : FDm(dm), FStats(stats) {}

TableStructure StructureReader::read(const QString& tableName, TDestination destination,
                                     TMemTable& structures)
{
    TableStructure result;
    const bool memoryData = destination == TDestination::deMemoryData;
    InternalReadGuard guard(FDm);
    CatalogQuery first(FDm, FStats);

    // Key membership and the domain's null flag come with the columns, in the same statement.
    first.prepare(
        {QStringLiteral("select r.rdb$field_source Field_Source, r.rdb$field_name Field_Name, "
                        "t.rdb$type_name Field_Type, f.rdb$field_length Field_Size, "
                        "r.rdb$null_flag Field_NotNull, f.rdb$null_flag Domain_NotNull,"),
         QStringLiteral("  (select first 1 1 from rdb$relation_constraints c"),
         QStringLiteral("     join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name"),
         QStringLiteral("     where c.rdb$relation_name = r.rdb$relation_name and c.rdb$constraint_type = ") +
             literal(QStringLiteral("PRIMARY KEY")),
         QStringLiteral("       and s.rdb$field_name = r.rdb$field_name) Field_Key"),
         QStringLiteral("from rdb$relation_fields r"),
         QStringLiteral("join rdb$fields f on f.rdb$field_name = r.rdb$field_source"),
         QStringLiteral("join rdb$types t on f.rdb$field_type = t.rdb$type"),
         QStringLiteral("where (r.rdb$relation_name=") + param() +
             QStringLiteral(") and (t.rdb$field_name=") + literal(QStringLiteral("RDB$FIELD_TYPE")) +
             QLatin1Char(')'),
         QStringLiteral("order by r.rdb$field_position")});
    first.setText(0, tableName);
    first.open();

    if (memoryData) {
        SuspendedControls suspended(structures);
        structures.emptyTable();
        while (first.fetch()) {
            const QString fieldName = first.text(u"Field_Name").trimmed();
            const QString source = first.text(u"Field_Source").trimmed();
            structures.append();
            structures.setValue(QStringLiteral("DbName"), fieldName);
            structures.setValue(QStringLiteral("DbType"), source.startsWith(QLatin1String("RDB$"))
                                                              ? FieldTypeName(first.text(u"Field_Type"))
                                                              : CatalogSql::domainCaption(source));
            // NOT NULL on the column or on its domain.
            if (first.int64(u"Field_NotNull") == 1 || first.int64(u"Domain_NotNull") == 1)
                structures.setValue(QStringLiteral("DbNotNull"), kOk);
            structures.setValue(QStringLiteral("DbSize"), first.text(u"Field_Size"));
            if (!first.isNull(u"Field_Key"))
                structures.setValue(QStringLiteral("DbPrimaryKey"), kOk);
            structures.post();
        }

        // Every index with its segments in order; an expression index has none, and the left
        // join gives it one empty segment.
        first.prepare(
            {QStringLiteral("select i.rdb$index_name nome, s.rdb$field_name FIELD_NAME from ") +
                 CatalogSql::delimited(QStringLiteral("RDB$INDICES")) + QStringLiteral(" i"),
             QStringLiteral("left join rdb$index_segments s on s.rdb$index_name = i.rdb$index_name"),
             QStringLiteral("where i.rdb$relation_name = ") + param(),
             QStringLiteral("order by i.rdb$index_name, s.rdb$field_position")});
        first.setText(0, tableName);
        first.open();
        QString current;
        while (first.fetch()) {
            const QString index = first.text(u"nome").trimmed();
            if (result.indexes.isEmpty() || index != current) {
                current = index;
                result.indexes.append({index, {}});
            }
            result.indexes.last().children.append(first.text(u"FIELD_NAME"));
        }
        first.close();
        structures.first();
    } else {
        while (first.fetch()) {
            const QString fieldName = first.text(u"Field_Name").trimmed();
            const QString sized = SizedFieldTypeName(first.text(u"Field_Type"), first.int64(u"Field_Size"));
            result.templates.append(sized.trimmed() + QStringLiteral("==") + fieldName +
                                    QStringLiteral("==") + CatalogSql::identifier(fieldName));
        }
        first.close();
    }

    first.prepare(
        {QStringLiteral("SELECT RDB$DEPENDENT_NAME NOME,RDB$FIELD_NAME CAMPO, RDB$DEPENDENT_TYPE TIPO "
                        "FROM RDB$DEPENDENCIES"),
         QStringLiteral("WHERE RDB$DEPENDED_ON_NAME=") + param() +
             QStringLiteral(" AND RDB$FIELD_NAME IS NOT NULL"),
         QStringLiteral("ORDER BY RDB$DEPENDENT_NAME,RDB$FIELD_NAME")});
    first.setText(0, tableName);
    first.open();
    QString previousKey;
    while (first.fetch()) {
        const QString suffix = CatalogSql::dependencyKindSuffix(int(first.int64(u"TIPO")));
        const QString key = first.text(u"NOME") + suffix;
        if (key != previousKey || result.dependencies.isEmpty()) {
            previousKey = key;
            result.dependencies.append({first.text(u"NOME").trimmed() + suffix, {}});
        }
        result.dependencies.last().children.append(first.text(u"CAMPO").trimmed());
    }
    return result;
}
