/*
 * Reads table names from the catalog for the table list and for completion, and turns them into
 * list entries through the filter functions. ReadTableList filters either in SQL (Field mode, by
 * column name) or row by row on the names. ListTableNames applies the same row test to names that
 * ReadTableNames has already fetched. Each reading function holds an InternalReadGuard while its
 * CatalogQuery runs, and hands each result to the callback as it is fetched.
 */
#include "TableListQuery.h"

#include "CatalogQuery.h"
#include "CatalogSql.h"

namespace {

// The list writes "AS TABELA", the completion "TABELA"; both read the same rows.
QString relationsSql(bool withAs, bool internalTables)
{
    const QString select = QStringLiteral("SELECT RDB$RELATION_NAME%1 TABELA FROM RDB$RELATIONS")
                               .arg(withAs ? QStringLiteral(" AS") : QString());
    // Without internalTables, relations with an id of 127 or less are left out.
    return internalTables ? select + QStringLiteral(" ORDER BY 1")
                          : select + QStringLiteral(" WHERE RDB$RELATION_ID > 127 ORDER BY 1");
}

} // namespace

void ReadTableList(TDm& dm, CatalogStats& stats, TableFilterMode mode, bool internalTables,
                   const QString& filterText, const std::function<void(const TableListEntry&)>& add)
{
    InternalReadGuard guard(dm);
    CatalogQuery q(dm, stats);
    // Field mode lists the tables that have a column with the name given in the filter text,
    // ordered by column position. The type name comes from the rdb$types rows for RDB$FIELD_TYPE.
    if (mode == TableFilterMode::Field) {
        q.prepare({QStringLiteral("select r.rdb$relation_name AS TABELA, r.rdb$field_source Field_Source, "
                                  "r.rdb$field_name Field_Name, t.rdb$type_name Field_Type, "
                                  "f.rdb$field_length Field_Size, r.rdb$null_flag Field_NotNull "
                                  "from rdb$relation_fields r"),
                   QStringLiteral("join rdb$fields f on f.rdb$field_name = r.rdb$field_source"),
                   QStringLiteral("join rdb$types t on f.rdb$field_type = t.rdb$type"),
                   QStringLiteral("where (t.rdb$field_name=") +
                       CatalogSql::literal(QStringLiteral("RDB$FIELD_TYPE")) + QLatin1Char(')'),
                   QStringLiteral("  and (r.rdb$field_name=") + QLatin1String(CatalogSql::kTextParam) +
                       QLatin1Char(')'),
                   QStringLiteral("order by rdb$field_position")});
        // The whole filter text, upper-cased, is the one parameter: it is not cut into words here.
        q.setText(0, CatalogSql::upperAscii(filterText));
    } else {
        q.prepare({relationsSql(true, internalTables)});
    }

    const QStringList words = FilterWords(filterText);
    // In Field mode the SQL has already chosen the rows, and an empty filter passes every row, so
    // only the other modes with a filter test each row.
    const bool testRows = mode != TableFilterMode::Field && !filterText.isEmpty();
    q.open();
    while (q.fetch()) {
        const QString asRead = q.text(u"TABELA");
        if (testRows && !TableMatchesFilter(asRead, words, mode))
            continue;
        // For example, "CUSTOMER   " with filter "cust" in Contains mode passes, with item text
        // "<b>cust</b>omer" and catalog name "CUSTOMER".
        add({TableListItemText(asRead.trimmed(), words), CatalogSql::trimRight(asRead)});
    }
}

void ListTableNames(const QStringList& asRead, TableFilterMode mode, const QString& filterText,
                    const std::function<void(const TableListEntry&)>& add)
{
    const QStringList words = FilterWords(filterText);
    for (const QString& name : asRead)
        if (filterText.isEmpty() || TableMatchesFilter(name, words, mode))
            add({TableListItemText(name.trimmed(), words), CatalogSql::trimRight(name)});
}

void ReadTableNames(TDm& dm, CatalogStats& stats, bool internalTables,
                    const std::function<void(const QString&)>& add)
{
    InternalReadGuard guard(dm);
    CatalogQuery q(dm, stats);
    // Same rows as the list reads, selected without "AS"; the column is still named TABELA.
    q.prepare({relationsSql(false, internalTables)});
    q.open();
    while (q.fetch())
        add(q.text(u"TABELA"));
}
