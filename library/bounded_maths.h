// Cheap maths that gives two bounds instead of a value. A per-pixel loop that only needs the byte
// a value ends up as can take both bounds through its own steps: where they end as one byte, that
// is the byte the exact maths gives too, and only where they do not is the exact maths run. Each
// step after the bounds must then be monotone in the value, as products by a fixed factor, sums,
// clamps and truncations are.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// ---- A monotone function of a positive argument, tabled -----------------------------------------

// The function's values at the doubles that begin each of the 1024 slices of every octave from
// 2^lowOctave up to 2^highOctave. For a monotone function, the value at any argument in that
// range lies between the values at the two table points around it; the bracket is widened by
// slack (relative) and a little more, which covers a library function's last-place error.
class BracketTable {
public:
    template <class Function>
    BracketTable(int lowOctave, int highOctave, double slack, Function f)
        : firstKey(keyOf(std::ldexp(1.0, lowOctave))),
          endKey(keyOf(std::ldexp(1.0, highOctave))),
          slack(slack) {
        values.reserve(endKey - firstKey + 1);
        for (std::uint64_t key = firstKey; key <= endKey; ++key) values.push_back(f(pointAt(key)));
    }

    // Whether lo and hi (lo <= hi) lie in the range; then the function's value at every
    // argument from lo to hi lies in [*low, *high].
    bool bracket(double lo, double hi, double* low, double* high) const {
        if (!(lo > 0 && lo <= hi)) return false;
        const std::uint64_t first = keyOf(lo);
        const std::uint64_t last = keyOf(hi);
        if (first < firstKey || last >= endKey) return false;
        // Monotone: the two outermost table points bound every value between them.
        const double a = values[first - firstKey];
        const double b = values[last - firstKey + 1];
        const double min = a < b ? a : b;
        const double max = a < b ? b : a;
        *low = min - (std::fabs(min) * slack + tiny);
        *high = max + (std::fabs(max) * slack + tiny);
        return *low <= *high;  // false for a NaN among the values
    }

private:
    static constexpr int sliceBits = 10;
    // A few of a denormal float's last places: values that underflow keep a bracket.
    static constexpr double tiny = 1e-43;

    static std::uint64_t keyOf(double x) {
        std::uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return bits >> (52 - sliceBits);
    }
    static double pointAt(std::uint64_t key) {
        const std::uint64_t bits = key << (52 - sliceBits);
        double x;
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }

    std::uint64_t firstKey, endKey;
    double slack;
    std::vector<double> values;
};

// ---- The arctangent, to within a bound ----------------------------------------------------------

// How far approximateAtanOf may lie from the arctangent: the series below stops after its z^15
// term, and what it leaves out is less than |z|^17 / 17 < 1.9e-8 for |z| <= tan(pi / 8). The
// bound leaves room for the rounding of the steps and of the library's own arctangent.
constexpr double atanErrorBound = 1e-7;

// The arctangent of n / m to within atanErrorBound, for every finite n and m but 0 / 0; NaN
// stays NaN. It takes one division: the series runs in z with |z| <= tan(pi / 8), from
// atan r = pi / 4 + atan ((r - 1) / (r + 1)) about r = 1 and pi / 2 - atan (1 / r) above.
inline double approximateAtanOf(double n, double m) {
    constexpr double quarterPi = 0.78539816339744830962;
    constexpr double halfPi = 1.57079632679489661923;
    constexpr double tanEighthPi = 0.41421356237309504880;
    constexpr double tanThreeEighthsPi = 2.41421356237309504880;
    const double top = std::fabs(n);
    const double bottom = std::fabs(m);
    double z, base;
    if (top <= tanEighthPi * bottom) {
        z = top / bottom;
        base = 0;
    } else if (top < tanThreeEighthsPi * bottom) {
        z = (top - bottom) / (top + bottom);
        base = quarterPi;
    } else {
        z = -bottom / top;
        base = halfPi;
    }
    const double z2 = z * z;
    double series = -1.0 / 15;
    for (const double term : {1.0 / 13, -1.0 / 11, 1.0 / 9, -1.0 / 7, 1.0 / 5, -1.0 / 3, 1.0}) {
        series = series * z2 + term;
    }
    const double a = base + z * series;
    return (n < 0) != (m < 0) ? -a : a;
}

// atan u - atan v to within atanErrorBound, for finite u and v given as u = (p + r) / q and
// v = r / q (q > 0), through one arctangent: the difference's own tangent, p q / (q^2 + r (p +
// r)), with half a turn put back where that tangent's angle has wrapped. NaN where that tangent's
// terms are no finite numbers.
inline double approximateAtanDifference(double p, double r, double q) {
    constexpr double pi = 3.14159265358979323846;
    const double n = p * q;
    const double m = q * q + r * (p + r);
    if (!std::isfinite(n) || !std::isfinite(m) || (n == 0 && m == 0)) return NAN;
    const double angle = approximateAtanOf(n, m);
    if (!(m < 0)) return angle;
    return n > 0 ? angle + pi : angle - pi;
}
