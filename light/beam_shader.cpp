// VelaLight_Beam, the shader.
#include "light/light.h"

#include "library/module_frame.h"

// ---- Activation: the only names that leave this file ------------------------------------------

int activateBeamShaderHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler<ShaderHandler3>(acceptsExactly(3), version, globalFunc, local, nullptr);
}

int activateBeamShaderPanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule().sayingShortServicesError(), version, globalFunc, instance, nullptr);
}
