// VelaWorkbench_BumpCapture: an image filter that captures bump detail.
#include "workbench/workbench.h"

#include "library/module_frame.h"

// ---- Activation: the only names that leave this file ------------------------------------------

int activateBumpCaptureHandler(int version, GlobalFunc* globalFunc, void* local,
                               void* /*serverData*/) {
    return activateHandler<ImageFilterHandler>(acceptsExactly(2), version, globalFunc, local,
                                               nullptr);
}

int activateBumpCapturePanel(int version, GlobalFunc* globalFunc, void* instance,
                             void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, nullptr);
}
