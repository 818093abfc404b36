// Scalar helpers of the rendering arithmetic.
#pragma once

#include <climits>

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
