// VelaWater_Ocean: the ocean displacement and shader; one instance type, one panel.
#include "water/water.h"

#include "library/module_frame.h"

// ---- Activation: the only names that leave this file ------------------------------------------

int activateOceanDisplacementHandler(int version, GlobalFunc* globalFunc, void* local,
                                     void* /*serverData*/) {
    return activateHandler<DisplacementHandler>(acceptsExactly(2), version, globalFunc, local,
                                                nullptr);
}

int activateOceanPanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, nullptr);
}

int activateOceanShaderHandler(int version, GlobalFunc* globalFunc, void* local,
                               void* /*serverData*/) {
    return activateHandler<ShaderHandler>(acceptsExactly(2), version, globalFunc, local, nullptr);
}
