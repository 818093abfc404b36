// Conversions of computed values to the host's integers, defined for every double: a value that
// is not a number has no place on a scale, so it takes the scale's start.
#pragma once

// 0..1; NaN to 0.
inline double clampedToUnit(double v) {
    return v > 0 ? (v < 1 ? v : 1) : 0;
}
