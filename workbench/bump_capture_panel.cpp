// VelaWorkbench_BumpCapture's panel: which channels receive the grey, and the comment.
#include "library/effect_panel.h"
#include "library/module_frame.h"
#include "workbench/bump_capture.h"
#include "workbench/workbench.h"

namespace {

// Adds a boolean box under the label and starts it at the stored setting, non-zero or 0 as held.
HostControl* addBox(EffectPanel& panel, const char* label, std::int16_t value) {
    HostControl* box = panel.add(boolControlKind, plainDesc(descBool), label);
    setIntValue(box, value);
    return box;
}

// Fills the controls from the instance's settings and writes them back only once the panel has
// opened; every path returns activateOK.
int bumpCapturePanel(GlobalFunc*, PanelFuncs* panels, MessageFuncs*, void* instance) {
    BumpCaptureSettings& bumpCapture = bumpCaptureSettings(instance);
    EffectPanel panel(panels, bumpCaptureDescription);
    // A panel that could not be made leaves the settings as they were.
    if (!panel) return activateOK;
    HostControl* modifyRGB = addBox(panel, "Modify RGB channels", bumpCapture.modifyRGB);
    HostControl* modifyAlpha = addBox(panel, "Modify Alpha channel", bumpCapture.modifyAlpha);
    HostControl* comment = panel.addComment(bumpCapture.comment, 0);
    panel.addHelpAndAbout("ref_bumpcapture.html");

    // When open fails, nothing is read back from the controls.
    if (!panel.open()) return activateOK;
    // Each control is read together with the current setting it came from.
    bumpCapture.modifyRGB = wholeSetting<std::int16_t>(modifyRGB, bumpCapture.modifyRGB);
    bumpCapture.modifyAlpha =
        wholeSetting<std::int16_t>(modifyAlpha, bumpCapture.modifyAlpha);
    bumpCapture.comment = textValue(comment, bumpCapture.comment);
    return activateOK;
}

}  // namespace

// ---- Activation: the only names that leave this file ------------------------------------------

int activateBumpCapturePanel(int version, GlobalFunc* globalFunc, void* instance,
                             void* /*serverData*/) {
    // Passes bumpCapturePanel on with the version and globals the host gave.
    return activateInterface(panelRule(), version, globalFunc, instance, bumpCapturePanel);
}
