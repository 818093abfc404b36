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
#include "matter/material.h"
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

// The colour and its "E" as a tint mode shows them: live only for a solid colour, and the colour
// then only while no envelope drives it.
void showTint(std::intptr_t mode, HostControl* colour, HostControl* colourButton) {
    if (mode != tintSolid) {
        drawIn(colour, drawGhosted);
        drawIn(colourButton, drawGhosted);
        return;
    }
    drawIn(colourButton, drawNormal);
    showUnlessEnveloped(colour, colourButton);
}

void tintEvent(HostControl* choice, void* /*data*/) noexcept {
    guarded([&] {
        HostControl* after[2] = {};
        controlsAfter(choice, after, 2);
        showTint(intValue(choice, tintNone), after[0], after[1]);
    });
}

// The settings controls in the order the panel adds them, from its first.
enum MetalControl { tint, colour, colourButton, blurring, spread, spreadButton, samples, comment };
constexpr int settingControls = comment + 1;

// Into the edited instance after OK, into the preview instance before every paint.
void readBack(PanelFuncs* panels, PanelId panel, MetalShader& metal) {
    HostControl* c[settingControls] = {};
    c[tint] = panels->nextControl(panel, nullptr);
    controlsAfter(c[tint], c + 1, settingControls - 1);
    metal.tintMode = static_cast<std::int16_t>(intValue(c[tint], metal.tintMode));
    int rgb[3] = {truncatedChannel(metal.tintColour.r), truncatedChannel(metal.tintColour.g),
                  truncatedChannel(metal.tintColour.b)};
    intTripleValue(c[colour], rgb);
    metal.tintColour = {static_cast<float>(rgb[0]), static_cast<float>(rgb[1]),
                        static_cast<float>(rgb[2]), byteScale};
    metal.colourEnvelope.takeFromButton(c[colourButton]);
    metal.blurring = static_cast<std::int16_t>(intValue(c[blurring], metal.blurring));
    metal.spread = narrowedValue(c[spread], metal.spread);
    metal.spreadEnvelope.takeFromButton(c[spreadButton]);
    metal.samples = static_cast<std::uint16_t>(intValue(c[samples], metal.samples));
    metal.comment = textValue(c[comment], metal.comment);
}

void previewStep(PreviewSwatch* /*swatch*/, void* preview, double time, HostControl* area) {
    PanelFuncs* panels = controlPanelFuncs(area);
    if (panels == nullptr || preview == nullptr) return;
    auto& metal = *static_cast<MetalShader*>(preview);
    readBack(panels, controlPanel(area), metal);
    metal.newTime(time);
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
    swatch.init(ShaderCallbacks<MetalShader>::evaluate, previewDefaultShading);
    swatch.preview = previewStep;
    swatch.preDraw = drawDividerAbove;
    swatch.argument = &preview;

    EffectPanel panel(panels, metalDescription);
    if (!panel) return activateOK;

    HostControl* tintChoice =
        panel.add(choiceControlKind, choiceDesc(tintNames, 0), "Reflection Tint");
    setIntValue(tintChoice, metal.tintMode);
    alignControl(tintChoice, fieldColumn, 0);
    setEvent(tintChoice, tintEvent);

    HostControl* colourField = panel.add(miniRGBControlKind, plainDesc(descRGB), "");
    const int rgb[3] = {truncatedChannel(metal.tintColour.r), truncatedChannel(metal.tintColour.g),
                        truncatedChannel(metal.tintColour.b)};
    setIntTripleValue(colourField, rgb);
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
    HostControl* checkers = panel.add(boolControlKind, plainDesc(descBool), "Checkers");
    setIntValue(checkers, keptCheckers);
    moveControlTo(checkers, previewColumn, 0);
    moveControlBy(checkers, 0, -8);
    swatch.mirror = reflectivity;
    swatch.checkers = checkers;

    panel.addHelpAndAbout("ref_metal.html");

    // The envelopes first, then the switches: a field its switch leaves ghosted must not be
    // redrawn normally by its envelope.
    colourEnvelope.ghostControls();
    spreadEnvelope.ghostControls();
    if (metal.tintMode != tintSolid) showTint(metal.tintMode, colourField, colourSwitch);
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
