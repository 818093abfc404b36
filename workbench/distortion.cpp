// VelaWorkbench_Distortion: lens distortion.
#include "workbench/workbench.h"

#include "library/module_frame.h"

// ---- Activation: the only names that leave this file ------------------------------------------

int activateDistortionHandler(int version, GlobalFunc* globalFunc, void* local,
                              void* /*serverData*/) {
    return activateHandler<ShaderHandler>(acceptsExactly(2), version, globalFunc, local, nullptr);
}

int activateDistortionPanel(int version, GlobalFunc* globalFunc, void* instance,
                            void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, nullptr);
}
