#pragma once

#include "FbStatement.h"
#include "FbValue.h"

#include <QString>
#include <optional>

// The one text form of a result cell: what both grids show and what a cell editor starts
// with and reads back. Every kind round-trips exactly: floats as their shortest exact text,
// exact numerics digit for digit, TIME and TIMESTAMP with their four fraction digits, dates
// with four-digit years.
namespace CellText {

// A value as a grid shows it; null gives a null string. Binary values show as upper-case
// hex, cut after MaxBinaryBytes bytes ("..." follows).
QString display(const fb::Value& value);
constexpr int MaxBinaryBytes = 512;

// Text typed into a cell of the column; empty text is NULL. nullopt when the text is no
// value of the column's type.
std::optional<fb::Value> parse(const QString& text, const fb::ColumnInfo& column);

// "\"abc\" is not a valid DOUBLE PRECISION value for column X"
QString invalidMessage(const QString& text, const fb::ColumnInfo& column);

} // namespace CellText
