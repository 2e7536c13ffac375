/*
 * Converts between cell values and the text the grid shows or a user types. display renders a
 * value, parse turns typed text into a value of the column's kind, and invalidMessage words a
 * failed parse. Empty input parses to a NULL of the column's kind. Most kinds are checked here by
 * strict local parsers; a few are handed on as text for the server to read.
 */
#include "CellText.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <limits>

namespace CellText {

namespace {

// Subtracted from a QDate's Julian day to get the day number passed to fromIscTimestamp, so the
// epoch day itself becomes 0.
constexpr qint64 kJulianDayOfIscEpoch = 2400001; // 1858-11-17

// yyyy-MM-dd with a four-digit year; QDate would also take two-digit years and other forms.
std::optional<QDate> parseDate(QStringView text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QRegularExpressionMatch m = form.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern only checks the digit counts: a day such as the 30th of February matches it, but
    // QDate rejects it and nullopt comes back.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid() || date.year() < 1)
        return std::nullopt;
    return date;
}

// HH:mm[:ss[.ffff]] as 1/10000 s since midnight.
std::optional<quint32> parseTime(QStringView text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,4}))?)?$"));
    const QRegularExpressionMatch m = form.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    const int s = m.capturedLength(3) ? m.captured(3).toInt() : 0;
    if (h > 23 || min > 59 || s > 59)
        return std::nullopt;
    // The fraction is padded on the right, so ".5" means 5000 ticks, half a second. For example,
    // "7:05:09.5" gives ((7*60+5)*60+9)*10000+5000 = 255095000.
    QString fraction = m.captured(4);
    while (fraction.size() < 4)
        fraction.append(QLatin1Char('0'));
    // The largest value, 23:59:59.9999, is 863999999, which still fits the int arithmetic.
    return quint32(((h * 60 + min) * 60 + s) * 10000 + fraction.toInt());
}

template <class T> std::optional<T> parseInteger(QStringView text)
{
    const QByteArray latin = text.toLatin1();
    T value = 0;
    const char* end = latin.constData() + latin.size();
    const char* begin = latin.constData();
    // from_chars takes no leading '+', so one is skipped here.
    if (begin != end && *begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, value);
    // This rejects out-of-range numbers (e.g. "40000" for qint16), trailing characters, and input
    // that was empty or only "+".
    if (result.ec != std::errc() || result.ptr != end || begin == end)
        return std::nullopt;
    return value;
}

template <class T> std::optional<T> parseReal(QStringView text)
{
    const QByteArray latin = text.toLatin1();
    T value = 0;
    const char* begin = latin.constData();
    const char* end = begin + latin.size();
    if (begin != end && *begin == '+')
        ++begin;
    // General format takes fixed and exponent forms. Infinities and NaN that come through are
    // turned away by the isfinite checks in parse.
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end || begin == end)
        return std::nullopt;
    return value;
}

} // namespace

QString display(const fb::Value& value)
{
    if (value.isNull())
        return {};
    // Only the first MaxBinaryBytes bytes are shown, followed by "...". parse's hex pattern would
    // reject such a cut text.
    if (value.isBinary()) {
        const QByteArray bytes = value.toBytes();
        if (bytes.size() <= MaxBinaryBytes)
            return QString::fromLatin1(bytes.toHex().toUpper());
        return QString::fromLatin1(bytes.left(MaxBinaryBytes).toHex().toUpper()) + QStringLiteral("...");
    }
    return value.toString();
}

std::optional<fb::Value> parse(const QString& text, const fb::ColumnInfo& column)
{
    const fb::ValueKind kind = column.kind;
    const bool isText = kind == fb::ValueKind::Text || kind == fb::ValueKind::TextBlob;
    const QString trimmed = text.trimmed();
    // For text kinds, only a truly empty string is NULL, so blanks stay as typed. Other kinds
    // treat blank-only input as NULL and parse the trimmed text.
    if (isText ? text.isEmpty() : trimmed.isEmpty())
        return fb::Value::null(kind);
    switch (kind) {
    case fb::ValueKind::Text:
        return fb::Value::fromText(text);
    case fb::ValueKind::TextBlob:
        return fb::Value::fromTextBlob(text);
    case fb::ValueKind::SmallInt: {
        const auto n = parseInteger<qint16>(trimmed);
        return n ? std::optional(fb::Value::fromSmallInt(*n)) : std::nullopt;
    }
    case fb::ValueKind::Integer: {
        const auto n = parseInteger<qint32>(trimmed);
        return n ? std::optional(fb::Value::fromInt(*n)) : std::nullopt;
    }
    case fb::ValueKind::BigInt: {
        const auto n = parseInteger<qint64>(trimmed);
        return n ? std::optional(fb::Value::fromBigInt(*n)) : std::nullopt;
    }
    case fb::ValueKind::Numeric:
        return fb::Value::parseNumeric(trimmed);
    case fb::ValueKind::Int128: {
        // Digits only here; the server checks the range when it converts the text.
        static const QRegularExpression digits(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)$"));
        if (!digits.match(trimmed).hasMatch())
            return std::nullopt;
        return fb::Value::fromServerText(kind, trimmed);
    }
    case fb::ValueKind::DecFloat:
    case fb::ValueKind::TimeTz:
    case fb::ValueKind::TimestampTz:
        // Exponents, NaN and zone names: the server reads the text and says what is wrong.
        return fb::Value::fromServerText(kind, trimmed);
    case fb::ValueKind::Float: {
        const auto d = parseReal<float>(trimmed);
        return d && std::isfinite(*d) ? std::optional(fb::Value::fromFloat(*d)) : std::nullopt;
    }
    case fb::ValueKind::Double: {
        const auto d = parseReal<double>(trimmed);
        return d && std::isfinite(*d) ? std::optional(fb::Value::fromDouble(*d)) : std::nullopt;
    }
    case fb::ValueKind::Date: {
        const auto date = parseDate(trimmed);
        return date ? std::optional(fb::Value::fromDate(*date)) : std::nullopt;
    }
    case fb::ValueKind::Time: {
        const auto ticks = parseTime(trimmed);
        return ticks ? std::optional(fb::Value::fromIscTime(*ticks)) : std::nullopt;
    }
    case fb::ValueKind::Timestamp: {
        // A date alone means midnight. Otherwise the text splits at the first blank, and the time
        // part is trimmed, so extra spaces between the two are allowed. For example, "2000-01-02
        // 3:04" gets ticks (3*60+4)*60*10000 = 110400000.
        const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
        const auto date = parseDate(blank < 0 ? QStringView(trimmed) : QStringView(trimmed).left(blank));
        const auto ticks =
            blank < 0 ? std::optional<quint32>(0) : parseTime(QStringView(trimmed).mid(blank + 1).trimmed());
        if (!date || !ticks)
            return std::nullopt;
        return fb::Value::fromIscTimestamp(qint32(date->toJulianDay() - kJulianDayOfIscEpoch), *ticks);
    }
    case fb::ValueKind::Boolean: {
        // Case-insensitive. Only TRUE and FALSE are accepted; forms like "1" or "yes" give
        // nullopt.
        const QString upper = trimmed.toUpper();
        if (upper == QLatin1String("TRUE"))
            return fb::Value::fromBool(true);
        if (upper == QLatin1String("FALSE"))
            return fb::Value::fromBool(false);
        return std::nullopt;
    }
    case fb::ValueKind::Octets:
    case fb::ValueKind::BinaryBlob: {
        // Needs an even count of hex digits; "ABC" fails. The byte count is not checked against
        // the column here.
        static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
        if (!hex.match(trimmed).hasMatch())
            return std::nullopt;
        const QByteArray bytes = QByteArray::fromHex(trimmed.toLatin1());
        return kind == fb::ValueKind::Octets ? fb::Value::fromOctets(bytes)
                                             : fb::Value::fromBinaryBlob(bytes);
    }
    // Any kind not listed never parses from text.
    default:
        return std::nullopt;
    }
}

QString invalidMessage(const QString& text, const fb::ColumnInfo& column)
{
    // The text is quoted exactly as the user gave it, without trimming.
    return QStringLiteral("\"%1\" is not a valid %2 value for column %3")
        .arg(text, column.typeName(), column.label());
}

} // namespace CellText
