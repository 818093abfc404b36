// A module of the tests' own that serves the library's gamma functions as a Global, so each test
// gets the gamma of a fresh module load, as an effect module would.
#include "tests/library/gamma_module.h"
#include "library/curves.h"
#include "library/module_frame.h"
#include "library/platform/export.h"

namespace {
// One lane of the table's bounds; both ends at 0 are settled without a look at the environment.
bool encodeBounds(float lo, float hi, float* encodedLo, float* encodedHi) {
    if (lo == 0 && hi == 0) {
        *encodedLo = *encodedHi = 0;
        return true;
    }
    __m128 low, high;
    const int held = GammaBounds().bracketLanes(_mm_set_ss(lo), _mm_set_ss(hi), &low, &high);
    *encodedLo = _mm_cvtss_f32(low);
    *encodedHi = _mm_cvtss_f32(high);
    return (held & 1) != 0;
}

int encodeBoundsLanes(const float lo[4], const float hi[4], float low[4], float high[4]) {
    __m128 lows, highs;
    const int held = GammaBounds().bracketLanes(_mm_loadu_ps(lo), _mm_loadu_ps(hi), &lows, &highs);
    _mm_storeu_ps(low, lows);
    _mm_storeu_ps(high, highs);
    return held;
}

const GammaFunctions gammaFunctions{gammaEncode,     gammaDecode,  gammaEncodeColor,
                                    gammaBrightness, encodeBounds, encodeBoundsLanes};

int activateGamma(int version, GlobalFunc* /*globalFunc*/, void* local, void* /*serverData*/) {
    return activateGlobal(version, local, gammaFunctionsGlobal, &gammaFunctions);
}

const ServerRecord servers[] = {{globalClass, gammaFunctionsGlobal, activateGamma},
                                {nullptr, nullptr, nullptr}};
}  // namespace

extern "C" VELA_EXPORT const ModuleDescriptor _mod_descrip = moduleDescriptor(servers);
