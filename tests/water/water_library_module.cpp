// A module of the tests' own that links the water library and serves it as a Global, so a test
// sees the state one module load has of its own, as VelaWater and VelaMatter each do.
#include "tests/water/water_library_module.h"
#include "landscape/random.h"
#include "library/module_frame.h"
#include "library/platform/export.h"
#include "water/crossing_list.h"

namespace {
const WaterLibraryFunctions waterLibraryFunctions{
    latticeNoise,      hashNoise,          latticeGradients,    seedRandom,         nextRandom,
    CrossingList::add, CrossingList::find, CrossingList::clear, CrossingList::count};

int activateWaterLibrary(int version, GlobalFunc* /*globalFunc*/, void* local,
                         void* /*serverData*/) {
    return activateGlobal(version, local, waterLibraryGlobal, &waterLibraryFunctions);
}

const ServerRecord servers[] = {{globalClass, waterLibraryGlobal, activateWaterLibrary},
                                {nullptr, nullptr, nullptr}};
}  // namespace

extern "C" VELA_EXPORT const ModuleDescriptor _mod_descrip = moduleDescriptor(servers);
