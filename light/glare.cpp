// VelaLight_Glare: an image filter that makes the bright parts of a frame bloom.
#include "light/light.h"

#include "library/module_frame.h"

// ---- Activation: the only names that leave this file ------------------------------------------

int activateGlareHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler<ImageFilterHandler>(acceptsExactly(2), version, globalFunc, local, nullptr);
}

int activateGlarePanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, nullptr);
}
