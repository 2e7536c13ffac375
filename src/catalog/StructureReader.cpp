/*
 * Reads one table's columns, indexes and dependents from the Firebird system tables for the
 * structure view. With deMemoryData each column becomes a record in cdsStructures (name, base type
 * or domain caption, not-null, size, primary-key mark), and each index becomes a node in
 * result.indexes with its segment fields. Otherwise each column becomes a template string in
 * result.templates and indexes are not read. Dependencies are grouped into nodes in both modes.
 * All statements share IBTransactionInternal through one InternalReadGuard, and two CatalogQuery
 * objects are re-prepared in turn, the second serving per-row lookups.
 */
#include "StructureReader.h"

#include "CatalogQuery.h"
#include "CatalogSql.h"
#include "FieldTypeNames.h"
#include "TDm.h"

using CatalogSql::kTextParam;
using CatalogSql::literal;

namespace {

// Marker written into the DbNotNull and DbPrimaryKey flag fields; a flag that does not hold is
// left unset.
const QString kOk = QStringLiteral("Ok");

// Grids bound to the table are refreshed once, when the whole table is filled.
class SuspendedControls
{
public:
    // Disables on construction and re-enables in the destructor, so an exception while filling
    // still turns the grids back on; copying is deleted so enableControls runs once per object.
    explicit SuspendedControls(TMemTable& table) : FTable(table) { FTable.disableControls(); }
    ~SuspendedControls() { FTable.enableControls(); }
    SuspendedControls(const SuspendedControls&) = delete;
    SuspendedControls& operator=(const SuspendedControls&) = delete;

private:
    TMemTable& FTable;
};

// The text written for each bound table-name placeholder in the statements below.
QString param()
{
    return QLatin1String(kTextParam);
}

} // namespace

// Keeps references only, so the data module and the counters must outlive the reader.
StructureReader::StructureReader(TDm& dm, CatalogStats& stats) : FDm(dm), FStats(stats) {}

// Scans cdsDomains by row index and compares DbName exactly, so the name must be trimmed like the
// domain names stored there. Returns that row's DbNotNull text, or an empty string when no domain
// matches, e.g. when the domain list has not been filled.
QString StructureReader::domainNotNull(const QString& domainName) const
{
    // Looked up without moving the Domains grid's current record.
    const TMemTable& domains = FDm.cdsDomains;
    const int nameField = domains.fieldIndex(QStringLiteral("DbName"));
    const int notNullField = domains.fieldIndex(QStringLiteral("DbNotNull"));
    for (int row = 0; row < domains.recordCount(); ++row)
        if (domains.valueAt(row, nameField).toString() == domainName)
            return domains.valueAt(row, notNullField).toString();
    return {};
}

TableStructure StructureReader::read(const QString& tableName, TDestination destination)
{
    TableStructure result;
    const bool memoryData = destination == TDestination::deMemoryData;
    // Declared before the queries, so it is destroyed after them: their statements are gone before
    // the transaction it may have started is ended. If a batch already holds the transaction, it
    // is left open.
    InternalReadGuard guard(FDm);
    CatalogQuery first(FDm, FStats);
    CatalogQuery second(FDm, FStats);

    // The rdb$types filter keeps only the RDB$FIELD_TYPE enumeration; that table holds codes for
    // many catalog fields, and without the filter one column could come back once per matching
    // code.
    first.prepare({QStringLiteral("select r.rdb$field_source Field_Source, r.rdb$field_name Field_Name, "
                                  "t.rdb$type_name Field_Type, f.rdb$field_length Field_Size, "
                                  "r.rdb$null_flag Field_NotNull from rdb$relation_fields r"),
                   QStringLiteral("join rdb$fields f on f.rdb$field_name = r.rdb$field_source"),
                   QStringLiteral("join rdb$types t on f.rdb$field_type = t.rdb$type"),
                   QStringLiteral("where (r.rdb$relation_name=") + param() +
                       QStringLiteral(") and (t.rdb$field_name=") +
                       literal(QStringLiteral("RDB$FIELD_TYPE")) + QLatin1Char(')'),
                   QStringLiteral("order by rdb$field_position")});
    first.setText(0, tableName);
    first.open();

    if (memoryData) {
        TMemTable& structures = FDm.cdsStructures;
        // Lives until the end of this branch, so the move to the first record below also happens
        // before the grids are turned back on.
        SuspendedControls suspended(structures);
        structures.emptyTable();
        // One statement, sent once per column: is the column in the primary key?
        second.prepare({QStringLiteral("select i.rdb$field_name campo from rdb$relation_constraints r"),
                        QStringLiteral("join rdb$index_segments i on (r.rdb$index_name = i.rdb$index_name)"),
                        QStringLiteral("where (r.rdb$relation_name = ") + param() + QStringLiteral(") and "),
                        QStringLiteral("(r.rdb$constraint_type = ") + literal(QStringLiteral("PRIMARY KEY")) +
                            QStringLiteral(") and "),
                        QStringLiteral("(i.rdb$field_name = ") + param() + QLatin1Char(')')});
        // Parameter 0 (the table) is bound once for the whole loop, while parameter 1 is rebound
        // per column. A table with 12 columns therefore sends 12 of these statements on top of the
        // column list.
        second.setText(0, tableName);
        while (first.fetch()) {
            const QString fieldName = first.text(u"Field_Name").trimmed();
            const QString source = first.text(u"Field_Source").trimmed();
            structures.append();
            structures.setValue(QStringLiteral("DbName"), fieldName);
            // Sources named RDB$... are the server's implicit domains, so the column's base type
            // is shown. Any other source is a user domain, shown by its caption, with not-null
            // taken from the domain list instead of the column's own flag.
            if (!source.startsWith(QLatin1String("RDB$"))) {
                structures.setValue(QStringLiteral("DbType"), CatalogSql::domainCaption(source));
                structures.setValue(QStringLiteral("DbNotNull"), domainNotNull(source));
            } else {
                structures.setValue(QStringLiteral("DbType"), FieldTypeName(first.text(u"Field_Type")));
                if (!first.isNull(u"Field_NotNull"))
                    structures.setValue(QStringLiteral("DbNotNull"), kOk);
            }
            structures.setValue(QStringLiteral("DbSize"), first.text(u"Field_Size"));
            second.setText(1, fieldName);
            second.open();
            // The statement already filters by field name, so any row means the column belongs to
            // the primary key; the name check repeats that on the trimmed text.
            if (second.fetch() && second.text(u"campo").trimmed() == fieldName)
                structures.setValue(QStringLiteral("DbPrimaryKey"), kOk);
            // Releases the cursor before the next column rebinds parameter 1 and reopens.
            second.close();
            structures.post();
        }

        // The column cursor is exhausted, so first is re-prepared for the index names and its
        // parameter is bound again below.
        first.prepare({QStringLiteral("Select RDB$INDEX_NAME as nome from ") +
                           CatalogSql::delimited(QStringLiteral("RDB$INDICES")),
                       QStringLiteral("where rdb$relation_name = ") + param(),
                       QStringLiteral("order by RDB$INDEX_NAME")});
        first.setText(0, tableName);
        // Segments come in RDB$FIELD_POSITION order, so each index's children keep the key's
        // column order.
        second.prepare(
            {QStringLiteral("Select d.RDB$FIELD_NAME as FIELD_NAME from RDB$INDICES i "),
             QStringLiteral("left join RDB$INDEX_SEGMENTS d on i.RDB$INDEX_NAME = d.RDB$INDEX_NAME "),
             QStringLiteral("where i.RDB$INDEX_NAME = ") + param(),
             QStringLiteral("Order by RDB$FIELD_POSITION")});
        first.open();
        while (first.fetch()) {
            TreeNodeText index{first.text(u"nome").trimmed(), {}};
            second.setText(0, index.text);
            second.open();
            // An expression index has no segments: the left join gives one NULL.
            while (second.fetch())
                index.children.append(second.text(u"FIELD_NAME"));
            second.close();
            // Index nodes are added in name order. An expression index's NULL segment reads as one
            // empty child name, and segment names keep their padding.
            result.indexes.append(index);
        }
        first.close();
        // Leaves cdsStructures on its first column record.
        structures.first();
    } else {
        while (first.fetch()) {
            const QString fieldName = first.text(u"Field_Name").trimmed();
            // Example: column CLIENT_ID of type VARYING, length 40, gives "VarChar
            // (40)==CLIENT_ID==CLIENT_ID"; a mixed-case name is delimited in the third part.
            // Trimming drops the padding of type names that FieldTypeName does not map.
            const QString sized = SizedFieldTypeName(first.text(u"Field_Type"), first.int64(u"Field_Size"));
            result.templates.append(sized.trimmed() + QStringLiteral("==") + fieldName +
                                    QStringLiteral("==") + CatalogSql::identifier(fieldName));
        }
        first.close();
    }

    // Read in both modes. Rows without a field name are skipped, and sorting by dependent name
    // keeps each dependent's rows together for the grouping below.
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
        // Kinds without a caption give an empty suffix, so their nodes show the bare name.
        const QString suffix = CatalogSql::dependencyKindSuffix(int(first.int64(u"TIPO")));
        const QString key = first.text(u"NOME") + suffix;
        // A new node starts when the name plus kind caption differs from the previous row's; the
        // isEmpty check also makes the first row open one, so last() always exists. Example: rows
        // (TRG_A, kind 2, COL1), (TRG_A, kind 2, COL2), (V_X, kind 1, COL1) give "TRG_A (Trigger)"
        // with two children and "V_X (View)" with one.
        if (key != previousKey || result.dependencies.isEmpty()) {
            previousKey = key;
            result.dependencies.append({first.text(u"NOME").trimmed() + suffix, {}});
        }
        result.dependencies.last().children.append(first.text(u"CAMPO").trimmed());
    }
    return result;
}
