// VelaLight_Translucency: light that passes through a thin surface.
#include "light/light.h"

#include "library/module_frame.h"

// ---- Activation: the only names that leave this file ------------------------------------------

int activateTranslucencyHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler<ShaderHandler>(acceptsFrom(3), version, globalFunc, local, nullptr);
}

int activateTranslucencyPanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, nullptr);
}
