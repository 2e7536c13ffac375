#pragma once

#include "FbValue.h"

#include <QString>
#include <optional>

// SQL text for names and values in generated statements.
namespace SqlLiteral {

// Single quotes around the text, every single quote inside doubled.
QString quoted(QStringView text);
// The name as written in SQL: as it is when it is a regular upper-case identifier that is
// not a reserved word, else in double quotes with every double quote inside doubled (the
// rule of sql::identifier, which the extracted DDL follows too).
QString identifier(const QString& name);

// Largest piece of a value kept in one literal: the server takes at most 65,535 bytes in a
// literal, and a UTF8 literal at most 16,383 characters. Longer values become several
// pieces concatenated, the first cast to a BLOB so the concatenation has no length limit
// (the server turns it back into text for a CHAR or VARCHAR column).
constexpr qsizetype TextPieceChars = 8000;
constexpr qsizetype BinaryPieceBytes = 15000;

enum class Use {
    Value,     // a value to store (INSERT values, UPDATE set list)
    Condition, // compared with "=" in a WHERE clause
};

// The literal for a value: "null"; quoted text for text, numbers, dates and times (numbers
// exact, with "."; FLOAT and DOUBLE PRECISION as DoubleLiteral writes them; dates
// "mm/dd/yyyy"); TRUE/FALSE; x'..' for binary values. Long text and
// binary BLOBs are written in pieces. nullopt when no literal gives the value back (arrays,
// types the access layer does not read, NaN and infinities); reason then says why.
std::optional<QString> value(const fb::Value& value, Use use = Use::Value, QString* reason = nullptr);

} // namespace SqlLiteral
