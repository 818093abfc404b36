// VelaLight_Night: an image filter that lifts the shadows of a finished frame.
#include "light/light.h"

#include "library/module_frame.h"

// ---- Activation: the only names that leave this file ------------------------------------------

int activateNightHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler<ImageFilterHandler>(acceptsExactly(2), version, globalFunc, local, nullptr);
}

int activateNightPanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, nullptr);
}
