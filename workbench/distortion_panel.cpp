// VelaWorkbench_Distortion's panel: the amount with an "E" on a working copy of its envelope, the
// lens type and the comment.
#include "library/effect_panel.h"
#include "library/module_frame.h"
#include "library/panel_helpers.h"
#include "workbench/distortion.h"
#include "workbench/workbench.h"

namespace {

// Names in LensType's order, barrel at 0 and pinCushion at 1, so the stored type passes straight
// through setIntValue and wholeSetting.
const char* typeNames[] = {"Barrel", "Pin-Cushion", nullptr};

int distortionPanel(GlobalFunc*, PanelFuncs* panels, MessageFuncs*, void* instance) {
    DistortionSettings& distortion = distortionSettings(instance);
    EffectPanel panel(panels, distortionDescription);
    // If the panel cannot be made, the host still gets activateOK and the settings are left
    // untouched.
    if (!panel) return activateOK;
    // One channel, "Amount", spanning 0 to 100; the null-named entry closes the channel list.
    PanelEnvelope envelope(
        distortion.amountEnvelope,
        {panels, "Distortion Amount Envelope", {{"Amount", 0.0f, 100.0f}, {nullptr, 0, 0}}});

    HostControl* amount = panel.add(floatControlKind, plainDesc(descFloat), "Amount:");
    setFloatValue(amount, distortion.amount);
    alignControl(amount, 100, 0);
    envelope.ghosts(amount);
    envelope.ghostControls();
    // Placed at 165 on the amount's own row, so the "E" sits beside the field aligned at 100.
    HostControl* button = panel.addEnvelopeButton(envelope, "E", 165, rowOf(amount));
    HostControl* type = panel.add(choiceControlKind, choiceDesc(typeNames, 1), "Type:");
    setIntValue(type, distortion.type);
    alignControl(type, 100, 0);
    HostControl* comment = panel.addComment(distortion.comment, 0);
    panel.addHelpAndAbout("ref_distort.html");

    // A failed or cancelled open returns before any write-back, so every edit, the envelope's
    // included, is dropped.
    if (!panel.open()) return activateOK;
    distortion.amount = floatSetting(amount, distortion.amount);
    // The envelope is taken back only here, after open succeeded, like the other settings.
    distortion.amountEnvelope.takeFromButton(button);
    distortion.type = wholeSetting<short>(type, distortion.type);
    distortion.comment = textValue(comment, distortion.comment);
    return activateOK;
}

}  // namespace

// ---- Activation: the only names that leave this file ------------------------------------------

int activateDistortionPanel(int version, GlobalFunc* globalFunc, void* instance,
                            void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, distortionPanel);
}
