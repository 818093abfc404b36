// VelaWorkbench_WrapAround: a panorama wrapped around the camera.
#include "workbench/workbench.h"

#include "library/module_frame.h"

// ---- Activation: the only names that leave this file ------------------------------------------

int activateWrapAroundHandler(int version, GlobalFunc* globalFunc, void* local,
                              void* /*serverData*/) {
    return activateHandler<ShaderHandler>(acceptsExactly(2), version, globalFunc, local, nullptr);
}

int activateWrapAroundPanel(int version, GlobalFunc* globalFunc, void* instance,
                            void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, nullptr);
}
