#include "ExportValues.h"

#include <QDate>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <optional>

namespace ExportValues {

namespace {

constexpr qint64 maxExactInteger = qint64(1) << 53;
constexpr int maxExactDigits = 15;
constexpr double ticksPerDay = 864000000.0; // 1/10000 s
constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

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

// Digits of a decimal text as the server writes INT128, NUMERIC(38) and DECFLOAT values
// ("-12.3400", "1.5E+300"): the coefficient's digits without leading zeros, and the number of
// fraction digits. nullopt for NaN, infinities and anything that is not such a number.
struct DecimalDigits
{
    int significant = 0;
    int fraction = 0;
    int exponent = 0;
};
std::optional<DecimalDigits> decimalDigits(QStringView text)
{
    DecimalDigits d;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    bool point = false, any = false, leading = true;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && !point) {
            point = true;
        } else if (c.isDigit()) {
            any = true;
            if (point)
                ++d.fraction;
            if (leading && c == u'0')
                continue;
            leading = false;
            ++d.significant;
        } else {
            break;
        }
    }
    if (!any)
        return std::nullopt;
    if (i < text.size()) {
        if (text[i] != u'E' && text[i] != u'e')
            return std::nullopt;
        bool ok = false;
        d.exponent = text.mid(i + 1).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return d;
}

// Wide numbers a double holds as the text shows them: up to 15 significant digits, in range.
bool wideFitsDouble(const fb::Value& value)
{
    const auto d = decimalDigits(value.toString());
    if (!d)
        return false;
    const int magnitude = d->significant - d->fraction + d->exponent;
    return d->significant <= maxExactDigits && (d->significant == 0 || (magnitude < 308 && magnitude > -290));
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

// What a reader gets of a number the .xlsx writer wrote with 16 significant digits
// ("%.16G"); infinite where those digits pass the largest double.
double readBackFromSixteenDigits(double number)
{
    char text[40];
    const auto written = std::to_chars(text, text + sizeof text, number, std::chars_format::general, 16);
    double back = 0;
    const auto read = std::from_chars(text, written.ptr, back);
    if (read.ec == std::errc::result_out_of_range) // the value is left as it was
        return std::abs(number) < 1 ? 0.0 : std::copysign(HUGE_VAL, number);
    return back;
}

// A double those digits do not give back (about a quarter of them, and the largest ones,
// which would become infinite) goes in as its exact text. Integers up to 2^53 have 16
// digits at most.
bool keptBySixteenDigits(double number)
{
    return std::bit_cast<quint64>(readBackFromSixteenDigits(number)) == std::bit_cast<quint64>(number);
}

// Readers show a date and time to the millisecond, rounding the fraction of the day as the
// file holds it. A time of day that rounds up to 24:00, or the last day spreadsheets count
// rounding up into the next, is no date cell.
bool roundsPastSheetDays(const fb::Value& value, double day)
{
    const double written = readBackFromSixteenDigits(day);
    const double milliseconds = (written - std::floor(written)) * 86400000.0;
    if (milliseconds < 86399999.5 - 1e-6) // a half is taken as rounding up, whatever the reader does
        return false;
    return value.kind() == fb::ValueKind::Time || value.toDate() == QDate(9999, 12, 31);
}

char* writeDigits(char* out, unsigned value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

// yyyy-MM-dd; nullptr for a year that does not take four digits.
char* writeDate(char* out, const fb::Value& value)
{
    int year = 0, month = 0, day = 0;
    value.toDate().getDate(&year, &month, &day);
    if (year < 0 || year > 9999)
        return nullptr;
    out = writeDigits(out, unsigned(year), 4);
    *out++ = '-';
    out = writeDigits(out, unsigned(month), 2);
    *out++ = '-';
    return writeDigits(out, unsigned(day), 2);
}

// HH:mm:ss.ffff from 1/10000 s.
char* writeTime(char* out, quint32 ticks)
{
    const unsigned hours = ticks / 36000000;
    if (hours > 99)
        return nullptr;
    out = writeDigits(out, hours, 2);
    *out++ = ':';
    out = writeDigits(out, ticks / 600000 % 60, 2);
    *out++ = ':';
    out = writeDigits(out, ticks / 10000 % 60, 2);
    *out++ = '.';
    return writeDigits(out, ticks % 10000, 4);
}

// The integer with the decimal point scale digits from the right, as the grid shows it.
char* writeExact(char* out, qint64 unscaled, int scale)
{
    if (unscaled < 0)
        *out++ = '-';
    const quint64 magnitude = unscaled < 0 ? 0 - quint64(unscaled) : quint64(unscaled);
    char digits[24];
    const int count = int(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
    if (scale >= 0) {
        out = std::copy_n(digits, count, out);
        return std::fill_n(out, scale, '0');
    }
    const int fraction = -scale;
    if (count <= fraction) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, fraction - count, '0');
        return std::copy_n(digits, count, out);
    }
    out = std::copy_n(digits, count - fraction, out);
    *out++ = '.';
    return std::copy_n(digits + count - fraction, fraction, out);
}

} // namespace

char* writeAsciiText(const fb::Value& value, char* out)
{
    if (value.isNull())
        return nullptr;
    char* const end = out + AsciiTextRoom;
    switch (value.kind()) {
    case fb::ValueKind::SmallInt:
    case fb::ValueKind::Integer:
    case fb::ValueKind::BigInt:
        return std::to_chars(out, end, value.unscaled()).ptr;
    case fb::ValueKind::Numeric:
        if (value.scale() < -18 || value.scale() > 18)
            return nullptr;
        return writeExact(out, value.unscaled(), value.scale());
    case fb::ValueKind::Float:
        return std::to_chars(out, end, float(value.toDouble())).ptr;
    case fb::ValueKind::Double:
        return std::to_chars(out, end, value.toDouble()).ptr;
    case fb::ValueKind::Date:
        return writeDate(out, value);
    case fb::ValueKind::Time:
        return writeTime(out, value.iscTime());
    case fb::ValueKind::Timestamp: {
        char* p = writeDate(out, value);
        if (!p)
            return nullptr;
        *p++ = ' ';
        return writeTime(p, value.iscTime());
    }
    case fb::ValueKind::Boolean:
        return std::copy_n(value.toBool() ? "TRUE" : "FALSE", value.toBool() ? 4 : 5, out);
    default:
        return nullptr;
    }
}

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
    case fb::ValueKind::Int128:
        return column.scale >= -4;
    case fb::ValueKind::DecFloat:
    case fb::ValueKind::TimeTz:
    case fb::ValueKind::TimestampTz:
        return true;
    default:
        return false;
    }
}

QString displayText(const fb::Value& value)
{
    return value.isNull() ? QString() : value.toString();
}

bool needsCsvQuotes(QStringView text)
{
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'|' || u == u'"' || u == u'\r' || u == u'\n')
            return true;
    }
    return false;
}

void appendCsvField(QString& line, const QString& text, bool first)
{
    if (!first)
        line += QLatin1Char('|');
    if (!needsCsvQuotes(text)) {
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
    case fb::ValueKind::Int128:
    case fb::ValueKind::DecFloat:
        return wideFitsDouble(value);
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
        // Both exact in a double (digits up to 2^53, powers of ten up to 10^22), so the one
        // rounding of the division gives the double nearest to the digits shown.
        if (value.scale() < 0 && value.scale() >= -22 && value.unscaled() >= -maxExactInteger &&
            value.unscaled() <= maxExactInteger)
            return double(value.unscaled()) / powersOfTen[-value.scale()];
        [[fallthrough]];
    case fb::ValueKind::Int128:
    case fb::ValueKind::DecFloat:
    case fb::ValueKind::Float: {
        // The decimal text read once gives the double nearest to the digits shown.
        char text[AsciiTextRoom];
        const char* end = writeAsciiText(value, text);
        double d = 0;
        if (end) {
            std::from_chars(text, end, d);
        } else {
            const QByteArray shown = value.toString().toLatin1();
            std::from_chars(shown.constData(), shown.constData() + shown.size(), d);
        }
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

int widestLine(const QString& text)
{
    int widest = 0;
    int current = 0;
    for (QChar ch : text) {
        if (ch == QLatin1Char('\n')) {
            widest = std::max(widest, current);
            current = 0;
        } else {
            ++current;
        }
    }
    return std::max(widest, current);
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
        return numberCell(value);
    case fb::ValueKind::Numeric:
    case fb::ValueKind::Float:
    case fb::ValueKind::Double:
    case fb::ValueKind::Int128:
    case fb::ValueKind::DecFloat:
        cell = numberCell(value);
        if (cell.type == SheetCell::Type::Number && !keptBySixteenDigits(cell.number))
            return textCell(value);
        return cell;
    case fb::ValueKind::TimeTz:
    case fb::ValueKind::TimestampTz:
        return textCell(value); // a sheet's dates have no time zone
    case fb::ValueKind::Date:
    case fb::ValueKind::Timestamp:
        if (!inSheetYears(value))
            return textCell(value);
        cell.type = value.kind() == fb::ValueKind::Date ? SheetCell::Type::Date : SheetCell::Type::DateTime;
        cell.number = sheetDay(value);
        return roundsPastSheetDays(value, cell.number) ? textCell(value) : cell;
    case fb::ValueKind::Time:
        cell.type = SheetCell::Type::Time;
        cell.number = sheetDay(value);
        return roundsPastSheetDays(value, cell.number) ? textCell(value) : cell;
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
    case fb::ValueKind::Int128: {
        const auto d = decimalDigits(value.toString());
        return d && d->fraction <= 4 ? numberCell(value) : textCell(value);
    }
    case fb::ValueKind::DecFloat:
        return numberCell(value);
    case fb::ValueKind::TimeTz:
    case fb::ValueKind::TimestampTz:
        return textCell(value);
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
