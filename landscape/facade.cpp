// VelaLandscape_Facade: building facades from images.
#include "landscape/landscape.h"

#include "library/module_frame.h"

// ---- Activation: the only names that leave this file ------------------------------------------

int activateFacadeHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler<ShaderHandler>(acceptsExactly(2), version, globalFunc, local, nullptr);
}

int activateFacadePanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, nullptr);
}
