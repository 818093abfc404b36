// A module of the tests' own that serves the library's gamma functions as a Global, so each test
// gets the gamma of a fresh module load, as an effect module would.
#include "tests/library/gamma_module.h"
#include "library/curves.h"
#include "library/module_frame.h"
#include "library/platform/export.h"

namespace {
const GammaFunctions gammaFunctions{gammaEncode, gammaDecode, gammaEncodeColor, gammaBrightness,
                                     gammaEncodeBounds};

int activateGamma(int version, GlobalFunc* /*globalFunc*/, void* local, void* /*serverData*/) {
    return activateGlobal(version, local, gammaFunctionsGlobal, &gammaFunctions);
}

const ServerRecord servers[] = {{globalClass, gammaFunctionsGlobal, activateGamma},
                                {nullptr, nullptr, nullptr}};
}  // namespace

extern "C" VELA_EXPORT const ModuleDescriptor _mod_descrip = moduleDescriptor(servers);
