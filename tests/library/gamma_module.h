// The table the gamma test module serves.
#pragma once

#include "library/color.h"

constexpr char gammaFunctionsGlobal[] = "VelaTest_Gamma";

struct GammaFunctions {
    double (*encode)(const float* v);
    double (*decode)(const float* v);
    Color* (*encodeColor)(Color* result, const Color* c);
    double (*brightness)(const Color* c);
    bool (*encodeBounds)(float lo, float hi, float* encodedLo, float* encodedHi);
    // GammaBounds' three lanes at once: a bit for each lane that holds bounds.
    int (*encodeBoundsLanes)(const float lo[4], const float hi[4], float low[4], float high[4]);
};
