// VelaMatter_Glass: glass with refraction, blurring and edge transparency.
#include "matter/matter.h"

#include "library/module_frame.h"

// ---- Activation: the only names that leave this file ------------------------------------------

int activateGlassHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler<ShaderHandler>(acceptsExactly(2), version, globalFunc, local, nullptr);
}

int activateGlassPanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule().lookingUpThroughModule(), version, globalFunc, instance, nullptr);
}
