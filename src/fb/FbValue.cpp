/*
 * Implements Value's factories, conversions and display text. Each factory builds a non-null Value
 * of one kind and fills one storage field: FInt for integers, exact numerics, booleans and
 * temporal kinds, FReal for the floating kinds, FText for text and server-text kinds, and FBytes
 * for binary kinds. The conversions switch on the kind and read that field. A kind they cannot
 * convert makes them report failure through ok and return zero or an empty result. Temporal values
 * stay in Firebird's day and tick encoding: a timestamp packs days times ticksPerDay plus ticks
 * into one 64-bit integer, and splitTimestamp takes it apart again.
 */
#include "FbValue.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace fb {

namespace {

constexpr qint64 ticksPerDay = 864000000;       // 1/10000 s
constexpr qint64 julianDayOfIscEpoch = 2400001; // 1858-11-17

// Writes unscaled times ten to the power scale as plain decimal text with no exponent. For
// example, unscaled -5 with scale -3 gives digits "5", padded to "0005", then "0.005", then
// "-0.005". Unscaled 12 with scale 2 gives "1200".
QString exactText(qint64 unscaled, int scale)
{
    const bool negative = unscaled < 0;
    // The magnitude is taken in unsigned arithmetic, so the most negative qint64 still yields
    // 9223372036854775808, which signed negation could not hold.
    const quint64 magnitude = negative ? 0 - quint64(unscaled) : quint64(unscaled);
    QString digits = QString::number(magnitude);
    if (scale > 0) {
        digits.append(QString(scale, QLatin1Char('0')));
    } else if (scale < 0) {
        const qsizetype fraction = -scale;
        // Pads with leading zeros so that at least one digit comes before the point. With fraction
        // 3 and digits "5", it prepends 3 - 1 + 1 = 3 zeros.
        if (digits.size() <= fraction)
            digits.prepend(QString(fraction - digits.size() + 1, QLatin1Char('0')));
        digits.insert(digits.size() - fraction, QLatin1Char('.'));
    }
    if (negative)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

template <class T> QString shortestText(T value)
{
    char buffer[64];
    // Without a precision argument, std::to_chars writes the shortest text that reads back as the
    // same value. It uses C conventions whatever the user's locale.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the length comes from result.ptr.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString timeText(qint64 ticks)
{
    // Ticks are 1/10000 s, so there are 36000000 per hour, 600000 per minute and 10000 per second.
    // For example, 452967890 ticks gives 12, 754 % 60 = 34, 45296 % 60 = 56 and 7890, printed as
    // "12:34:56.7890".
    return QString::asprintf("%02d:%02d:%02d.%04d", int(ticks / 36000000), int(ticks / 600000 % 60),
                             int(ticks / 10000 % 60), int(ticks % 10000));
}

QString dateText(QDate date)
{
    // Every field is zero-padded, so a year below 1000 still prints four digits.
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

void splitTimestamp(qint64 stamp, qint64& days, qint64& ticks)
{
    // C++ division truncates toward zero, so a stamp before the epoch leaves negative ticks. The
    // fix-up below turns this into floor division: stamp -1 becomes days -1 and ticks 863999999.
    days = stamp / ticksPerDay;
    ticks = stamp % ticksPerDay;
    if (ticks < 0) {
        ticks += ticksPerDay;
        --days;
    }
}

bool powerOfTen(int exponent, qint64& result)
{
    // 10^19 does not fit in qint64, so 18 is the largest exponent. On failure result is left
    // untouched.
    if (exponent < 0 || exponent > 18)
        return false;
    result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return true;
}

} // namespace

Value Value::fromText(const QString& text)
{
    Value v(ValueKind::Text, false);
    v.FText = text;
    return v;
}

Value Value::fromOctets(const QByteArray& bytes)
{
    Value v(ValueKind::Octets, false);
    v.FBytes = bytes;
    return v;
}

Value Value::fromSmallInt(qint16 value)
{
    Value v(ValueKind::SmallInt, false);
    v.FInt = value;
    return v;
}

Value Value::fromInt(qint32 value)
{
    Value v(ValueKind::Integer, false);
    v.FInt = value;
    return v;
}

Value Value::fromBigInt(qint64 value)
{
    Value v(ValueKind::BigInt, false);
    v.FInt = value;
    return v;
}

Value Value::fromNumeric(qint64 unscaled, int scale)
{
    // Scale 0 gives a BigInt, so a Numeric value never has scale 0.
    if (scale == 0)
        return fromBigInt(unscaled);
    Value v(ValueKind::Numeric, false);
    v.FInt = unscaled;
    v.FScale = qint8(scale);
    return v;
}

// Example: "-12.3400" gives negative true, magnitude 123400 and 4 fraction digits, so
// fromNumeric(-123400, -4). "7" gives a BigInt. A second point fails the digit test. "", "-" and
// "." have no digit and give nullopt.
std::optional<Value> Value::parseNumeric(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    quint64 magnitude = 0;
    int fractionDigits = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (QChar ch : text) {
        if (ch == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
        seenDigit = true;
        const quint64 digit = ch.unicode() - '0';
        // Checks for overflow before multiplying, so magnitude never wraps and the range test
        // below sees the true value.
        if (magnitude > (std::numeric_limits<quint64>::max() - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
        if (seenPoint)
            ++fractionDigits;
    }
    // The negative side allows one more, so "-9223372036854775808" is accepted.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    if (!seenDigit || magnitude > limit || fractionDigits > 18)
        return std::nullopt;
    // Unsigned negation followed by the cast yields the two's complement value, also for the
    // qint64 minimum.
    const qint64 unscaled = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return fromNumeric(unscaled, -fractionDigits);
}

Value Value::fromFloat(float value)
{
    Value v(ValueKind::Float, false);
    v.FReal = value;
    return v;
}

Value Value::fromDouble(double value)
{
    Value v(ValueKind::Double, false);
    v.FReal = value;
    return v;
}

Value Value::fromIscDate(qint32 days)
{
    Value v(ValueKind::Date, false);
    v.FInt = days;
    return v;
}

Value Value::fromIscTime(quint32 ticks)
{
    Value v(ValueKind::Time, false);
    v.FInt = ticks;
    return v;
}

Value Value::fromIscTimestamp(qint32 days, quint32 ticks)
{
    Value v(ValueKind::Timestamp, false);
    // Packs days and ticks into one integer. Day 1 at tick 5 is stored as 864000005.
    v.FInt = qint64(days) * ticksPerDay + ticks;
    return v;
}

Value Value::fromDate(QDate date)
{
    if (!date.isValid())
        return null(ValueKind::Date);
    // Subtracting the Julian day of the epoch gives Firebird's day count, so 1858-11-17 maps to 0.
    return fromIscDate(qint32(date.toJulianDay() - julianDayOfIscEpoch));
}

Value Value::fromTime(QTime time)
{
    if (!time.isValid())
        return null(ValueKind::Time);
    // Milliseconds times 10 give ticks, so a time built from a QTime always has 0 as its fourth
    // fraction digit.
    return fromIscTime(quint32(time.msecsSinceStartOfDay()) * 10);
}

Value Value::fromTimestamp(const QDateTime& timestamp)
{
    if (!timestamp.isValid())
        return null(ValueKind::Timestamp);
    // Uses the date and time parts as they read, without applying the QDateTime's time zone.
    return fromIscTimestamp(qint32(timestamp.date().toJulianDay() - julianDayOfIscEpoch),
                            quint32(timestamp.time().msecsSinceStartOfDay()) * 10);
}

Value Value::fromBool(bool value)
{
    Value v(ValueKind::Boolean, false);
    v.FInt = value ? 1 : 0;
    return v;
}

Value Value::fromTextBlob(const QString& text)
{
    Value v(ValueKind::TextBlob, false);
    v.FText = text;
    return v;
}

Value Value::fromBinaryBlob(const QByteArray& bytes)
{
    Value v(ValueKind::BinaryBlob, false);
    v.FBytes = bytes;
    return v;
}

Value Value::fromServerText(ValueKind kind, const QString& text)
{
    Value v(kind, false);
    v.FText = text;
    return v;
}

qint32 Value::iscDate() const
{
    if (FKind == ValueKind::Date)
        return qint32(FInt);
    qint64 days = 0, ticks = 0;
    // The Date kind is handled above. For a Timestamp this takes the day part of the packed value,
    // floored for stamps before the epoch.
    splitTimestamp(FInt, days, ticks);
    return qint32(days);
}

quint32 Value::iscTime() const
{
    if (FKind == ValueKind::Time)
        return quint32(FInt);
    qint64 days = 0, ticks = 0;
    splitTimestamp(FInt, days, ticks);
    return quint32(ticks);
}

QString Value::toString() const
{
    // Nullness is checked before the kind, so a NULL of any kind gives a null QString.
    if (FNull)
        return {};
    switch (FKind) {
    case ValueKind::Null:
        return {};
    case ValueKind::Text:
    case ValueKind::TextBlob:
    case ValueKind::Int128:
    case ValueKind::DecFloat:
    case ValueKind::TimeTz:
    case ValueKind::TimestampTz:
        // Server-text kinds return the server's text unchanged.
        return FText;
    case ValueKind::Octets:
    case ValueKind::BinaryBlob:
        return QString::fromLatin1(FBytes.toHex().toUpper());
    case ValueKind::SmallInt:
    case ValueKind::Integer:
    case ValueKind::BigInt:
        return QString::number(FInt);
    case ValueKind::Numeric:
        return exactText(FInt, FScale);
    case ValueKind::Float:
        // The value is held as a double, so it is cast back to float first. That way to_chars
        // prints float's shortest form: 0.1f prints "0.1".
        return shortestText(float(FReal));
    case ValueKind::Double:
        return shortestText(FReal);
    case ValueKind::Date:
        return dateText(toDate());
    case ValueKind::Time:
        return timeText(FInt);
    case ValueKind::Timestamp:
        // The date and the time both come from the same packed FInt.
        return dateText(toDate()) + QLatin1Char(' ') + timeText(iscTime());
    case ValueKind::Boolean:
        return FInt ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case ValueKind::Array:
        return QStringLiteral("[ARRAY]");
    case ValueKind::Unsupported:
        return QStringLiteral("[UNSUPPORTED]");
    }
    return {};
}

qint64 Value::toInt64(bool* ok) const
{
    bool good = false;
    qint64 result = 0;
    if (!FNull) {
        switch (FKind) {
        case ValueKind::SmallInt:
        case ValueKind::Integer:
        case ValueKind::BigInt:
        case ValueKind::Boolean:
            result = FInt;
            good = true;
            break;
        // With a negative scale the result is integral only when the remainder is zero: 1200 at
        // scale -2 gives 12, while 1234 at scale -2 fails. A positive scale multiplies, with an
        // overflow check.
        case ValueKind::Numeric: {
            qint64 factor = 1;
            if (FScale < 0) {
                if (!powerOfTen(-FScale, factor)) {
                    // A scale beyond -18 has no qint64 factor. Only an unscaled zero counts as
                    // integral then, and the result stays 0.
                    good = FInt == 0;
                } else if (FInt % factor == 0) {
                    result = FInt / factor;
                    good = true;
                }
            } else if (powerOfTen(FScale, factor)) {
                good = !__builtin_mul_overflow(FInt, factor, &result);
            }
            break;
        }
        case ValueKind::Float:
        case ValueKind::Double:
            // The bounds are -2^63 and 2^63 as doubles. The upper bound is exclusive because 2^63
            // itself does not fit. NaN, infinities and values with a fraction fail.
            if (std::isfinite(FReal) && std::trunc(FReal) == FReal && FReal >= -9223372036854775808.0 &&
                FReal < 9223372036854775808.0) {
                result = qint64(FReal);
                good = true;
            }
            break;
        case ValueKind::Text:
        case ValueKind::TextBlob:
        case ValueKind::Int128:
            // toLongLong sets good itself. Text with a fraction or out of range fails.
            result = FText.trimmed().toLongLong(&good);
            break;
        default:
            break;
        }
    }
    if (ok)
        *ok = good;
    return good ? result : 0;
}

int Value::toInt(bool* ok) const
{
    bool good = false;
    const qint64 wide = toInt64(&good);
    // A value that converts to qint64 but lies outside int range counts as failure.
    good = good && wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max();
    if (ok)
        *ok = good;
    return good ? int(wide) : 0;
}

double Value::toDouble(bool* ok) const
{
    bool good = false;
    double result = 0;
    if (!FNull) {
        switch (FKind) {
        case ValueKind::SmallInt:
        case ValueKind::Integer:
        case ValueKind::BigInt:
        case ValueKind::Boolean:
            result = double(FInt);
            good = true;
            break;
        case ValueKind::Numeric:
            // Goes through the exact decimal text, so the double is parsed from the decimal value
            // instead of being computed by dividing by a power of ten.
            result = exactText(FInt, FScale).toDouble(&good);
            break;
        case ValueKind::Float:
        case ValueKind::Double:
            result = FReal;
            good = true;
            break;
        case ValueKind::Text:
        case ValueKind::TextBlob:
        case ValueKind::Int128:
        case ValueKind::DecFloat:
            result = FText.trimmed().toDouble(&good);
            break;
        default:
            break;
        }
    }
    if (ok)
        *ok = good;
    return good ? result : 0;
}

bool Value::toBool() const
{
    // False for NULL and for anything toInt64 cannot convert, such as the text "yes". The text "1"
    // gives true.
    return !FNull && toInt64() != 0;
}

QDate Value::toDate() const
{
    if (FNull || (FKind != ValueKind::Date && FKind != ValueKind::Timestamp))
        return {};
    return QDate::fromJulianDay(iscDate() + julianDayOfIscEpoch);
}

QTime Value::toTime() const
{
    if (FNull || (FKind != ValueKind::Time && FKind != ValueKind::Timestamp))
        return {};
    // Dividing the ticks by 10 drops the fourth fraction digit.
    return QTime::fromMSecsSinceStartOfDay(int(iscTime() / 10));
}

QDateTime Value::toDateTime() const
{
    if (FNull)
        return {};
    // A DATE becomes midnight. Both results are stamped Qt::UTC, so Qt applies no local time zone
    // shift to them.
    if (FKind == ValueKind::Date)
        return QDateTime(toDate(), QTime(0, 0), Qt::UTC);
    if (FKind != ValueKind::Timestamp)
        return {};
    return QDateTime(toDate(), toTime(), Qt::UTC);
}

QByteArray Value::toBytes() const
{
    if (FNull)
        return {};
    if (isBinary())
        return FBytes;
    if (isText())
        return FText.toUtf8();
    // Any other kind gives its display text as UTF-8.
    return toString().toUtf8();
}

bool Value::operator==(const Value& other) const
{
    // Compares every field, including those the kind leaves unused. NaN counts as equal to NaN, so
    // a Value equals a copy of itself.
    return FKind == other.FKind && FNull == other.FNull && FInt == other.FInt && FScale == other.FScale &&
           (FReal == other.FReal || (std::isnan(FReal) && std::isnan(other.FReal))) && FText == other.FText &&
           FBytes == other.FBytes;
}

QString valueKindName(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Null:
        return QStringLiteral("NULL");
    case ValueKind::Text:
        return QStringLiteral("TEXT");
    case ValueKind::Octets:
        return QStringLiteral("OCTETS");
    case ValueKind::SmallInt:
        return QStringLiteral("SMALLINT");
    case ValueKind::Integer:
        return QStringLiteral("INTEGER");
    case ValueKind::BigInt:
        return QStringLiteral("BIGINT");
    case ValueKind::Numeric:
        return QStringLiteral("NUMERIC");
    case ValueKind::Float:
        return QStringLiteral("FLOAT");
    case ValueKind::Double:
        return QStringLiteral("DOUBLE PRECISION");
    case ValueKind::Date:
        return QStringLiteral("DATE");
    case ValueKind::Time:
        return QStringLiteral("TIME");
    case ValueKind::Timestamp:
        return QStringLiteral("TIMESTAMP");
    case ValueKind::Boolean:
        return QStringLiteral("BOOLEAN");
    case ValueKind::TextBlob:
        return QStringLiteral("BLOB SUB_TYPE TEXT");
    case ValueKind::BinaryBlob:
        return QStringLiteral("BLOB SUB_TYPE BINARY");
    case ValueKind::Array:
        return QStringLiteral("ARRAY");
    case ValueKind::Unsupported:
        return QStringLiteral("UNSUPPORTED");
    case ValueKind::Int128:
        return QStringLiteral("INT128");
    case ValueKind::DecFloat:
        return QStringLiteral("DECFLOAT");
    case ValueKind::TimeTz:
        return QStringLiteral("TIME WITH TIME ZONE");
    case ValueKind::TimestampTz:
        return QStringLiteral("TIMESTAMP WITH TIME ZONE");
    }
    return {};
}

} // namespace fb
