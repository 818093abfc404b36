// VelaTools_Stain: the marker shader. While a probe is in flight it tells the prober that the
// surface the probe met is stained. Built once, linked into both modules that serve it.
#include "landscape/services.h"

#include "library/module_frame.h"

// ---- Activation: the only names that leave this file ------------------------------------------

int stainActivate(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler<ShaderHandler>(acceptsExactly(2), version, globalFunc, local, nullptr);
}

int stainPanelActivate(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, nullptr);
}
