// VelaWater_Wet and VelaWater_Dry: surfaces shown or hidden by whether a stain-marked surface (a
// Stain, or water with "Stain underneath") lies between them and the camera. Each sample probes
// towards the camera: Wet keeps the sample, made opaque, where the probe meets a marker and hides
// it elsewhere; Dry does the reverse. Rocks half in water, given both as two copies, look wet
// below the water line and dry above it. One instance type; the Stain's destroy, load and save.
#include <cmath>
#include <new>

#include "landscape/probe_service.h"
#include "landscape/stain.h"
#include "library/boundary.h"
#include "library/module_frame.h"
#include "library/scene_helpers.h"
#include "library/text.h"
#include "water/water.h"
#include "water/wet_dry.h"

namespace {

WetDryShader& wetDry(void* instance) {
    return *static_cast<WetDryShader*>(instance);
}

// ---- Callbacks and their tables ---------------------------------------------------------------

void* create() noexcept {
    return guarded<void*>(nullptr, [] { return new (std::nothrow) WetDryShader; });
}

int copy(void* from, void* to) noexcept {
    return guarded(0, [&] {
        if (from == nullptr || to == nullptr || from == to) return 0;
        const WetDryShader& source = wetDry(from);
        WetDryShader& target = wetDry(to);
        target.comment = source.comment;
        for (int i = 0; i < 3; ++i) target.cameraPosition[i] = source.cameraPosition[i];
        target.busy = source.busy;
        return 0;
    });
}

int newTime(void* instance, int /*frame*/, double time) noexcept {
    return guarded(0, [&] {
        if (instance != nullptr) wetDry(instance).newTime(time);
        return 0;
    });
}

void evaluateWet(void* instance, ShadingSample* sample) noexcept {
    guarded([&] {
        if (instance != nullptr && sample != nullptr) wetDry(instance).evaluate(*sample, true);
    });
}

void evaluateDry(void* instance, ShadingSample* sample) noexcept {
    guarded([&] {
        if (instance != nullptr && sample != nullptr) wetDry(instance).evaluate(*sample, false);
    });
}

int flags(void*) noexcept {
    return shaderLuminosity | shaderDiffuse | shaderSpecular | shaderMirror | shaderTransparency |
           shaderTracesRays;
}
const char* describeWet(void*) noexcept {
    return wetDescription;
}
const char* describeDry(void*) noexcept {
    return dryDescription;
}

const ShaderHandler3 wetCallbacks = {
    {create, stainDestroy<WetDryShader>, copy, stainLoad<WetDryShader>, stainSave<WetDryShader>,
     nullCallback, emptyFunction, newTime, evaluateWet, flags, describeWet},
    nullCallback,
    emptyFunction};

const ShaderHandler3 dryCallbacks = {
    {create, stainDestroy<WetDryShader>, copy, stainLoad<WetDryShader>, stainSave<WetDryShader>,
     nullCallback, emptyFunction, newTime, evaluateDry, flags, describeDry},
    nullCallback,
    emptyFunction};

}  // namespace

// ---- Algorithm --------------------------------------------------------------------------------

// Without the item table or a camera the camera stays where it was (the origin at first).
void WetDryShader::newTime(double time) {
    busy = 0;
    const auto* items =
        static_cast<const LWItemInfo*>(hostGlobalFunc(itemInfo2Global, globalTransient));
    if (items == nullptr) return;
    ItemId camera = items->first(itemCamera, nullptr);
    if (camera != nullptr) items->param(camera, itemWorldPosition, time, cameraPosition);
}

namespace {
bool finite3(const double v[3]) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}
}  // namespace

std::optional<bool> WetDryShader::markedBetween(const ShadingSample& s) {
    if (!isSceneObject(hostGlobalFunc, s.objectId)) return std::nullopt;
    if (busy != 0) return std::nullopt;
    const auto* services =
        static_cast<const ProbeService*>(hostGlobalFunc(velaServicesGlobal, globalTransient));
    // Shaded for another probe (a Landscape stain term, another Wet or Dry): a probe started here
    // would clear that probe's hit and hand the host the record it is still filling.
    if (services != nullptr && services->probeActive()) return std::nullopt;
    if (services == nullptr || !finite3(s.worldPosition) || !finite3(s.worldNormal)) return false;

    // A little off the surface, so the probe does not meet the point it starts from. The sample's
    // own position is never moved: later shaders key the crossing list by it, bit for bit.
    double from[3];
    for (int i = 0; i < 3; ++i) from[i] = s.worldPosition[i] + 0.001 * s.worldNormal[i];
    busy = 1;
    const bool hit = services->probe(from, s.shade, cameraPosition, nullptr);
    busy = 0;
    return hit;
}

void WetDryShader::evaluate(ShadingSample& s, bool showWhereMarked) {
    const std::optional<bool> marked = markedBetween(s);
    if (!marked) return;
    if (*marked == showWhereMarked) {
        s.transparency = 0;
        return;
    }
    s.luminosity = 0;
    s.diffuse = 0;
    s.specular = 0;
    s.mirror = 0;
    s.transparency = 1.0;
}

// ---- Activation: the only names that leave this file ------------------------------------------

int activateWetHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler(acceptsExactly(3), version, globalFunc, local, &wetCallbacks);
}

int activateDryHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler(acceptsExactly(3), version, globalFunc, local, &dryCallbacks);
}
