// Scalar helpers of the rendering arithmetic.
#pragma once

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

// The floor as an int. Defined for every input: NaN gives 0, and values beyond the int range
// give its nearest end, where a plain conversion would be undefined.
inline int ifloor(float x) {
    if (!(x == x)) return 0;
    if (x >= 2147483648.0f) return INT_MAX;
    if (x < -2147483648.0f) return INT_MIN;
    const int truncated = static_cast<int>(x);
    return x < 0 && static_cast<float>(truncated) != x ? truncated - 1 : truncated;
}

// x truncated toward zero as an int. Defined for every input: NaN gives 0, and values beyond the
// int range give its nearest end, where a plain conversion would be undefined.
inline int truncatedInt(double x) {
    if (!(x == x)) return 0;
    if (x >= 2147483647.0) return INT_MAX;
    if (x <= -2147483648.0) return INT_MIN;
    return static_cast<int>(x);
}

// lo when x < lo (or unordered), x up to hi, else hi.
inline float clamp(float x, float lo, float hi) {
    if (!(x >= lo)) return lo;
    return x <= hi ? x : hi;
}

// lo when x <= lo (or unordered), x up to hi, else hi.
inline double clampRange(double x, double lo, double hi) {
    if (!(x > lo)) return lo;
    return x <= hi ? x : hi;
}

// A double kept in a float setting: held to the float range, so that no setting becomes infinite
// and every saved number reads back; a value too small for a float keeps its sign at the least.
inline float toFloatRange(double value) {
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    if (value != 0 && std::fabs(value) < FLT_MIN) return std::copysign(FLT_MIN, value);
    return static_cast<float>(value);
}

// A whole number kept in a narrower setting: held to the setting's range rather than wrapped.
template <class Narrow, class Wide>
Narrow heldToRange(Wide value) {
    const auto lowest = static_cast<Wide>(std::numeric_limits<Narrow>::lowest());
    const auto highest = static_cast<Wide>(std::numeric_limits<Narrow>::max());
    return static_cast<Narrow>(std::clamp(value, lowest, highest));
}
