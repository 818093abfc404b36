// VelaMatter's three shaders, and the crossing list of this module as a Global.
#include "tests/matter/crossings_module.h"

#include "library/module_frame.h"
#include "library/platform/export.h"
#include "matter/matter.h"
#include "water/crossing_list.h"

namespace {
const MatterCrossings crossings{CrossingList::find, CrossingList::count};

int activateCrossings(int version, GlobalFunc* /*globalFunc*/, void* local, void* /*serverData*/) {
    return activateGlobal(version, local, matterCrossingsGlobal, &crossings);
}

const ServerRecord servers[] = {{shaderHandlerClass, "VelaMatter_Metal", activateMetalHandler},
                                {shaderHandlerClass, "VelaMatter_Glass", activateGlassHandler},
                                {shaderHandlerClass, "VelaMatter_Edge", activateEdgeHandler},
                                {globalClass, matterCrossingsGlobal, activateCrossings},
                                {nullptr, nullptr, nullptr}};
}  // namespace

extern "C" VELA_EXPORT const ModuleDescriptor _mod_descrip = moduleDescriptor(servers);
