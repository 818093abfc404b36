// VelaWorkbench_WrapAround's panel: the panorama has nothing to set but its comment.
#include "library/effect_panel.h"
#include "library/module_frame.h"
#include "workbench/workbench.h"
#include "workbench/wrap_around.h"

namespace {

int wrapAroundPanel(GlobalFunc*, PanelFuncs* panels, MessageFuncs*, void* instance) {
    String& wrapAround = wrapAroundComment(instance);
    EffectPanel panel(panels, wrapAroundDescription);
    if (!panel) return activateOK;
    HostControl* comment = panel.addComment(wrapAround, 0);
    panel.addHelpAndAbout("ref_wrap.html");

    if (panel.open()) wrapAround = textValue(comment, wrapAround);
    return activateOK;
}

}  // namespace

// ---- Activation: the only names that leave this file ------------------------------------------

int activateWrapAroundPanel(int version, GlobalFunc* globalFunc, void* instance,
                            void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, wrapAroundPanel);
}
