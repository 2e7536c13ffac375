#pragma once

#include "ExportCommon.h"

#include <QByteArray>
#include <QString>

class RowSource;

struct OdsOptions
{
    // Rows of one sheet, header included, as many as readers load (LibreOffice drops the rest
    // without a word); later rows go on to the next sheet ("Planilha2" ...) under the header again.
    qint64 rowsPerSheet = 1048576;
};

// Writes every column of the source into sheet "Planilha1" of a new OpenDocument spreadsheet:
// header row, then one row per record (numbers as numbers, other values as their text), with
// column widths fitted to the values. The sheets are streamed to a temporary file and packed
// at the end; the file appears complete or not at all.
// Throws ExportError (and whatever the source throws); Cancelled when progress said stop.
ExportResult exportOds(RowSource& source, const QString& path, const ExportProgress& progress = {},
                       const OdsOptions& options = {});

// One cell's text as paragraphs of a sheet cell: line breaks start a new paragraph, runs of
// blanks and tabs are kept, characters XML cannot carry are dropped.
QByteArray odsParagraphs(const QString& text);
