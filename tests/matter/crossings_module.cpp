// VelaMatter's three shaders, the crossing list of this module and a swatch paint as Globals.
#include "tests/matter/crossings_module.h"

#include <cstring>

#include "library/module_frame.h"
#include "library/panel_services.h"
#include "library/platform/export.h"
#include "library/preview_swatch.h"
#include "matter/matter.h"
#include "water/crossing_list.h"

namespace {
const MatterCrossings crossings{CrossingList::find, CrossingList::count};

struct Evaluation {
    void (*evaluate)(void*, ShadingSample*);
    void* instance;
    ShadingSample* sample;
};

// The swatch's step before it paints, already within the paint.
void evaluateBeforePainting(HostControl* /*area*/, void* argument, int /*mode*/) {
    const auto* e = static_cast<const Evaluation*>(argument);
    e->evaluate(e->instance, e->sample);
}

// An area on no panel: every value it answers is 0, so the swatch finds no panel services and
// paints no pixel after its first step.
void answerZero(HostControl* /*control*/, int /*tag*/, ControlValue* value) {
    std::memset(value, 0, sizeof *value);
}
void ignoreDraw(HostControl* /*control*/, int /*mode*/) {}
void ignoreSet(HostControl* /*control*/, int /*tag*/, ControlValue* /*value*/) {}
HostControl areaOnNoPanel{ignoreDraw, answerZero, ignoreSet};

void evaluateWhilePainting(void (*evaluate)(void*, ShadingSample*), void* instance,
                           ShadingSample* sample) {
    Evaluation e{evaluate, instance, sample};
    PreviewSwatch swatch;
    swatch.init(nullptr, nullptr);
    swatch.preDraw = evaluateBeforePainting;
    swatch.argument = &e;
    PreviewSwatch::draw(&areaOnNoPanel, &swatch, drawNormal);
}
const MatterPreview preview{evaluateWhilePainting};

int activateCrossings(int version, GlobalFunc* /*globalFunc*/, void* local, void* /*serverData*/) {
    return activateGlobal(version, local, matterCrossingsGlobal, &crossings);
}

int activatePreview(int version, GlobalFunc* /*globalFunc*/, void* local, void* /*serverData*/) {
    return activateGlobal(version, local, matterPreviewGlobal, &preview);
}

const ServerRecord servers[] = {{shaderHandlerClass, "VelaMatter_Metal", activateMetalHandler},
                                {shaderHandlerClass, "VelaMatter_Glass", activateGlassHandler},
                                {shaderHandlerClass, "VelaMatter_Edge", activateEdgeHandler},
                                {globalClass, matterCrossingsGlobal, activateCrossings},
                                {globalClass, matterPreviewGlobal, activatePreview},
                                {nullptr, nullptr, nullptr}};
}  // namespace

extern "C" VELA_EXPORT const ModuleDescriptor _mod_descrip = moduleDescriptor(servers);
