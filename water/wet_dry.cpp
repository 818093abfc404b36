// VelaWater_Wet and VelaWater_Dry: wet and dry patches, one instance type.
#include "water/water.h"

#include "library/module_frame.h"

// ---- Activation: the only names that leave this file ------------------------------------------

int activateWetHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler<ShaderHandler3>(acceptsExactly(3), version, globalFunc, local, nullptr);
}

int activateWetPanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, nullptr);
}

int activateDryHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler<ShaderHandler3>(acceptsExactly(3), version, globalFunc, local, nullptr);
}

int activateDryPanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, nullptr);
}
