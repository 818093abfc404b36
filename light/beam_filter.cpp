// VelaLight_Beam, the pixel filter: light of chosen lights seen as beams through fog.
#include "light/light.h"

#include "library/module_frame.h"

// ---- Activation: the only names that leave this file ------------------------------------------

int activateBeamFilterHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler<PixelFilterHandler>(acceptsExactly(3), version, globalFunc, local, nullptr);
}

int activateBeamFilterPanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule().sayingShortServicesError(), version, globalFunc, instance, nullptr);
}
