// Integer and real arithmetic with defined results: map arithmetic multiplies before it
// divides in 64 bits and truncates toward zero; reals become integers through truncToI32,
// which is defined for every double (no undefined float-to-int conversion anywhere).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace num {

// Truncates toward zero and keeps the low 32 bits of the integer; NaN and infinities give 0.
inline std::int32_t truncToI32(double x)
{
    if (!std::isfinite(x)) return 0;
    double t = std::fmod(std::trunc(x), 4294967296.0);
    if (t < 0) t += 4294967296.0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(t));
}

// Truncates toward zero, saturating at the 64-bit range; NaN gives 0.
inline std::int64_t truncToI64(double x)
{
    if (std::isnan(x)) return 0;
    if (x >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (x <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(x);
}

// Clamps a 64-bit value into the 32-bit range.
inline std::int32_t clampToI32(std::int64_t v)
{
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// The low 32 bits of a 64-bit value, as a signed integer (two's complement wrap).
inline std::int32_t low32(std::int64_t v)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// a * b / c in 64 bits, truncated toward zero; 0 when c is 0.
inline std::int64_t mulDiv(std::int64_t a, std::int64_t b, std::int64_t c)
{
    if (c == 0) return 0;
    __int128 p = static_cast<__int128>(a) * b / c;
    if (p > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    if (p < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(p);
}

// Rounds a double to the nearest single; out-of-range values become infinities.
inline float single(double x)
{
    if (std::isnan(x)) return std::numeric_limits<float>::quiet_NaN();
    constexpr double kMax = std::numeric_limits<float>::max();
    if (x > kMax || x < -kMax) {
        // Values that round to the largest single stay finite, as IEEE rounding does.
        const double limit = kMax + std::ldexp(1.0, 103);
        if (x >= limit) return std::numeric_limits<float>::infinity();
        if (x <= -limit) return -std::numeric_limits<float>::infinity();
        return x > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    }
    return static_cast<float>(x);
}

} // namespace num
