// VelaWater_Submerge: underwater fog, as a pixel filter and a shader; one panel.
#include "water/water.h"

#include "library/module_frame.h"

// ---- Activation: the only names that leave this file ------------------------------------------

int activateSubmergeFilterHandler(int version, GlobalFunc* globalFunc, void* local,
                                  void* /*serverData*/) {
    return activateHandler<PixelFilterHandler>(acceptsExactly(3), version, globalFunc, local,
                                               nullptr);
}

int activateSubmergePanel(int version, GlobalFunc* globalFunc, void* instance,
                          void* /*serverData*/) {
    return activateInterface(panelRule().sayingShortServicesError(), version, globalFunc, instance,
                             nullptr);
}

int activateSubmergeShaderHandler(int version, GlobalFunc* globalFunc, void* local,
                                  void* /*serverData*/) {
    return activateHandler<ShaderHandler3>(acceptsExactly(3), version, globalFunc, local, nullptr);
}
