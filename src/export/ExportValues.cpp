#include "ExportValues.h"

#include <QDate>

#include <charconv>
#include <cmath>

namespace ExportValues {

namespace {

constexpr qint64 maxExactInteger = qint64(1) << 53;
constexpr int maxExactDigits = 15;
constexpr double ticksPerDay = 864000000.0; // 1/10000 s

int digitCount(qint64 n)
{
    quint64 m = n < 0 ? 0 - quint64(n) : quint64(n);
    int digits = 1;
    while (m >= 10) {
        m /= 10;
        ++digits;
    }
    return digits;
}

bool inSheetYears(const fb::Value& value)
{
    const int year = value.toDate().year();
    return year >= 1900 && year <= 9999;
}

SheetCell textCell(const fb::Value& value)
{
    SheetCell cell;
    cell.type = SheetCell::Type::Text;
    cell.text = value.toString();
    return cell;
}

SheetCell numberCell(const fb::Value& value)
{
    if (!fitsDouble(value))
        return textCell(value);
    SheetCell cell;
    cell.type = SheetCell::Type::Number;
    cell.number = sheetNumber(value);
    return cell;
}

} // namespace

bool offeredForCsv(const fb::ColumnInfo& column)
{
    switch (column.kind) {
    case fb::ValueKind::Text:
    case fb::ValueKind::Octets:
    case fb::ValueKind::SmallInt:
    case fb::ValueKind::Integer:
    case fb::ValueKind::BigInt:
    case fb::ValueKind::Float:
    case fb::ValueKind::Double:
    case fb::ValueKind::Date:
    case fb::ValueKind::Time:
    case fb::ValueKind::Timestamp:
        return true;
    case fb::ValueKind::Numeric:
        return column.scale >= -4;
    default:
        return false;
    }
}

QString displayText(const fb::Value& value)
{
    return value.isNull() ? QString() : value.toString();
}

void appendCsvField(QString& line, const QString& text, bool first)
{
    if (!first)
        line += QLatin1Char('|');
    bool quote = false;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'|' || u == u'"' || u == u'\r' || u == u'\n') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        line += text;
        return;
    }
    line += QLatin1Char('"');
    for (QChar ch : text) {
        if (ch == QLatin1Char('"'))
            line += QLatin1Char('"');
        line += ch;
    }
    line += QLatin1Char('"');
}

bool fitsDouble(const fb::Value& value)
{
    switch (value.kind()) {
    case fb::ValueKind::SmallInt:
    case fb::ValueKind::Integer:
    case fb::ValueKind::BigInt:
        return value.unscaled() >= -maxExactInteger && value.unscaled() <= maxExactInteger;
    case fb::ValueKind::Numeric:
        return digitCount(value.unscaled()) <= maxExactDigits;
    case fb::ValueKind::Float:
    case fb::ValueKind::Double:
        return std::isfinite(value.toDouble());
    default:
        return false;
    }
}

double sheetNumber(const fb::Value& value)
{
    switch (value.kind()) {
    case fb::ValueKind::SmallInt:
    case fb::ValueKind::Integer:
    case fb::ValueKind::BigInt:
        return double(value.unscaled());
    case fb::ValueKind::Numeric:
    case fb::ValueKind::Float: {
        // The decimal text read once gives the double nearest to the digits shown.
        const QByteArray text = value.toString().toLatin1();
        double d = 0;
        std::from_chars(text.constData(), text.constData() + text.size(), d);
        return d;
    }
    default:
        return value.toDouble();
    }
}

double sheetDay(const fb::Value& value)
{
    static const qint64 dayZero = QDate(1899, 12, 30).toJulianDay();
    static const qint64 firstMarch1900 = QDate(1900, 3, 1).toJulianDay();
    double day = 0;
    if (value.kind() == fb::ValueKind::Date || value.kind() == fb::ValueKind::Timestamp) {
        const qint64 julian = value.toDate().toJulianDay();
        day = double(julian - dayZero);
        // Spreadsheets count a 29 February 1900 that never was; days before it are one less.
        if (julian < firstMarch1900)
            day -= 1;
    }
    if (value.kind() == fb::ValueKind::Time || value.kind() == fb::ValueKind::Timestamp)
        day += double(value.iscTime()) / ticksPerDay;
    return day;
}

SheetCell xlsxCell(const fb::Value& value)
{
    SheetCell cell;
    if (value.isNull())
        return cell;
    switch (value.kind()) {
    case fb::ValueKind::SmallInt:
    case fb::ValueKind::Integer:
    case fb::ValueKind::BigInt:
    case fb::ValueKind::Numeric:
    case fb::ValueKind::Float:
    case fb::ValueKind::Double:
        return numberCell(value);
    case fb::ValueKind::Date:
    case fb::ValueKind::Timestamp:
        if (!inSheetYears(value))
            return textCell(value);
        cell.type = value.kind() == fb::ValueKind::Date ? SheetCell::Type::Date : SheetCell::Type::DateTime;
        cell.number = sheetDay(value);
        return cell;
    case fb::ValueKind::Time:
        cell.type = SheetCell::Type::Time;
        cell.number = sheetDay(value);
        return cell;
    case fb::ValueKind::Boolean:
        cell.type = SheetCell::Type::Boolean;
        cell.flag = value.toBool();
        return cell;
    case fb::ValueKind::Text:
    case fb::ValueKind::Octets:
    case fb::ValueKind::TextBlob:
        return textCell(value);
    default: // binary BLOBs, arrays
        return cell;
    }
}

SheetCell odsCell(const fb::Value& value)
{
    SheetCell cell;
    if (value.isNull())
        return cell;
    switch (value.kind()) {
    case fb::ValueKind::SmallInt:
    case fb::ValueKind::Integer:
    case fb::ValueKind::BigInt:
    case fb::ValueKind::Float:
    case fb::ValueKind::Double:
        return numberCell(value);
    case fb::ValueKind::Numeric:
        return value.scale() >= -4 ? numberCell(value) : textCell(value);
    case fb::ValueKind::Text:
    case fb::ValueKind::Octets:
    case fb::ValueKind::TextBlob:
    case fb::ValueKind::Date:
    case fb::ValueKind::Time:
    case fb::ValueKind::Timestamp:
    case fb::ValueKind::Boolean:
        return textCell(value);
    default: // binary BLOBs, arrays
        return cell;
    }
}

} // namespace ExportValues
