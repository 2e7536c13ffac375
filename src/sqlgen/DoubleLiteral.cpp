/*
 * Finds a text for a float or double that the server's own decimal reading turns back into the
 * same bits, or else writes an exact binary form. serverReading copies how the server reads a
 * quoted number: it gathers the digits, then scales once by a product of two table powers of ten.
 * literal tries the shortest C++ text through serverReading and keeps it only on a bit-for-bit
 * match. Otherwise binaryLiteral splits the value into an odd integer mantissa and a power of two.
 */
#include "DoubleLiteral.h"

#include "SqlLiteral.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace DoubleLiteral {

namespace {

// 10^n for 0 <= n < 320 as the server computes it: one product of two table entries.
double serverPowerOfTen(int n)
{
    static constexpr double upper[] = {1e0, 1e32, 1e64, 1e96, 1e128, 1e160, 1e192, 1e224, 1e256, 1e288};
    static constexpr double lower[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10,
                                       1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21,
                                       1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31};
    // n >> 5 picks the multiple of 32 and n & 31 the rest, so n = 45 gives upper[1] * lower[13] =
    // 1e32 * 1e13; n must stay below 320 to index upper.
    return upper[n >> 5] * lower[n & 31];
}

constexpr int MaxDecimalScale = 308; // the server's limit for the power of ten
// The exponent stops growing once it reaches this, so the int cannot overflow; any exponent of
// 10000 or more is refused.
constexpr int MaxExponentDigits = 10000;

bool sameBits(double a, double b)
{
    // Compares bits, not values, so -0.0 and 0.0 count as different, which == would treat as
    // equal.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// value = mantissa * 2^exponent with the mantissa odd (or zero) and below 2^53.
QString binaryLiteral(double value)
{
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent); // value = fraction * 2^exponent
    // frexp gives a fraction in [0.5, 1); scaling it by 2^53 gives an integer below 2^53. For 6.0
    // that is 0.75 at exponent 3, so mantissa 3 * 2^51 and exponent -50.
    auto mantissa = std::int64_t(std::ldexp(fraction, 53));
    exponent -= 53;
    // Halving away the trailing zero bits leaves an odd mantissa: 6.0 ends as 3 * 2^1. A zero
    // mantissa skips the loop.
    while (mantissa != 0 && mantissa % 2 == 0) {
        mantissa /= 2;
        ++exponent;
    }
    return QStringLiteral("CAST(%1 AS DOUBLE PRECISION) * POWER(2e0, %2)").arg(mantissa).arg(exponent);
}

} // namespace

std::optional<double> serverReading(std::string_view text)
{
    double value = 0.0;
    int scale = 0;
    bool negative = false;
    bool fraction = false;
    bool digitSeen = false;
    std::size_t at = 0;
    // Digits go into value and scale counts the digits after the point, so "1.25" gives 125 and
    // scale 2, then 125 / 10^2. A sign is taken only as the first character, and a second '.' is
    // refused.
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9') {
            digitSeen = true;
            if (fraction)
                ++scale;
            value = value * 10.0 + double(c - '0'); // no fused multiply-add: see CMakeLists
        } else if (c == '.' && !fraction) {
            fraction = true;
        } else if ((c == '-' || c == '+') && at == 0) {
            negative = c == '-';
        } else if (c == 'e' || c == 'E') {
            break;
        } else {
            return std::nullopt;
        }
    }
    if (!digitSeen)
        return std::nullopt;
    if (negative)
        value = -value;
    // at stands on the 'e'. What follows is an optional sign and at least one digit, so "1e" and
    // "1e-" are refused.
    if (at < text.size()) {
        ++at;
        bool exponentNegative = false;
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            exponentNegative = text[at++] == '-';
        if (at == text.size())
            return std::nullopt;
        int exponent = 0;
        for (; at < text.size(); ++at) {
            if (text[at] < '0' || text[at] > '9')
                return std::nullopt;
            exponent = exponent * 10 + (text[at] - '0');
            if (exponent >= MaxExponentDigits)
                return std::nullopt;
        }
        // The exponent counts against the fraction digits: "1.5e3" gives value 15, scale 1 - 3 =
        // -2, then 15 * 10^2.
        scale += exponentNegative ? exponent : -exponent;
    }
    if (scale > MaxDecimalScale || scale < -MaxDecimalScale)
        return std::nullopt;
    if (scale > 0)
        value /= serverPowerOfTen(scale);
    else if (scale < 0)
        value *= serverPowerOfTen(-scale);
    // Digits that fit the scale limit can still overflow. For example "9.9e308" gives 99 * 10^307,
    // which is infinite and is refused.
    if (std::isinf(value))
        return std::nullopt;
    return value;
}

QString shortestText(double value)
{
    char buffer[64];
    // to_chars with no format gives the shortest text that reads back to the value, which can be
    // in exponent form such as "1e+300"; serverReading accepts the '+'.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString shortestText(float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString literal(double value)
{
    const QString text = shortestText(value);
    const QByteArray latin = text.toLatin1();
    const std::optional<double> read =
        serverReading(std::string_view(latin.constData(), size_t(latin.size())));
    // A value whose shortest text the server reads wrongly, or refuses, falls through to the
    // binary form.
    if (read && sameBits(*read, value))
        return SqlLiteral::quoted(text);
    return binaryLiteral(value);
}

QString literal(float value)
{
    // The float's own shortest digits are used; the server reads them as a double and then narrows
    // that double, which the check below mirrors.
    const QString text = shortestText(value);
    const QByteArray latin = text.toLatin1();
    const std::optional<double> read =
        serverReading(std::string_view(latin.constData(), size_t(latin.size())));
    // The server narrows the double it read; a value past the largest float is refused.
    if (read && std::fabs(*read) <= double(std::numeric_limits<float>::max()) &&
        std::bit_cast<std::uint32_t>(float(*read)) == std::bit_cast<std::uint32_t>(value))
        return SqlLiteral::quoted(text);
    return binaryLiteral(double(value)); // at most 24 bits: exact as a float too
}

} // namespace DoubleLiteral
