// VelaLandscape_Mist: the mist pixel filter and shader; one instance type, one panel.
#include "landscape/landscape.h"

#include "library/module_frame.h"

// ---- Activation: the only names that leave this file ------------------------------------------

int activateMistFilterHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler<PixelFilterHandler>(acceptsExactly(3), version, globalFunc, local, nullptr);
}

int activateMistPanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule().sayingShortServicesError(), version, globalFunc, instance, nullptr);
}

int activateMistShaderHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler<ShaderHandler3>(acceptsExactly(3).withoutHostCheck(), version, globalFunc,
                                           local, nullptr);
}
