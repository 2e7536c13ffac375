#pragma once

#include "FbValue.h"

#include <QString>

// Exact texts of column values for files and scripts that must give the same value back:
// no float as a go-between, no locale, no padding beyond a column's scale.
namespace ValueText {

// Integers without decimals, NUMERIC/DECIMAL with exactly their scale's digits, FLOAT and
// DOUBLE PRECISION as the shortest text that reads back to the same value; "." always.
// Empty for a null value or a kind that is not a number.
QString number(const fb::Value& value);
// "mm/dd/yyyy".
QString date(const fb::Value& value);
// "hh:mm:ss", with ".f" up to ".ffff" when the value has a fraction of a second.
QString time(const fb::Value& value);
// date() and time() joined by a blank.
QString timestamp(const fb::Value& value);
// Bytes as upper-case hexadecimal digits.
QString hex(const QByteArray& bytes);
// True for FLOAT/DOUBLE values that are NaN or infinite (no SQL literal gives them).
bool isNonFinite(const fb::Value& value);

} // namespace ValueText
