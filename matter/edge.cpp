// VelaMatter_Edge: edge transparency and shadow.
#include "matter/matter.h"

#include "library/module_frame.h"

// ---- Activation: the only names that leave this file ------------------------------------------

int activateEdgeHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler<ShaderHandler>(acceptsExactly(2), version, globalFunc, local, nullptr);
}

int activateEdgePanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule().lookingUpThroughModule(), version, globalFunc, instance, nullptr);
}
