// VelaTools_Stain: the marker shader. While the host shades a stained surface for a probe, it
// tells the prober that the surface is there. Built once, linked into both modules that serve it.
#include "landscape/stain.h"

#include <new>

#include "landscape/probe_service.h"
#include "landscape/services.h"
#include "library/module_frame.h"

namespace {

// Fetched at every activation of the handler; null when no module serves the probe service.
const ProbeService* services = nullptr;

void* stainCreate() noexcept {
    return new (std::nothrow) StainShader;
}

int stainCopy(void* from, void* to) noexcept {
    static_cast<StainShader*>(to)->comment = static_cast<const StainShader*>(from)->comment;
    return 0;
}

void stainEvaluate(void* /*instance*/, ShadingSample* /*sample*/) noexcept {
    if (services != nullptr) services->setHit(1);
}

const char* stainDescription(void* /*instance*/) noexcept {
    return stainDescriptionText;
}

constexpr ShaderHandler stainCallbacks = {
    stainCreate,
    stainDestroy<StainShader>,
    stainCopy,
    stainLoad<StainShader>,
    stainSave<StainShader>,
    nullCallback<void*>,
    emptyFunction<void*>,
    nullCallback<void*, int, double>,
    stainEvaluate,
    nullCallback<void*>,
    stainDescription,
};

}  // namespace

// ---- Activation: the only names that leave this file ------------------------------------------

int stainActivate(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    const int refusal = handlerRefusal(acceptsExactly(2), version, globalFunc);
    if (refusal != activateOK) return refusal;
    services = static_cast<const ProbeService*>(globalFunc(velaServicesGlobal, globalTransient));
    if (local != nullptr) *static_cast<ShaderHandler*>(local) = stainCallbacks;
    return activateOK;
}
