#pragma once

#include "ExportCommon.h"
#include "FbStatement.h"

#include <QList>
#include <QString>
#include <QStringList>

class RowSource;

// Writes the chosen columns (indexes into the source, written in the source's column order)
// as "|"-separated lines ended by CR LF, header first, in UTF-8 whatever the locale, without a
// byte-order mark; a text UTF-8 cannot carry unchanged (a lone surrogate) fails the export.
// Rows are written as they come; the file appears complete or not at all.
// Throws ExportError (and whatever the source throws); Cancelled when progress said stop.
ExportResult exportCsv(RowSource& source, QList<int> columns, const QString& path,
                       const ExportProgress& progress = {});

// The columns a CSV export offers (ExportValues::offeredForCsv), as indexes in source order.
QList<int> csvOfferedColumns(const QList<fb::ColumnInfo>& columns);
// Header names back to offered columns, in the order named; a name given twice takes the next
// column of that name. Names that match no offered column are left out and listed in *unmatched.
QList<int> csvColumnsByName(const QList<fb::ColumnInfo>& columns, const QStringList& labels,
                            const QStringList& names, QStringList* unmatched = nullptr);
