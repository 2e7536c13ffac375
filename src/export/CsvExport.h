#pragma once

#include "ExportCommon.h"

#include <QList>
#include <QString>

class QStringEncoder;
class RowSource;

// Writes the chosen columns (indexes into the source, written in the source's column order)
// as "|"-separated lines ended by CR LF, header first, in the locale's encoding without a
// byte-order mark. Rows are written as they come; the file appears complete or not at all.
// Throws ExportError (and whatever the source throws); Cancelled when progress said stop.
ExportResult exportCsv(RowSource& source, QList<int> columns, const QString& path,
                       const ExportProgress& progress = {});

// The locale's text encoding; UTF-8 where the locale names only ASCII.
QStringEncoder localeEncoder();
