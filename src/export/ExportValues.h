#pragma once

#include "FbStatement.h"
#include "FbValue.h"

#include <QString>

// How one value becomes a CSV field or a spreadsheet cell.
namespace ExportValues {

// Columns the CSV export offers: text, integers, floats, exact numerics with up to four
// decimals, dates and times. BLOBs, BOOLEAN and finer exact numerics are left out.
bool offeredForCsv(const fb::ColumnInfo& column);

// The value as the grid shows it; empty for null.
QString displayText(const fb::Value& value);

// Room a caller leaves for writeAsciiText.
constexpr int AsciiTextRoom = 64;
// Writes the display text of a number, date, time or boolean at out, as plain ASCII, and
// returns the end; nullptr (nothing written) for text, binary and other values, whose text
// the caller takes from displayText. Lets an export skip building a string per value.
char* writeAsciiText(const fb::Value& value, char* out);

// True when a CSV field of this text must be quoted: it holds "|", a double quote, CR or LF.
bool needsCsvQuotes(QStringView text);

// Appends one field with "|" between fields. A field holding "|", a double quote, CR or LF
// is quoted, its quotes doubled, so the line still splits right; others go as they are.
void appendCsvField(QString& line, const QString& text, bool first);

// True when a spreadsheet's double holds the number exactly as the database has it:
// integers up to 2^53, exact numerics of up to 15 significant digits, all floats.
bool fitsDouble(const fb::Value& value);
// The number for a spreadsheet; floats go through their shortest text so 0.1 stays 0.1.
double sheetNumber(const fb::Value& value);

struct SheetCell
{
    enum class Type { Empty, Number, Text, Boolean, Date, Time, DateTime };
    Type type = Type::Empty;
    double number = 0; // Number; days since 1899-12-30 as spreadsheets count for the dates
    QString text;      // Text
    bool flag = false; // Boolean
};

// The .xlsx cell: numbers as numbers, dates and times as date cells (years 1900 to 9999),
// booleans as booleans, text (and text BLOBs) as text; binary BLOBs and null empty. A number
// the file's 16 significant digits do not give back, and a time that readers' rounding to the
// millisecond carries to 24:00 or past 9999-12-31, is its exact text instead.
SheetCell xlsxCell(const fb::Value& value);
// The .ods cell: integers and exact numerics of up to four decimals and floats as numbers,
// every other value (dates and times too) as its display text; binary BLOBs and null empty.
SheetCell odsCell(const fb::Value& value);

// Width in characters of the widest line of a text (a column's optimal width).
int widestLine(const QString& text);

// Spreadsheet day number (1899-12-30 is day 0, with the 1900 leap-day quirk below March 1900).
double sheetDay(const fb::Value& value);

} // namespace ExportValues
