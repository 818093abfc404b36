// Cheap maths that gives two bounds instead of a value. A per-pixel loop that only needs the byte
// a value ends up as can take both bounds through its own steps: where they end as one byte, that
// is the byte the exact maths gives too, and only where they do not is the exact maths run. Each
// step after the bounds must then be monotone in the value, as products by a fixed factor, sums,
// clamps and truncations are.
#pragma once

#include <emmintrin.h>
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

// ---- The arctangents of a ray's closed-form integral, for one division -------------------------

// How far quickAtanDifferences' angles may lie from atan u - atan v: its polynomial, fitted for
// the least greatest error over |z| <= tan(pi / 8), stays within 3.52e-9 of the arctangent; the
// rest leaves room for the rounding of the steps, of the library's arctangents and of the
// reciprocal, whose last-place errors, times an angle of at most pi, stay far below it. So
// tight a bound mostly gives a float sum of such integrals as one float, the exact one.
constexpr double quickAtanErrorBound = 5e-9;

// atan u - atan v with u = (p + r) / q and v = r / q, for q > 0 the root of qq, and 1 / q to
// within a few last places, in each of two lanes: what a loop that wants (atan u - atan v) / q
// for two rays or two lights at once needs. The divisions take only qq, not q, so they run while
// the root is still being taken. An angle is NaN where the difference's tangent,
// p q / (q^2 + r (p + r)), has terms too large or too small to compare by their squares.
struct AnglesAndReciprocals {
    __m128d angle;
    __m128d reciprocal;
};

// Each lane of a where the mask is set, of b where it is not.
inline __m128d selectLanes(__m128d mask, __m128d a, __m128d b) {
    return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}

inline AnglesAndReciprocals quickAtanDifferences(__m128d p, __m128d r, __m128d q, __m128d qq) {
    const __m128d zero = _mm_setzero_pd();
    const __m128d one = _mm_set1_pd(1);
    const __m128d signBit = _mm_set1_pd(-0.0);
    // tan(pi / 8)^2 and tan(3 pi / 8)^2: the reduction compares the tangent's squared terms.
    const __m128d tanEighthPiSquared = _mm_set1_pd(0.17157287525380990239);
    const __m128d tanThreeEighthsPiSquared = _mm_set1_pd(5.8284271247461900976);
    const __m128d m = qq + r * (p + r);
    const __m128d nn = p * p * qq;  // n = p q, squared without the root
    const __m128d mm = m * m;
    const __m128d absP = _mm_andnot_pd(signBit, p);
    const __m128d top = absP * q;  // |n|
    const __m128d bottom = _mm_andnot_pd(signBit, m);
    // over / under is the series' argument z, |z| <= tan(pi / 8); under never waits on q. Near 1
    // it is (|n| - |m|) / (|n| + |m|), both sides times |n| - |m|; above, -|m| / |n|, both sides
    // times q. NaN terms take the last.
    const __m128d nearZero = _mm_cmple_pd(nn, tanEighthPiSquared * mm);
    const __m128d nearOne =
        _mm_andnot_pd(nearZero, _mm_cmplt_pd(nn, tanThreeEighthsPiSquared * mm));
    const __m128d gap = top - bottom;
    __m128d over = selectLanes(nearOne, gap * gap, -bottom * q);
    __m128d under = selectLanes(nearOne, nn - mm, absP * qq);
    __m128d base = selectLanes(nearOne, _mm_set1_pd(0.78539816339744830962),
                               _mm_set1_pd(1.57079632679489661923));
    over = selectLanes(nearZero, top, over);
    under = selectLanes(nearZero, bottom, under);
    base = _mm_andnot_pd(nearZero, base);
    // 0 / 0 where |n| = |m|: z is 0 there.
    const __m128d z = _mm_andnot_pd(_mm_cmpeq_pd(over, zero), over * (one / under));
    const __m128d z2 = z * z;
    const __m128d z4 = z2 * z2;
    const __m128d z8 = z4 * z4;
    // A polynomial fitted for the least greatest error over |z| <= tan(pi / 8), in Estrin's
    // order: its parts do not wait for each other.
    const __m128d series =
        ((_mm_set1_pd(0.9999999055899994) + _mm_set1_pd(-0.33332204120604014) * z2) +
         z4 * (_mm_set1_pd(0.1996196607872335) + _mm_set1_pd(-0.13754813904351149) * z2)) +
        z8 * _mm_set1_pd(0.07734561210843591);
    // The signs of n = p q and of m, as the arctangent of n / m puts them back, and half a turn
    // where the tangent's angle has wrapped, all put into the base and z before the series is
    // done. Squares that cannot be compared give a NaN base.
    const __m128d negativeM = _mm_cmplt_pd(m, zero);
    const __m128d flip = _mm_and_pd(_mm_xor_pd(_mm_cmplt_pd(p, zero), negativeM), signBit);
    // Half a turn with p's sign: m < 0 only where p is not 0, as m = q^2 + r^2 for p = 0.
    const __m128d halfTurn = _mm_or_pd(_mm_and_pd(p, signBit), _mm_set1_pd(3.14159265358979323846));
    const __m128d size = nn + mm;
    const __m128d comparable =
        _mm_and_pd(_mm_cmpge_pd(size, _mm_set1_pd(1e-290)), _mm_cmple_pd(size, _mm_set1_pd(1e290)));
    const __m128d turned = _mm_xor_pd(base, flip) + _mm_and_pd(negativeM, halfTurn);
    // A NaN's bits over the base where the squares cannot be compared.
    const __m128d angle = _mm_or_pd(turned, _mm_andnot_pd(comparable, _mm_set1_pd(NAN))) +
                          _mm_xor_pd(z, flip) * series;
    return {angle, q * (one / qq)};
}
