// Curves that shape brightness and falloff, and the suite's gamma: one exponent per module, taken
// from VELA_GAMMA at the first gamma call that needs it and kept until the module unloads. Light
// is added in that perceptual space rather than in linear space.
//
// The clamps live with the other scalar helpers in small_math.h.
#pragma once

#include <cstdint>
#include <cstring>

#include "library/color.h"

// m (1 - e^(-x/m)) for x >= 0, mirrored for x < 0: slope 1 at 0, approaching +-m. A limit of 0
// or below leaves nothing to approach and gives 0.
double softLimit(double x, double m);

// a up to and at lo (and for an unordered v), b above hi, the straight line from a at lo to b at
// hi between them.
double rampBetween(double v, double lo, double hi, double a, double b);

// x to the power -ln(m) / 0.69314718: maps 0.5 to about m.
double biasCurve(double x, double m);

// Two bias curves joined at 0.5, which stays 0.5 for every g.
double gainCurve(double a, double g);

// v^g and v^(1/g). The inputs 0 and 1 come back unchanged without a look at the environment.
double gammaEncode(const float* v);
double gammaDecode(const float* v);

// Bounds of gammaEncode(v), as the float it is stored in, for every float v from lo to hi, taken
// from a table of the module's gamma: false where the table holds no bounds (an end at or below
// 0 that is not exactly 0, one past its range), and only gammaEncode itself can say.
bool gammaEncodeBounds(float lo, float hi, float* encodedLo, float* encodedHi);

// gammaEncodeBounds for a per-pixel loop: made at new-time (it reads the gamma), then inlined
// where a call per channel would cost more than the bracket itself. Each slice of the table
// holds its bounds ready, so a bracket is two loads at the ends of the range.
class GammaBounds {
public:
    // The bounds of every argument in one table slice, each already the float it is stored in;
    // NaN for a slice that has none.
    struct Slice {
        float low, high;
    };
    // The float bits, shifted, of the slices from 2^-30 up to 2^10: 1024 to an octave.
    static constexpr std::uint32_t sliceShift = 13;
    static constexpr std::uint32_t firstKey = (127 - 30) << 10;
    static constexpr std::uint32_t keyCount = 40 << 10;

    GammaBounds();

    bool operator()(float lo, float hi, float* encodedLo, float* encodedHi) const {
        if (lo == 0 && hi == 0) {
            *encodedLo = *encodedHi = 0;
            return true;
        }
        if (!(lo > 0 && lo <= hi)) return false;
        if (slices == nullptr) {
            *encodedLo = lo;
            *encodedHi = hi;
            return true;
        }
        // Below the range the difference wraps round to a large key, and fails the same test.
        const std::uint32_t first = keyOf(lo) - firstKey;
        const std::uint32_t last = keyOf(hi) - firstKey;
        if (first >= keyCount || last >= keyCount) return false;
        // Monotone: the two outermost slices bound every value between them.
        const Slice a = slices[first];
        const Slice b = slices[last];
        *encodedLo = a.low < b.low ? a.low : b.low;
        *encodedHi = a.high < b.high ? b.high : a.high;
        return a.low <= a.high && b.low <= b.high;
    }

private:
    static std::uint32_t keyOf(float x) {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return bits >> sliceShift;
    }

    const Slice* slices;  // null for the gamma of 1, which takes no power
};

// Each channel through gammaEncode; the result keeps c's scale.
Color* gammaEncodeColor(Color* result, const Color* c);

// The decoded channels summed (green, red, blue, each partial sum a float), then encoded. There
// is no division by 3.
double gammaBrightness(const Color* c);
