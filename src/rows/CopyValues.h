#pragma once

#include "FbStatement.h"
#include "MemTable.h"

#include <QVariant>

// How a query column lives in the editable copy and goes back to the database. The copy
// has no decimal type and its times keep milliseconds only, so NUMERIC/DECIMAL, TIME and
// TIMESTAMP columns are kept as their exact text in String fields and parsed back digit for
// digit when written.
namespace CopyValues {

FieldDef fieldFor(const fb::ColumnInfo& column, const QString& fieldName);
// The value as the copy stores it (null stays null, empty text stays empty text; empty bytes
// are null there).
QVariant toField(const fb::Value& value);
// The copy's value as a parameter for the column. Throws std::invalid_argument naming the
// column when the text is no value of its type (e.g. "abc" for a NUMERIC).
fb::Value toParameter(const QVariant& value, const fb::ColumnInfo& column);
// The copy's value as the read-only grid shows the same value (CellText::display).
QString displayText(const QVariant& value, const fb::ColumnInfo& column);
// Columns whose values can be written at all (arrays and unknown types cannot).
bool isWritable(const fb::ColumnInfo& column);
// Columns that can find a row by equality (no BLOBs).
bool canCompare(const fb::ColumnInfo& column);

} // namespace CopyValues
