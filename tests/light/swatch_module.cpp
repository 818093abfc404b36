// A module of the tests' own: the Glow and Translucency shaders as VelaLight builds them, and for
// each an interface that paints one preview swatch of the instance it is given, shaded by that
// shader's evaluate and timed by its new-time, as their panels' previews do. The swatch paints
// inside this module, so the shaders see their module's preview flag raised.
#include <cstring>

#include "library/boundary.h"
#include "library/module_frame.h"
#include "library/platform/export.h"
#include "library/preview_swatch.h"
#include "light/light.h"

namespace {
struct Shaded {
    ShaderHandler handler;
    void* instance;
};

void evaluateShader(void* argument, ShadingSample* sample) {
    const auto* shaded = static_cast<const Shaded*>(argument);
    shaded->handler.evaluate(shaded->instance, sample);
}

void timeShader(PreviewSwatch*, void* argument, double time, HostControl*) {
    const auto* shaded = static_cast<const Shaded*>(argument);
    shaded->handler.newTime(shaded->instance, 0, time);
}

// One paint of a 75-pixel swatch on a panel of its own, which is destroyed after it.
// The handler's table is the module's own, activated at a version it takes.
void paintSwatch(PanelFuncs* panels, ActivateFunc* activateHandler, int version, void* instance) {
    Shaded shaded{};
    std::memset(&shaded.handler, 0, sizeof shaded.handler);
    if (activateHandler(version, hostGlobalFunc, &shaded.handler, nullptr) != activateOK) {
        return;
    }
    shaded.instance = instance;
    PreviewSwatch swatch{};
    swatch.init(evaluateShader, nullptr);
    swatch.preview = timeShader;
    swatch.argument = &shaded;
    const PanelId panel = panels->create("Swatch Paint", nullptr);
    HostControl* area = swatch.makeControl("Preview:", panels, panel, nullptr, 75, 0, 0);
    if (area != nullptr) PreviewSwatch::draw(area, &swatch, drawNormal);
    panels->destroy(panel);
}

int paintGlow(GlobalFunc*, PanelFuncs* panels, MessageFuncs*, void* instance) {
    paintSwatch(panels, activateGlowHandler, 2, instance);
    return activateOK;
}
int paintTranslucency(GlobalFunc*, PanelFuncs* panels, MessageFuncs*, void* instance) {
    paintSwatch(panels, activateTranslucencyHandler, 3, instance);
    return activateOK;
}

int activateGlowSwatch(int version, GlobalFunc* globalFunc, void* instance, void*) {
    return activateInterface(panelRule(), version, globalFunc, instance, paintGlow);
}
int activateTranslucencySwatch(int version, GlobalFunc* globalFunc, void* instance, void*) {
    return activateInterface(panelRule(), version, globalFunc, instance, paintTranslucency);
}

const ServerRecord servers[] = {
    {shaderHandlerClass, "VelaLight_Glow", activateGlowHandler},
    {shaderInterfaceClass, "VelaLight_Glow", activateGlowSwatch},
    {shaderHandlerClass, "VelaLight_Translucency", activateTranslucencyHandler},
    {shaderInterfaceClass, "VelaLight_Translucency", activateTranslucencySwatch},
    {nullptr, nullptr, nullptr}};
}  // namespace

extern "C" VELA_EXPORT const ModuleDescriptor _mod_descrip = moduleDescriptor(servers);
