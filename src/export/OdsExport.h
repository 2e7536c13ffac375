#pragma once

#include "ExportCommon.h"

#include <QByteArray>
#include <QString>

class RowSource;

// Writes every column of the source into sheet "Planilha1" of a new OpenDocument spreadsheet:
// header row, then one row per record (numbers as numbers, other values as their text), with
// column widths fitted to the values. The sheet is streamed to a temporary file and packed
// at the end; the file appears complete or not at all.
// Throws ExportError (and whatever the source throws); Cancelled when progress said stop.
ExportResult exportOds(RowSource& source, const QString& path, const ExportProgress& progress = {});

// One cell's text as paragraphs of a sheet cell: line breaks start a new paragraph, runs of
// blanks and tabs are kept, characters XML cannot carry are dropped.
QByteArray odsParagraphs(const QString& text);
