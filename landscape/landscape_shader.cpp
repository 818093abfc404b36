// VelaLandscape_Landscape: terrain colouring by height, slope and noise.
#include "landscape/landscape.h"

#include "library/module_frame.h"

// ---- Activation: the only names that leave this file ------------------------------------------

int activateLandscapeHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler<ShaderHandler>(acceptsExactly(2), version, globalFunc, local, nullptr);
}

int activateLandscapePanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule().checkingHostFirst(), version, globalFunc, instance, nullptr);
}
