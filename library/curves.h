// Curves that shape brightness and falloff, and the suite's gamma: one exponent per module, taken
// from VELA_GAMMA at the first gamma call that needs it and kept until the module unloads. Light
// is added in that perceptual space rather than in linear space.
//
// The clamps live with the other scalar helpers in small_math.h.
#pragma once

#include <emmintrin.h>

#include <cstdint>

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
// from a table of the module's gamma, for a per-pixel loop: made at new-time (it reads the
// gamma), then inlined where a call per channel would cost more than the bracket itself. Each
// slice of the table holds its bounds ready, so a bracket is two loads at the ends of the range.
// A lane has no bounds where the table holds none (an end at or below 0 that is not exactly 0,
// one past its range), and only gammaEncode itself can say.
class GammaBounds {
public:
    // The bounds of every argument in one table slice, each already the float it is stored in;
    // NaN for a slice that has none.
    struct Slice {
        float low, high;
    };
    static_assert(sizeof(Slice) == 8);
    // The float bits, shifted, of the slices from 2^-30 up to 2^10: 1024 to an octave.
    static constexpr std::uint32_t sliceShift = 13;
    static constexpr std::uint32_t firstKey = (127 - 30) << 10;
    static constexpr std::uint32_t keyCount = 40 << 10;

    GammaBounds();

    // Three lanes at once, each its own range from lo to hi (the fourth lane is left out): a bit
    // for each lane that holds bounds, and the bounds in those lanes.
    int bracketLanes(__m128 lo, __m128 hi, __m128* encodedLo, __m128* encodedHi) const {
        const __m128 zero = _mm_setzero_ps();
        const __m128 bothZero = _mm_and_ps(_mm_cmpeq_ps(lo, zero), _mm_cmpeq_ps(hi, zero));
        const __m128 ordered = _mm_and_ps(_mm_cmpgt_ps(lo, zero), _mm_cmple_ps(lo, hi));
        if (slices == nullptr) {
            *encodedLo = _mm_and_ps(ordered, lo);
            *encodedHi = _mm_and_ps(ordered, hi);
            return _mm_movemask_ps(_mm_or_ps(bothZero, ordered)) & 7;
        }
        // An ordered lane holds positive floats, whose keys compare as signed numbers; below the
        // range a key turns negative.
        const __m128i start = _mm_set1_epi32(static_cast<int>(firstKey));
        const __m128i first =
            _mm_sub_epi32(_mm_srli_epi32(_mm_castps_si128(lo), sliceShift), start);
        const __m128i last = _mm_sub_epi32(_mm_srli_epi32(_mm_castps_si128(hi), sliceShift), start);
        const __m128i none = _mm_set1_epi32(-1);
        const __m128i count = _mm_set1_epi32(static_cast<int>(keyCount));
        const __m128i inRange = _mm_and_si128(
            _mm_and_si128(_mm_cmpgt_epi32(first, none), _mm_cmplt_epi32(first, count)),
            _mm_and_si128(_mm_cmpgt_epi32(last, none), _mm_cmplt_epi32(last, count)));
        const __m128 usable = _mm_and_ps(ordered, _mm_castsi128_ps(inRange));
        // A lane without bounds reads the first slice, and its answer is dropped.
        alignas(16) std::int32_t firsts[4], lasts[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(firsts),
                        _mm_and_si128(first, _mm_castps_si128(usable)));
        _mm_store_si128(reinterpret_cast<__m128i*>(lasts),
                        _mm_and_si128(last, _mm_castps_si128(usable)));
        __m128 firstLow, firstHigh, lastLow, lastHigh;
        gather(firsts, &firstLow, &firstHigh);
        gather(lasts, &lastLow, &lastHigh);
        // Monotone: the two outermost slices bound every value between them. A NaN slice has
        // no bounds.
        const __m128 held =
            _mm_and_ps(_mm_cmple_ps(firstLow, firstHigh), _mm_cmple_ps(lastLow, lastHigh));
        *encodedLo = _mm_andnot_ps(bothZero, _mm_min_ps(firstLow, lastLow));
        *encodedHi = _mm_andnot_ps(bothZero, _mm_max_ps(lastHigh, firstHigh));
        return _mm_movemask_ps(_mm_or_ps(bothZero, _mm_and_ps(usable, held))) & 7;
    }

private:
    // The low and high bounds of the slices of three keys, as lanes.
    void gather(const std::int32_t keys[4], __m128* lows, __m128* highs) const {
        const auto slice = [this](std::int32_t key) {
            return _mm_castsi128_ps(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(slices + key)));
        };
        const __m128 firstTwo = _mm_unpacklo_ps(slice(keys[0]), slice(keys[1]));
        const __m128 third = _mm_unpacklo_ps(slice(keys[2]), _mm_setzero_ps());
        *lows = _mm_movelh_ps(firstTwo, third);
        *highs = _mm_movehl_ps(third, firstTwo);
    }

    const Slice* slices;  // null for the gamma of 1, which takes no power
};

// Each channel through gammaEncode; the result keeps c's scale.
Color* gammaEncodeColor(Color* result, const Color* c);

// The decoded channels summed (green, red, blue, each partial sum a float), then encoded. There
// is no division by 3.
double gammaBrightness(const Color* c);
