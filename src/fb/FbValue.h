#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

namespace fb {

enum class ValueKind : quint8 {
    Null, // untyped NULL (a default-constructed Value)
    Text,
    Octets, // CHAR/VARCHAR CHARACTER SET OCTETS
    SmallInt,
    Integer,
    BigInt,
    Numeric, // NUMERIC/DECIMAL: unscaled integer plus negative scale
    Float,
    Double,
    Date,
    Time,
    Timestamp,
    Boolean,
    TextBlob,
    BinaryBlob,
    Array, // content is not fetched
    Unsupported,
    // Firebird 4 types the 3.0 client library cannot decode: the server sends them as text
    // (isc_dpb_set_bind) and the value keeps that text exactly.
    Int128,      // INT128 and NUMERIC/DECIMAL(19..38): plain decimal digits
    DecFloat,    // DECFLOAT(16/34): digits, exponent, NaN, sNaN, Infinity
    TimeTz,      // TIME WITH TIME ZONE: "HH:MM:SS.ffff zone"
    TimestampTz, // TIMESTAMP WITH TIME ZONE: "YYYY-MM-DD HH:MM:SS.ffff zone"
};

// One typed column or parameter value. Column values keep their kind also when NULL.
// Exact numerics are kept as integer plus scale and never pass through a double;
// TIME and TIMESTAMP keep Firebird's 1/10000 s.
class Value
{
public:
    Value() = default;
    static Value null(ValueKind kind) { return Value(kind, true); }

    static Value fromText(const QString& text);
    static Value fromOctets(const QByteArray& bytes);
    static Value fromSmallInt(qint16 value);
    static Value fromInt(qint32 value);
    static Value fromBigInt(qint64 value);
    // unscaled * 10^scale; scale 0 gives a BigInt.
    static Value fromNumeric(qint64 unscaled, int scale);
    // Plain decimal text such as "-12.3400" (no exponent); the scale is the number of
    // fraction digits. nullopt when not a number or out of 64-bit range.
    static std::optional<Value> parseNumeric(QStringView text);
    static Value fromFloat(float value);
    static Value fromDouble(double value);
    static Value fromDate(QDate date);
    static Value fromTime(QTime time);
    // Date and time as they read, without time zone conversion.
    static Value fromTimestamp(const QDateTime& timestamp);
    static Value fromBool(bool value);
    static Value fromTextBlob(const QString& text);
    static Value fromBinaryBlob(const QByteArray& bytes);
    // Firebird's own encodings: days since 1858-11-17 and 1/10000 s since midnight.
    static Value fromIscDate(qint32 days);
    static Value fromIscTime(quint32 ticks);
    static Value fromIscTimestamp(qint32 days, quint32 ticks);
    static Value unsupported(ValueKind kind = ValueKind::Unsupported) { return Value(kind, false); }
    // One of the kinds the server sends as text (see isServerTextKind), as the server wrote it.
    static Value fromServerText(ValueKind kind, const QString& text);

    ValueKind kind() const { return FKind; }
    bool isNull() const { return FNull; }
    bool isText() const { return FKind == ValueKind::Text || FKind == ValueKind::TextBlob; }
    bool isBinary() const { return FKind == ValueKind::Octets || FKind == ValueKind::BinaryBlob; }

    // Display text: NULL gives a null QString; numbers in C locale; DATE as yyyy-MM-dd,
    // TIME as HH:mm:ss.ffff, TIMESTAMP as both joined by a space; BOOLEAN as TRUE/FALSE;
    // binary kinds as upper-case hex; Array/Unsupported as a bracketed marker.
    QString toString() const;
    // Integral values of any kind (exact numerics only when the fraction is zero, text when
    // it parses); ok is false otherwise.
    qint64 toInt64(bool* ok = nullptr) const;
    int toInt(bool* ok = nullptr) const;
    double toDouble(bool* ok = nullptr) const;
    bool toBool() const;
    QDate toDate() const;
    QTime toTime() const;         // milliseconds; the fourth fraction digit is in iscTime()
    QDateTime toDateTime() const; // local-time QDateTime without time zone conversion
    // Binary kinds as they are; text kinds as UTF-8.
    QByteArray toBytes() const;

    // Raw storage for exact and temporal kinds.
    qint64 unscaled() const { return FInt; }
    int scale() const { return FScale; }
    qint32 iscDate() const;
    quint32 iscTime() const;

    // Same kind, nullness and content.
    bool operator==(const Value& other) const;

private:
    Value(ValueKind kind, bool null) : FKind(kind), FNull(null) {}

    ValueKind FKind = ValueKind::Null;
    bool FNull = true;
    qint8 FScale = 0;
    qint64 FInt = 0; // integers, unscaled exact, booleans, dates, times, timestamps
    double FReal = 0;
    QString FText;
    QByteArray FBytes;
};

// "NUMERIC", "VARCHAR" ... for messages and tooltips.
QString valueKindName(ValueKind kind);

// Integer, exact and floating kinds: the ones a grid aligns right.
inline bool isNumberKind(ValueKind kind)
{
    switch (kind) {
    case ValueKind::SmallInt:
    case ValueKind::Integer:
    case ValueKind::BigInt:
    case ValueKind::Numeric:
    case ValueKind::Float:
    case ValueKind::Double:
    case ValueKind::Int128:
    case ValueKind::DecFloat:
        return true;
    default:
        return false;
    }
}

// Kinds whose values hold the server's text of a type this client library cannot decode.
inline bool isServerTextKind(ValueKind kind)
{
    return kind == ValueKind::Int128 || kind == ValueKind::DecFloat || kind == ValueKind::TimeTz ||
           kind == ValueKind::TimestampTz;
}

} // namespace fb
