// Powers to within a bound, for the per-pixel loops that settle a byte from two bounds (see
// bounded_maths.h): a power b^y is 2^(y log2 b), and 2^t and log2 x are each taken from a small
// table and a short series. Both lie far inside their bounds; the bounds leave room for the
// library's own last-place errors in the tables and for the rounding of the steps between.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

// How far approximateExp2 may lie from 2^t, relative to it.
constexpr double exp2RelativeBound = 1e-13;
// How far approximateLog2 may lie from log2 x: this, and log2RelativeBound of |log2 x| more.
constexpr double log2AbsoluteBound = 1e-14;
constexpr double log2RelativeBound = 1e-15;

namespace boundedPowers {

// 2^(j / 64) for the 64 steps of an octave; and for the 128 slices of the mantissa, from 1 to 2,
// the reciprocal of each slice's centre and that reciprocal's log2, negated.
struct Tables {
    Tables() {
        for (int j = 0; j < 64; ++j) steps[j] = std::exp2(j / 64.0);
        for (int j = 0; j < 128; ++j) {
            inverse[j] = 1 / (1 + (j + 0.5) / 128);
            log2Centre[j] = -std::log2(inverse[j]);
        }
    }
    double steps[64];
    double inverse[128];
    double log2Centre[128];
};
inline const Tables tables;

inline std::uint64_t bitsOf(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}
inline double fromBits(std::uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

}  // namespace boundedPowers

// 2^t to within exp2RelativeBound, for |t| <= 1000. t = n + j / 64 + r with |r| <= 1 / 128:
// 2^n goes into the exponent, 2^(j / 64) comes from the table, and 2^r = e^(r ln 2) is a series
// whose first left-out term, (ln 2 / 128)^6 / 720, is below 4e-17.
inline double approximateExp2(double t) {
    using namespace boundedPowers;
    // Adding 1.5 * 2^52 rounds 64 t to a whole number k, the same on every platform, and leaves
    // k in the low bits.
    constexpr double rounder = 0x1.8p52;
    const double shifted = t * 64 + rounder;
    const auto k = static_cast<std::int32_t>(static_cast<std::uint32_t>(bitsOf(shifted)));
    const double r = t - (shifted - rounder) / 64;  // exact: both lie within 1 / 128 of t
    const double p = r * 0.69314718055994530942;
    const double series =
        1 + p * (1 + p * (0.5 + p * (1.0 / 6 + p * (1.0 / 24 + p * (1.0 / 120)))));
    const double scale = fromBits(static_cast<std::uint64_t>((k >> 6) + 1023) << 52);
    return tables.steps[k & 63] * series * scale;
}

// log2 x to within log2AbsoluteBound + |log2 x| log2RelativeBound, for x from DBL_MIN up to the
// largest double. x = 2^e f with f in [1, 2); f times the reciprocal of its slice's centre is
// 1 + r with |r| < 1 / 256, and ln(1 + r) is a series whose first left-out term is below 1e-20.
inline double approximateLog2(double x) {
    using namespace boundedPowers;
    const std::uint64_t bits = bitsOf(x);
    const int e = static_cast<int>(bits >> 52) - 1023;
    const int j = static_cast<int>((bits >> 45) & 127);
    const double f = fromBits((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
    const double r = f * tables.inverse[j] - 1;
    double series = 1.0 / 7;
    for (const double term : {-1.0 / 6, 1.0 / 5, -1.0 / 4, 1.0 / 3, -1.0 / 2, 1.0}) {
        series = series * r + term;
    }
    return e + (tables.log2Centre[j] + r * series * 1.44269504088896340736);
}

// The error approximateLog2 allows itself where it gave log2x.
inline double log2ErrorAt(double log2x) {
    return log2AbsoluteBound + std::fabs(log2x) * log2RelativeBound;
}

// How far log2 may move for an argument known to within radius of x, up to half of x: at most
// 2 radius / (x ln 2), with 2^-e, at least 1 / x, for x in [2^e, 2^(e + 1)).
inline double log2ErrorWithin(double x, double radius) {
    using namespace boundedPowers;
    const double atLeastInverse = fromBits((std::uint64_t{2046} - (bitsOf(x) >> 52)) << 52);
    return 2.8853900817779269 * radius * atLeastInverse;
}

// Bounds of 2^t' for every t' within tError of t: false where 2^t' might lie beyond 2^1000 or
// t is no number. Below 2^-1000 only that bound is known, which is as good as 0 to a byte.
inline bool exp2Bounds(double t, double tError, double* low, double* high) {
    if (!(t >= -1000 && t <= 1000 && tError <= 1e-6)) {
        if (!(t < -1000 && (t == -INFINITY || t + tError < -1000))) return false;
        *low = 0;
        *high = 0x1p-999;  // leaves room for the library's rounding of its power near 2^-1000
        return true;
    }
    const double value = approximateExp2(t);
    // 2^d - 1 <= d for d <= 1: an error in t of tError moves 2^t by at most that fraction.
    const double slack = value * (exp2RelativeBound + tError);
    *low = value - slack;
    *high = value + slack;
    return true;
}
