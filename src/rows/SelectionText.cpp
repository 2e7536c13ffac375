/*
 * Builds tab-separated text from a model's selection. Indexes are gathered into sets of rows,
 * columns and cells, and the sorted rows and columns form a grid. Each grid cell holds its display
 * text only when that cell itself was selected.
 */
#include "SelectionText.h"

#include <QAbstractItemModel>
#include <QSet>
#include <QStringList>
#include <algorithm>

namespace {

// Quotes only when needed. For example, a"b becomes "a""b" wrapped in quotes, while plain text
// comes back unchanged.
QString field(const QString& text)
{
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('"')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QList<int> sorted(const QSet<int>& set)
{
    QList<int> list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

QString selectionAsTabbedText(const QAbstractItemModel& model, const QModelIndexList& selected)
{
    QSet<int> rowSet;
    QSet<int> columnSet;
    QSet<QPair<int, int>> cells;
    for (const QModelIndex& index : selected) {
        // Invalid indexes and indexes of another model are dropped, and the sets fold duplicates.
        if (!index.isValid() || index.model() != &model)
            continue;
        rowSet.insert(index.row());
        columnSet.insert(index.column());
        cells.insert({index.row(), index.column()});
    }
    if (cells.isEmpty())
        return {};
    const QList<int> rows = sorted(rowSet);
    const QList<int> columns = sorted(columnSet);
    QStringList lines;
    QStringList header;
    for (int c : columns)
        header.append(field(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
    lines.append(header.join(QLatin1Char('\t')));
    for (int r : rows) {
        QStringList line;
        // For example, with only (1,0) and (3,2) selected, rows 1 and 3 each get two fields, and
        // one of the two is left empty.
        for (int c : columns)
            line.append(cells.contains({r, c}) ? field(model.index(r, c).data(Qt::DisplayRole).toString())
                                               : QString());
        lines.append(line.join(QLatin1Char('\t')));
    }
    return lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
}
