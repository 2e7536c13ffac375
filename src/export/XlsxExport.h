#pragma once

#include "ExportCommon.h"

#include <QString>

class RowSource;

struct XlsxOptions
{
    // Rows of one sheet, header included; later rows go on to the next sheet ("Planilha2" ...)
    // under the header again.
    qint64 rowsPerSheet = 1048576;
};

// Writes every column of the source into sheet "Planilha1" of a new .xlsx: header row, then
// one row per record, values in their own type. Rows are streamed to the file as they come
// (the writer's constant-memory mode); the file appears complete or not at all.
// Throws ExportError (and whatever the source throws); Cancelled when progress said stop.
ExportResult exportXlsx(RowSource& source, const QString& path, const ExportProgress& progress = {},
                        const XlsxOptions& options = {});

// The most characters a spreadsheet cell holds.
constexpr int SheetCellChars = 32767;
// Text cut to the cell limit, ending with a note of how long it was.
QString cutForCell(const QString& text);
