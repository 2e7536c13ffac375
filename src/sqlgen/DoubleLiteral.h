#pragma once

#include <QString>
#include <optional>
#include <string_view>

// Literals for FLOAT and DOUBLE PRECISION values that the server reads back to the same bits.
//
// The server turns a quoted number into a double by gathering the digits in a double and
// then scaling by one power of ten; for 16 or 17 digits, or a scale beyond 10^22, that is
// off by a unit in the last place now and then, and a scale beyond 308 is refused outright.
// So the shortest text is written only when that reading gives the value back; any other
// value is written as an integer of at most 53 bits times a power of two, both exact.
namespace DoubleLiteral {

// What the server makes of the text of a quoted number for a double; nullopt where it
// refuses it ("numeric value is out of range") or cannot read it.
std::optional<double> serverReading(std::string_view text);

// The shortest decimal text that reads back to the value (as C++ reads it).
QString shortestText(double value);
QString shortestText(float value);

// The SQL for a finite value: the quoted shortest text when the server reads it back
// exactly, else "CAST(m AS DOUBLE PRECISION) * POWER(2e0, e)".
QString literal(double value);
// The same for a value stored in a FLOAT column: exact once narrowed to a float.
QString literal(float value);

} // namespace DoubleLiteral
