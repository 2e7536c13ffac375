/*
 * Builds the exact texts of column values with fixed formats and no locale. Numbers take the
 * value's own text, dates and times are assembled from their numeric parts, and clockText formats
 * the time part for both time() and timestamp(). number, time and timestamp give an empty string
 * for a null value or a kind they do not handle; date gives one for a value that yields no valid
 * date.
 */
#include "ValueText.h"

#include <cmath>

namespace ValueText {

namespace {

// Ticks are ten-thousandths of a second: 452965000 gives 12 hours, 754 % 60 = 34 minutes, 45296 %
// 60 = 56 seconds, fraction 5000 → "5000" → trailing zeros chopped → "12:34:56.5".
QString clockText(quint32 ticks)
{
    QString text =
        QString::asprintf("%02u:%02u:%02u", ticks / 36000000u, ticks / 600000u % 60u, ticks / 10000u % 60u);
    const quint32 fraction = ticks % 10000u;
    if (fraction != 0) {
        QString digits = QString::asprintf("%04u", fraction);
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return text;
}

} // namespace

QString number(const fb::Value& value)
{
    if (value.isNull())
        return {};
    switch (value.kind()) {
    case fb::ValueKind::SmallInt:
    case fb::ValueKind::Integer:
    case fb::ValueKind::BigInt:
    case fb::ValueKind::Numeric:
    case fb::ValueKind::Float:
    case fb::ValueKind::Double:
    case fb::ValueKind::Int128:
    case fb::ValueKind::DecFloat:
        return value.toString(); // exact digits, shortest round-trip text for floats
    default:
        return {};
    }
}

QString date(const fb::Value& value)
{
    const QDate d = value.toDate();
    if (!d.isValid())
        return {};
    return QString::asprintf("%02d/%02d/%04d", d.month(), d.day(), d.year());
}

QString time(const fb::Value& value)
{
    // Timestamp is accepted too, so timestamp() can take its time part from here.
    if (value.isNull() || (value.kind() != fb::ValueKind::Time && value.kind() != fb::ValueKind::Timestamp))
        return {};
    return clockText(value.iscTime());
}

QString timestamp(const fb::Value& value)
{
    // Only a Timestamp has both parts; a Date or Time alone gives an empty text rather than half a
    // timestamp.
    if (value.isNull() || value.kind() != fb::ValueKind::Timestamp)
        return {};
    return date(value) + QLatin1Char(' ') + time(value);
}

QString hex(const QByteArray& bytes)
{
    // Two digits per byte, e.g. bytes 0x0A 0xFF give "0AFF".
    return QString::fromLatin1(bytes.toHex().toUpper());
}

bool isNonFinite(const fb::Value& value)
{
    return !value.isNull() &&
           (value.kind() == fb::ValueKind::Float || value.kind() == fb::ValueKind::Double) &&
           !std::isfinite(value.toDouble());
}

} // namespace ValueText
