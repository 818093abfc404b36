// A module of the tests' own that links the water library and serves its noises as a Global, so
// a test sees the state one module load has of its own, as VelaWater and VelaMatter each do.
#include "tests/water/water_noise_module.h"
#include "landscape/random.h"
#include "library/module_frame.h"
#include "library/platform/export.h"

namespace {
const WaterNoiseFunctions waterNoiseFunctions{latticeNoise, hashNoise, latticeGradients, seedRandom,
                                              nextRandom};

int activateWaterNoise(int version, GlobalFunc* /*globalFunc*/, void* local, void* /*serverData*/) {
    return activateGlobal(version, local, waterNoiseGlobal, &waterNoiseFunctions);
}

const ServerRecord servers[] = {{globalClass, waterNoiseGlobal, activateWaterNoise},
                                {nullptr, nullptr, nullptr}};
}  // namespace

extern "C" VELA_EXPORT const ModuleDescriptor _mod_descrip = moduleDescriptor(servers);
