// Curves that shape brightness and falloff, and the suite's gamma: one exponent per module, taken
// from VELA_GAMMA at the first gamma call that needs it and kept until the module unloads. Light
// is added in that perceptual space rather than in linear space.
//
// The clamps live with the other scalar helpers in small_math.h.
#pragma once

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

// Each channel through gammaEncode; the result keeps c's scale.
Color* gammaEncodeColor(Color* result, const Color* c);

// The decoded channels summed (green, red, blue, each partial sum a float), then encoded. There
// is no division by 3.
double gammaBrightness(const Color* c);
