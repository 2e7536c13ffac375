/*
 * Searches table data for one text: for each table in turn it selects all rows on the user's
 * transaction and compares each column's value, read as text, with the whole search text, calling
 * onMatch per matching column. Progress goes out at each table's start and every FInterval rows,
 * and a false answer ends the run.
 */
#include "DataSearch.h"

#include "FbError.h"
#include "FbStatement.h"
#include "SqlIdentifiers.h"
#include "TDm.h"
#include "TextSearch.h"

QString DataSearch::quotedName(const QString& table)
{
    return sql::delimited(table);
}

bool DataSearch::run(const QStringList& tables, const QString& text, bool caseSensitive,
                     const MatchFn& onMatch, const ProgressFn& onProgress)
{
    if (!FDm.IBTransaction.isActive())
        FDm.IBTransaction.start();
    // Folding the text once keeps the per-value work to one fold of the value.
    const QString wanted = caseSensitive ? text : TextSearch::fold(text);
    Progress progress;
    progress.tableCount = int(tables.size());
    for (const QString& table : tables) {
        ++progress.tableNumber;
        progress.table = table;
        progress.rows = 0;
        // Asked before the table is opened, so a stop costs no query.
        if (onProgress && !onProgress(progress))
            return false;

        fb::Statement query(FDm.IBDatabase, FDm.IBTransaction);
        query.prepare(QStringLiteral("select * from ") + quotedName(table));
        query.open();
        const int columns = query.columnCount();
        while (query.fetch()) {
            for (int i = 0; i < columns; ++i) {
                QString value;
                try {
                    value = query.value(i).toString();
                } catch (const fb::Error&) {
                    break; // an unreadable value skips the rest of its row
                }
                // fold keeps lengths, so a value of another length can never match; skipping it
                // here saves its fold.
                if (value.size() != wanted.size())
                    continue;
                if ((caseSensitive ? value : TextSearch::fold(value)) == wanted)
                    onMatch(table, query.columns().at(i).label());
            }
            // With the default interval of 2000, the calls come after rows 2000, 4000 and so on.
            if (++progress.rows % FInterval == 0 && onProgress && !onProgress(progress))
                return false;
        }
        query.close();
    }
    return true;
}
