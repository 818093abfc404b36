// Curves that shape brightness and falloff, and the suite's gamma: one exponent per module, taken
// from VELA_GAMMA at the first gamma call that needs it and kept until the module unloads. Light
// is added in that perceptual space rather than in linear space.
//
// The clamps live with the other scalar helpers in small_math.h.
#pragma once

#include "library/bounded_maths.h"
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
// where a call per channel would cost more than the bracket itself.
class GammaBounds {
public:
    GammaBounds();

    bool operator()(float lo, float hi, float* encodedLo, float* encodedHi) const {
        if (lo == 0 && hi == 0) {
            *encodedLo = *encodedHi = 0;
            return true;
        }
        if (!(lo > 0 && lo <= hi)) return false;
        if (table == nullptr) {
            *encodedLo = lo;
            *encodedHi = hi;
            return true;
        }
        double low = 0, high = 0;
        if (!table->bracket(lo, hi, &low, &high)) return false;
        // Rounded to the nearest float, a bound stays on its side of every float.
        *encodedLo = static_cast<float>(low);
        *encodedHi = static_cast<float>(high);
        return true;
    }

private:
    const BracketTable* table;  // null for the gamma of 1, which takes no power
};

// Each channel through gammaEncode; the result keeps c's scale.
Color* gammaEncodeColor(Color* result, const Color* c);

// The decoded channels summed (green, red, blue, each partial sum a float), then encoded. There
// is no division by 3.
double gammaBrightness(const Color* c);
