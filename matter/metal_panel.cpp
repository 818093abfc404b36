// VelaMatter_Metal's panel: the reflection tint with its colour and "E", the blurring with its
// spread, "E" and samples, the comment, and a preview of the settings as they stand, unconfirmed,
// beside the preview's own reflectivity and checkers.
#include <cstdint>

#include "library/boundary.h"
#include "library/effect_panel.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/panel_helpers.h"
#include "library/preview_swatch.h"
#include "matter/material_panel.h"
#include "matter/matter.h"
#include "matter/metal.h"

namespace {

constexpr int fieldColumn = 100;
constexpr int previewColumn = 225;

// The preview's own settings: kept while the module stays loaded, shared by every Metal panel,
// never saved.
float keptReflectivity = 100.0f;
std::uint8_t keptCheckers = 0;

const char* tintNames[] = {"None", "From surface", "Solid color:", nullptr};

void tintEvent(HostControl* choice, void* /*data*/) noexcept {
    guarded([&] {
        HostControl* after[2] = {};
        controlsAfter(choice, after, 2);
        // Live only for a solid colour, and the colour then only while no envelope drives it.
        showFieldAndButton(intValue(choice, tintNone) == tintSolid, after[0], after[1]);
    });
}

// The settings controls in the order the panel adds them, from its first.
enum MetalControl { tint, colour, colourButton, blurring, spread, spreadButton, samples, comment };
constexpr int settingControls = comment + 1;

// Into the edited instance after OK, into the preview instance before every paint.
void readBack(PanelFuncs* panels, PanelId panel, MetalShader& metal) {
    HostControl* c[settingControls] = {};
    panelControls(panels, panel, c, settingControls);
    metal.tintMode = shortValue(c[tint], metal.tintMode);
    metal.tintColour = colourValue(c[colour], metal.tintColour);
    metal.colourEnvelope.takeFromButton(c[colourButton]);
    metal.blurring = shortValue(c[blurring], metal.blurring);
    metal.spread = narrowedValue(c[spread], metal.spread);
    metal.spreadEnvelope.takeFromButton(c[spreadButton]);
    metal.samples = wholeSetting<std::uint16_t>(c[samples], metal.samples);
    metal.comment = textValue(c[comment], metal.comment);
}

int metalPanel(GlobalFunc* gf, PanelFuncs* panels, MessageFuncs*, void* instance) {
    MetalShader& metal = *static_cast<MetalShader*>(instance);
    // Declared before the panel, so that they go after it.
    PanelEnvelope spreadEnvelope(metal.spreadEnvelope,
                                 {panels, "Blur envelope", {{"Spread angle", 0, 180}, {}}});
    PanelEnvelope colourEnvelope(
        metal.colourEnvelope,
        {panels, "Color envelope", {{"Red", 0, 255}, {"Green", 0, 255}, {"Blue", 0, 255}, {}}});
    MetalShader preview(gf);
    PreviewSwatch swatch;
    initSwatch(swatch, ShaderCallbacks<MetalShader>::evaluate, previewStep<MetalShader, readBack>,
               &preview);

    EffectPanel panel(panels, metalDescription);
    if (!panel) return activateOK;

    HostControl* tintChoice =
        panel.add(choiceControlKind, choiceDesc(tintNames, 0), "Reflection Tint");
    setIntValue(tintChoice, metal.tintMode);
    alignControl(tintChoice, fieldColumn, 0);
    setEvent(tintChoice, tintEvent);

    HostControl* colourField = panel.add(miniRGBControlKind, plainDesc(descRGB), "");
    setColourValue(colourField, metal.tintColour);
    moveControlTo(colourField, 90, 0);
    colourEnvelope.ghosts(colourField);
    HostControl* colourSwitch = panel.addEnvelopeButton(
        colourEnvelope, "E", rightEdgeOf(colourField) - 30, rowOf(colourField));

    HostControl* blurringBox =
        panel.add(boolControlKind, plainDesc(descBool), "Reflection Blurring");
    setIntValue(blurringBox, metal.blurring);
    moveControlTo(blurringBox, fieldColumn, 0);
    setEvent(blurringBox, blurringEvent);

    HostControl* spreadField = panel.add(floatControlKind, plainDesc(descFloat), "Spread:");
    setFloatValue(spreadField, metal.spread);
    spreadEnvelope.ghosts(spreadField);
    alignControl(spreadField, fieldColumn, 0);
    HostControl* spreadSwitch = panel.addEnvelopeButton(
        spreadEnvelope, "E", rightEdgeOf(spreadField) + 1, rowOf(spreadField));

    HostControl* samplesSlider =
        panel.add(miniSliderControlKind, rangeDesc(25, 1, 999), "Samples:");
    setIntValue(samplesSlider, metal.samples);
    alignControl(samplesSlider, fieldColumn, 0);

    HostControl* commentField = panel.add(editControlKind, textDesc(45), "User Comment");
    setTextValue(commentField, metal.comment);
    alignControl(commentField, fieldColumn, 0);

    HostControl* area = panel.addSwatch(swatch, "Preview:");
    HostControl* reflectivity =
        panel.add(percentControlKind, rangeDesc(75, 0, 100), "Reflectivity:");
    setFloatValue(reflectivity, keptReflectivity);
    alignControl(reflectivity, previewColumn, rowOf(area));
    HostControl* checkers = addCheckers(panel, keptCheckers, previewColumn);
    swatch.mirror = reflectivity;
    swatch.checkers = checkers;

    panel.addHelpAndAbout("ref_metal.html");

    // The envelopes first, then the switches: a field its switch leaves ghosted must not be
    // redrawn normally by its envelope.
    colourEnvelope.ghostControls();
    spreadEnvelope.ghostControls();
    if (metal.tintMode != tintSolid) showFieldAndButton(false, colourField, colourSwitch);
    if (metal.blurring == 0) showBlurring(false, spreadField, spreadSwitch, samplesSlider);

    if (!panel.open()) return activateOK;
    readBack(panels, panel.id(), metal);
    keptReflectivity = narrowedValue(reflectivity, keptReflectivity);
    keptCheckers = static_cast<std::uint8_t>(intValue(checkers, keptCheckers));
    return activateOK;
}

}  // namespace

// ---- Activation: the only names that leave this file ------------------------------------------

int activateMetalPanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, metalPanel);
}
