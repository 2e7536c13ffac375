/*
 * Reads one table's columns, indexes and dependents with a single union statement whose rows carry
 * a kind number K and are sorted so each kind arrives in display order. With deMemoryData the
 * caller's structures table is emptied and refilled with one record per column, and index nodes
 * with their segment fields go into result.indexes. Otherwise column rows only become template
 * strings and index rows are dropped. Dependent nodes are built in both modes by grouping
 * consecutive rows, all under one InternalReadGuard.
 */
#include "StructureReader.h"

#include "CatalogQuery.h"
#include "CatalogSql.h"
#include "FieldTypeNames.h"
#include "TDm.h"

#include <optional>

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
    // The values must match the K constants 0, 1 and 2 of the three union branches.
    enum Kind { ColumnRow, IndexRow, DependencyRow };
    TableStructure result;
    const bool memoryData = destination == TDestination::deMemoryData;
    // Declared before the query, so it outlives it and ends the transaction after the statement is
    // gone; a batch's transaction is left open.
    InternalReadGuard guard(FDm);
    CatalogQuery q(FDm, FStats);

    // Columns, indexes and dependents in one statement: each statement is two round trips on
    // a remote server. K tells the rows apart; SN and SP order each kind as it is shown.
    // Key membership and the domain's null flag come with the columns.
    q.prepare(
        {QStringLiteral(
             "select 0 K, cast(null as char(63) character set unicode_fss) SN, r.rdb$field_position SP,"),
         QStringLiteral(
             "  r.rdb$field_source Field_Source, r.rdb$field_name Field_Name, t.rdb$type_name Field_Type,"),
         QStringLiteral("  f.rdb$field_length Field_Size, r.rdb$null_flag Field_NotNull, f.rdb$null_flag "
                        "Domain_NotNull,"),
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
         // Every index with its segments in order; an expression index has none, and the left
         // join gives it one empty segment.
         QStringLiteral(
             "union all select 1, i.rdb$index_name, s.rdb$field_position, null, s.rdb$field_name, null,"),
         QStringLiteral("  null, null, null, null from ") +
             CatalogSql::delimited(QStringLiteral("RDB$INDICES")) + QStringLiteral(" i"),
         QStringLiteral("left join rdb$index_segments s on s.rdb$index_name = i.rdb$index_name"),
         QStringLiteral("where i.rdb$relation_name = ") + param(),
         QStringLiteral("union all select 2, RDB$DEPENDENT_NAME, null, null, RDB$FIELD_NAME, null,"),
         QStringLiteral("  RDB$DEPENDENT_TYPE, null, null, null FROM RDB$DEPENDENCIES"),
         QStringLiteral("WHERE RDB$DEPENDED_ON_NAME=") + param() +
             QStringLiteral(" AND RDB$FIELD_NAME IS NOT NULL"),
         QStringLiteral("order by 1, 2, 3, 5")});
    // One placeholder in each union branch, all bound to the table name.
    for (int i = 0; i < 3; ++i)
        q.setText(i, tableName);
    q.open();

    // Holds the grids off only when structures is refilled; it is released on return, after the
    // move to the first record.
    std::optional<SuspendedControls> suspended;
    if (memoryData) {
        suspended.emplace(structures);
        structures.emptyTable();
    }
    // Grouping state: a node starts whenever a kind's name column changes from the row before.
    QString currentIndex;
    QString previousDependent;
    while (q.fetch()) {
        // The union's column names come from its first branch, so the index and dependency
        // branches are read through SN, Field_Name and Field_Size below.
        switch (q.int64(0)) {
        case ColumnRow: {
            const QString fieldName = q.text(u"Field_Name").trimmed();
            if (!memoryData) {
                // Example: CLIENT_ID of type VARYING with length 40 gives "VarChar
                // (40)==CLIENT_ID==CLIENT_ID".
                const QString sized = SizedFieldTypeName(q.text(u"Field_Type"), q.int64(u"Field_Size"));
                result.templates.append(sized.trimmed() + QStringLiteral("==") + fieldName +
                                        QStringLiteral("==") + CatalogSql::identifier(fieldName));
                break;
            }
            const QString source = q.text(u"Field_Source").trimmed();
            structures.append();
            structures.setValue(QStringLiteral("DbName"), fieldName);
            // RDB$... sources are the server's implicit domains, so the base type is shown; a user
            // domain is shown by its caption.
            structures.setValue(QStringLiteral("DbType"), source.startsWith(QLatin1String("RDB$"))
                                                              ? FieldTypeName(q.text(u"Field_Type"))
                                                              : CatalogSql::domainCaption(source));
            // NOT NULL on the column or on its domain.
            if (q.int64(u"Field_NotNull") == 1 || q.int64(u"Domain_NotNull") == 1)
                structures.setValue(QStringLiteral("DbNotNull"), kOk);
            structures.setValue(QStringLiteral("DbSize"), q.text(u"Field_Size"));
            // The subquery yields 1 when the column is a primary-key segment and NULL otherwise.
            if (!q.isNull(u"Field_Key"))
                structures.setValue(QStringLiteral("DbPrimaryKey"), kOk);
            structures.post();
            break;
        }
        case IndexRow: {
            if (!memoryData)
                break;
            // Sorting by K, SN and SP keeps each index's segments together and in key order. An
            // expression index's NULL segment reads as one empty child.
            const QString index = q.text(u"SN").trimmed();
            if (result.indexes.isEmpty() || index != currentIndex) {
                currentIndex = index;
                result.indexes.append({index, {}});
            }
            result.indexes.last().children.append(q.text(u"Field_Name"));
            break;
        }
        case DependencyRow: {
            const QString dependent = q.text(u"SN");
            // RDB$DEPENDENT_TYPE sits in the seventh column, which the first branch names
            // Field_Size.
            const QString suffix = CatalogSql::dependencyKindSuffix(int(q.int64(u"Field_Size")));
            // The key uses the untrimmed name plus the caption. The isEmpty check lets the first
            // row start a node, so last() always exists.
            const QString key = dependent + suffix;
            if (key != previousDependent || result.dependencies.isEmpty()) {
                previousDependent = key;
                result.dependencies.append({dependent.trimmed() + suffix, {}});
            }
            result.dependencies.last().children.append(q.text(u"Field_Name").trimmed());
            break;
        }
        }
    }
    q.close();
    // Leaves structures on its first column record.
    if (memoryData)
        structures.first();
    return result;
}
