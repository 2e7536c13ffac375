#pragma once

// Doubles and floats that are hard to write as text and read back: the server's own examples
// of texts it reads wrong or refuses, the ends of the range, subnormals, and seeded random
// bit patterns over the whole range and over everyday magnitudes.
#include <QList>
#include <QRandomGenerator>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace HardDoubles {

inline QList<double> fixedCases()
{
    using L = std::numeric_limits<double>;
    return {0.0,
            -0.0,
            1.0,
            -1.0,
            0.1,
            1.5,
            1.0 / 3.0,
            2.0 / 3.0,
            942099.0667804527,       // read back one unit off from its shortest text
            1.4999999999999998e-300, // refused: its scale passes 10^308
            1e-317,
            1e-300,
            1e300,
            1e22,
            1e23,
            9007199254740992.0, // 2^53
            9007199254740994.0,
            123456789012345680.0,
            L::max(),
            -L::max(),
            L::min(), // smallest normal
            -L::min(),
            L::denorm_min(),
            -L::denorm_min(),
            std::nextafter(L::min(), 0.0), // largest subnormal
            std::nextafter(L::min(), 1.0),
            std::nextafter(L::max(), 0.0),
            std::nextafter(1.0, 2.0),
            std::nextafter(1.0, 0.0),
            2.2250738585072011e-308,
            4.9406564584124654e-324 * 3,
            5e-310,
            1.7976931348623157e308 / 3,
            0.30000000000000004,
            1234.567,
            -98765.4321e-200};
}

// Random finite doubles from a fixed seed: half any bit pattern, half between 1e-3 and 1e9.
inline QList<double> randomCases(int count, quint32 seed = 20261217)
{
    QRandomGenerator random(seed);
    QList<double> values;
    while (values.size() < count) {
        double d = 0;
        if (values.size() % 2 == 0) {
            d = std::bit_cast<double>(random.generate64());
        } else {
            const double magnitude = std::pow(10.0, -3.0 + random.bounded(12.0));
            d = random.generate() % 2 ? magnitude : -magnitude;
        }
        if (std::isfinite(d))
            values << d;
    }
    return values;
}

inline QList<double> all(int randomCount)
{
    return fixedCases() + randomCases(randomCount);
}

// Finite floats: the ends of the range, subnormals and random bit patterns.
inline QList<float> floatCases(int randomCount, quint32 seed = 17)
{
    using L = std::numeric_limits<float>;
    QList<float> values{0.0f,
                        -0.0f,
                        0.1f,
                        1.5f,
                        16777217.0f,
                        L::max(),
                        -L::max(),
                        L::min(),
                        -L::min(),
                        L::denorm_min(),
                        -L::denorm_min(),
                        std::nextafter(L::min(), 0.0f),
                        3.4028234e38f,
                        1.17549435e-38f,
                        1234.567f,
                        7.0e-45f};
    QRandomGenerator random(seed);
    while (values.size() < 16 + randomCount) {
        const float f = std::bit_cast<float>(random.generate());
        if (std::isfinite(f))
            values << f;
    }
    return values;
}

inline bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

} // namespace HardDoubles
