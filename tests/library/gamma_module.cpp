// A module of the tests' own that serves the library's gamma functions as a Global, so each test
// gets the gamma of a fresh module load, as an effect module would.
#include "tests/library/gamma_module.h"
#include "library/curves.h"
#include "library/module_frame.h"
#include "library/platform/export.h"

namespace {
int encodeBoundsLanes(const float lo[4], const float hi[4], float low[4], float high[4]) {
    __m128 lows, highs;
    const int held = GammaBounds().bracketLanes(_mm_loadu_ps(lo), _mm_loadu_ps(hi), &lows, &highs);
    _mm_storeu_ps(low, lows);
    _mm_storeu_ps(high, highs);
    return held;
}

const GammaFunctions gammaFunctions{gammaEncode,     gammaDecode,       gammaEncodeColor,
                                     gammaBrightness, gammaEncodeBounds, encodeBoundsLanes};

int activateGamma(int version, GlobalFunc* /*globalFunc*/, void* local, void* /*serverData*/) {
    return activateGlobal(version, local, gammaFunctionsGlobal, &gammaFunctions);
}

const ServerRecord servers[] = {{globalClass, gammaFunctionsGlobal, activateGamma},
                                {nullptr, nullptr, nullptr}};
}  // namespace

extern "C" VELA_EXPORT const ModuleDescriptor _mod_descrip = moduleDescriptor(servers);
