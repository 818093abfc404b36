// VelaMatter_Glass's panel: six sections under their headings (the transparency tint, the two
// blurrings, the edge transparency, the edge shadow and the translucency), each section's values
// ghosted while its switch or mode leaves them without effect; the comment; and a preview of the
// settings as they stand, unconfirmed, beside the preview's own transparency, refractive index
// and checkers.
#include <cstdint>

#include "library/boundary.h"
#include "library/effect_panel.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/panel_helpers.h"
#include "library/preview_swatch.h"
#include "matter/glass.h"
#include "matter/material_panel.h"
#include "matter/matter.h"

namespace {

constexpr int leftColumn = 100;
constexpr int rightColumn = 300;
// The rows under a heading or a switch sit this much closer than the host stacks them.
constexpr int raise = -8;
// The width of every percentage field, "Middle:" and "Edge:" as "Transparency:".
constexpr int percentWidth = 75;

// The preview's own settings: kept while the module stays loaded, shared by every Glass panel,
// never saved.
float keptTransparency = 50.0f;  // percent
float keptRefractiveIndex = 1.7f;
std::uint8_t keptCheckers = 0;

const char* sourceNames[] = {"From Surface", "Solid Color:", nullptr};
const char* edgeTransparencyNames[] = {"None", "Fresnel", "Custom", nullptr};
const char* edgeShadowNames[] = {"None", "Custom", nullptr};
const char* translucencyNames[] = {"None", "Fixed", "Scale Transparency", nullptr};

// The controls in the order the panel adds them, from its first, up to "Checkers".
enum GlassControl {
    tintHeading,
    tintActive,
    tintSourceChoice,
    tintColourField,
    tintButton,
    transparencyBlurHeading,
    transparencyBlurActive,
    transparencySpread,
    transparencySpreadButton,
    transparencySamples,
    reflectionBlurHeading,
    reflectionBlurActive,
    reflectionSpread,
    reflectionSpreadButton,
    reflectionSamples,
    edgeTransparencyHeading,
    edgeTransparencyChoice,
    edgeTransparencyButton,
    edgeTransparencyMiddle,
    edgeTransparencyEdge,
    edgeTransparencyShift,
    edgeShadowHeading,
    edgeShadowChoice,
    edgeShadowButton,
    edgeShadowMiddle,
    edgeShadowEdge,
    edgeShadowShift,
    translucencyHeading,
    translucencyChoice,
    fixedField,
    fixedButton,
    scaleField,
    scaleButton,
    commentField,
    previewArea,
    transparencyField,
    refractiveIndexField,
    checkersBox,
    glassControls
};

// ---- The sections as their switches and modes show them ----------------------------------------

// The colour and its "E" for a source: a solid colour shows the button, and the colour while no
// envelope drives it; the surface's colour ghosts the field and leaves the button as it was drawn.
void showTintSource(std::intptr_t source, HostControl* colour, HostControl* button) {
    if (source == tintFromSurface) {
        drawIn(colour, drawGhosted);
        return;
    }
    showFieldAndButton(true, colour, button);
}

void tintSourceEvent(HostControl* choice, void* /*data*/) noexcept {
    guarded([&] {
        HostControl* after[2] = {};
        controlsAfter(choice, after, 2);
        showTintSource(intValue(choice, tintFromSurface), after[0], after[1]);
    });
}

// Inactive, the source is not shown at all and the colour and its "E" are ghosted.
void showTint(bool active, HostControl* source, HostControl* colour, HostControl* button) {
    if (!active) {
        drawIn(source, drawErase);
        showFieldAndButton(false, colour, button);
        return;
    }
    drawIn(source, drawNormal);
    showTintSource(intValue(source, tintFromSurface), colour, button);
}

void tintActiveEvent(HostControl* box, void* /*data*/) noexcept {
    guarded([&] {
        HostControl* after[3] = {};
        controlsAfter(box, after, 3);
        showTint(intValue(box, 0) != 0, after[0], after[1], after[2]);
    });
}

void edgeTransparencyEvent(HostControl* choice, void* /*data*/) noexcept {
    guarded([&] {
        HostControl* after[4] = {};
        controlsAfter(choice, after, 4);
        showButtonAndFields(intValue(choice, edgeNone) == edgeCustom, after, 3);
    });
}

void edgeShadowEvent(HostControl* choice, void* /*data*/) noexcept {
    guarded([&] {
        HostControl* after[4] = {};
        controlsAfter(choice, after, 4);
        showButtonAndFields(intValue(choice, 0) != 0, after, 3);
    });
}

// "Fixed:" and its "E", then "Scale:" and its "E": a mode shows its own pair and ghosts the
// other; "None" ghosts both; a mode beyond them leaves both as they are.
void showTranslucency(std::intptr_t mode, HostControl* const* pairs) {
    if (mode != noTranslucency && mode != fixedTranslucency && mode != scaledTranslucency) return;
    showFieldAndButton(mode == fixedTranslucency, pairs[0], pairs[1]);
    showFieldAndButton(mode == scaledTranslucency, pairs[2], pairs[3]);
}

void translucencyEvent(HostControl* choice, void* /*data*/) noexcept {
    guarded([&] {
        HostControl* after[4] = {};
        controlsAfter(choice, after, 4);
        showTranslucency(intValue(choice, noTranslucency), after);
    });
}

// ---- Reading the controls back -----------------------------------------------------------------

void readCurve(HostControl* const* c, int middle, EdgeCurve& curve) {
    curve.middle = toFloatRange(floatValue(c[middle], curve.middle * 100.0) * 0.01);
    curve.edge = toFloatRange(floatValue(c[middle + 1], curve.edge * 100.0) * 0.01);
    curve.shift = narrowedValue(c[middle + 2], curve.shift);
}

std::uint16_t countValue(HostControl* control, std::uint16_t otherwise) {
    return wholeSetting<std::uint16_t>(control, otherwise);
}

// Into the edited instance after OK, into the preview instance before every paint; the headings
// hold nothing to read.
void readBack(PanelFuncs* panels, PanelId panel, GlassShader& glass) {
    HostControl* c[glassControls] = {};
    panelControls(panels, panel, c, glassControls);
    glass.tintActive = shortValue(c[tintActive], glass.tintActive);
    glass.tintSource = shortValue(c[tintSourceChoice], glass.tintSource);
    glass.tintColour = colourValue(c[tintColourField], glass.tintColour);
    glass.tintEnvelope.takeFromButton(c[tintButton]);
    glass.transparencyBlurActive =
        shortValue(c[transparencyBlurActive], glass.transparencyBlurActive);
    glass.transparencySpread = narrowedValue(c[transparencySpread], glass.transparencySpread);
    glass.transparencySpreadEnvelope.takeFromButton(c[transparencySpreadButton]);
    glass.transparencySamples = countValue(c[transparencySamples], glass.transparencySamples);
    glass.reflectionBlurActive = shortValue(c[reflectionBlurActive], glass.reflectionBlurActive);
    glass.reflectionSpread = narrowedValue(c[reflectionSpread], glass.reflectionSpread);
    glass.reflectionSpreadEnvelope.takeFromButton(c[reflectionSpreadButton]);
    glass.reflectionSamples = countValue(c[reflectionSamples], glass.reflectionSamples);
    glass.edgeTransparencyMode = shortValue(c[edgeTransparencyChoice], glass.edgeTransparencyMode);
    glass.edgeTransparencyEnvelope.takeFromButton(c[edgeTransparencyButton]);
    readCurve(c, edgeTransparencyMiddle, glass.edgeTransparency);
    glass.edgeShadowMode = shortValue(c[edgeShadowChoice], glass.edgeShadowMode);
    glass.edgeShadowEnvelope.takeFromButton(c[edgeShadowButton]);
    readCurve(c, edgeShadowMiddle, glass.edgeShadow);
    glass.translucencyMode = shortValue(c[translucencyChoice], glass.translucencyMode);
    glass.translucencyFixed = narrowedValue(c[fixedField], glass.translucencyFixed);
    glass.fixedEnvelope.takeFromButton(c[fixedButton]);
    glass.translucencyScale = narrowedValue(c[scaleField], glass.translucencyScale);
    glass.scaleEnvelope.takeFromButton(c[scaleButton]);
    glass.comment = textValue(c[commentField], glass.comment);
}

// ---- Building the panel ------------------------------------------------------------------------

HostControl* addSwitch(EffectPanel& panel, const char* label, std::int16_t value,
                       ControlEventFunc* event) {
    HostControl* box = panel.add(boolControlKind, plainDesc(descBool), label);
    setIntValue(box, value);
    moveControlTo(box, leftColumn, 0);
    moveControlBy(box, 0, raise);
    setEvent(box, event);
    return box;
}

HostControl* addChoice(EffectPanel& panel, const char** names, std::int16_t value,
                       ControlEventFunc* event) {
    HostControl* choice = panel.add(choiceControlKind, choiceDesc(names, 0), "");
    setIntValue(choice, value);
    alignControl(choice, leftColumn, 0);
    moveControlBy(choice, 0, raise);
    setEvent(choice, event);
    return choice;
}

HostControl* addFloat(EffectPanel& panel, const char* label, double value, int column, int row) {
    HostControl* field = panel.add(floatControlKind, plainDesc(descFloat), label);
    setFloatValue(field, value);
    alignControl(field, column, row);
    if (row == 0) moveControlBy(field, 0, raise);
    return field;
}

HostControl* addSamples(EffectPanel& panel, std::uint16_t samples, int row) {
    HostControl* slider = panel.add(miniSliderControlKind, rangeDesc(25, 1, 999), "Samples:");
    setIntValue(slider, samples);
    alignControl(slider, rightColumn, row);
    return slider;
}

HostControl* addPercent(EffectPanel& panel, const char* label, double percent, int column,
                        int row) {
    HostControl* field = panel.add(percentControlKind, rangeDesc(percentWidth, 0, 100), label);
    setFloatValue(field, percent);
    alignControl(field, column, row);
    if (row == 0) moveControlBy(field, 0, raise);
    return field;
}

// A blurring section: its heading, "Active", "Spread:" with its "E", and "Samples:".
void addBlurring(EffectPanel& panel, const char* heading, std::int16_t active, float spread,
                 std::uint16_t samples, PanelEnvelope& envelope) {
    addHeading(panel, heading, 22, true);
    addSwitch(panel, "Active", active, blurringEvent);
    HostControl* field = addFloat(panel, "Spread:", spread, leftColumn, 0);
    envelope.ghosts(field);
    panel.addEnvelopeButton(envelope, "E", rightEdgeOf(field), rowOf(field));
    addSamples(panel, samples, rowOf(field));
}

// An edge curve's section: its heading, its mode, "Envelope", "Middle:", "Edge:" and "Shift:".
void addCurve(EffectPanel& panel, const char* heading, const char** names, std::int16_t mode,
              ControlEventFunc* event, const EdgeCurve& curve, PanelEnvelope& envelope) {
    addHeading(panel, heading, 18, true);
    HostControl* choice = addChoice(panel, names, mode, event);
    panel.addEnvelopeButton(envelope, "Envelope", rightColumn, rowOf(choice));
    HostControl* middle = addPercent(panel, "Middle:", curve.middle * 100.0, leftColumn, 0);
    HostControl* edge = addPercent(panel, "Edge:", curve.edge * 100.0, rightColumn, rowOf(middle));
    HostControl* shift = addFloat(panel, "Shift:", curve.shift, leftColumn, 0);
    for (HostControl* field : {middle, edge, shift}) envelope.ghosts(field);
}

struct GlassEnvelopes {
    explicit GlassEnvelopes(GlassShader& glass, PanelFuncs* panels)
        : tint(glass.tintEnvelope,
               {panels, "Tint color", {{"Red", 0, 255}, {"Green", 0, 255}, {"Blue", 0, 255}, {}}}),
          transparencySpread(glass.transparencySpreadEnvelope,
                             {panels, "Transparency blur", {{"Spread", 0, 180}, {}}}),
          reflectionSpread(glass.reflectionSpreadEnvelope,
                           {panels, "Reflection blur", {{"Spread", 0, 180}, {}}}),
          edgeTransparency(glass.edgeTransparencyEnvelope,
                           {panels,
                            "Edge Transparency",
                            {{"Middle", 0, 1}, {"Edge", 0, 1}, {"Shift", 0, 1}, {}}}),
          edgeShadow(
              glass.edgeShadowEnvelope,
              {panels, "Edge Shadow", {{"Middle", 0, 1}, {"Edge", 0, 1}, {"Shift", 0, 1}, {}}}),
          fixed(glass.fixedEnvelope, {panels, "Translucency", {{"Fixed", 0, 1}, {}}}),
          scale(glass.scaleEnvelope, {panels, "Translucency", {{"Scale Transparency", 0, 1}, {}}}) {
    }

    void ghostControls() const {
        for (const PanelEnvelope* envelope : {&tint, &transparencySpread, &reflectionSpread,
                                              &edgeTransparency, &edgeShadow, &fixed, &scale}) {
            envelope->ghostControls();
        }
    }

    PanelEnvelope tint, transparencySpread, reflectionSpread, edgeTransparency, edgeShadow, fixed,
        scale;
};

// The sections as the instance's switches and modes show them, once every control is there and
// its envelope has ghosted it.
void showSections(const GlassShader& glass, HostControl* const* c) {
    if (glass.tintActive == 0) {
        showTint(false, c[tintSourceChoice], c[tintColourField], c[tintButton]);
    } else if (glass.tintSource == tintFromSurface) {
        showFieldAndButton(false, c[tintColourField], c[tintButton]);
    }
    if (glass.transparencyBlurActive == 0) {
        showBlurring(false, c[transparencySpread], c[transparencySpreadButton],
                     c[transparencySamples]);
    }
    if (glass.reflectionBlurActive == 0) {
        showBlurring(false, c[reflectionSpread], c[reflectionSpreadButton], c[reflectionSamples]);
    }
    if (glass.edgeTransparencyMode != edgeCustom)
        showButtonAndFields(false, c + edgeTransparencyButton, 3);
    if (glass.edgeShadowMode == 0) showButtonAndFields(false, c + edgeShadowButton, 3);
    if (glass.translucencyMode != fixedTranslucency) {
        showFieldAndButton(false, c[fixedField], c[fixedButton]);
    }
    if (glass.translucencyMode != scaledTranslucency) {
        showFieldAndButton(false, c[scaleField], c[scaleButton]);
    }
}

int glassPanel(GlobalFunc* gf, PanelFuncs* panels, MessageFuncs*, void* instance) {
    GlassShader& glass = *static_cast<GlassShader*>(instance);
    // Declared before the panel, so that they go after it.
    GlassEnvelopes envelopes(glass, panels);
    GlassShader preview(gf);
    PreviewSwatch swatch;
    initSwatch(swatch, ShaderCallbacks<GlassShader>::evaluate, previewStep<GlassShader, readBack>,
               &preview);

    EffectPanel panel(panels, glassDescription);
    if (!panel) return activateOK;

    addHeading(panel, "Transparency Tint", 17, false);
    HostControl* active = addSwitch(panel, "Active", glass.tintActive, tintActiveEvent);
    HostControl* source = panel.add(choiceControlKind, choiceDesc(sourceNames, 0), "");
    setIntValue(source, glass.tintSource);
    alignControl(source, rightColumn, rowOf(active));
    setEvent(source, tintSourceEvent);
    HostControl* colour = panel.add(miniRGBControlKind, plainDesc(descRGB), "");
    setColourValue(colour, glass.tintColour);
    moveControlTo(colour, 90, 0);
    moveControlBy(colour, 0, raise);
    envelopes.tint.ghosts(colour);
    panel.addEnvelopeButton(envelopes.tint, "E", rightEdgeOf(colour) - 30, rowOf(colour));

    addBlurring(panel, "Transparency Blurring", glass.transparencyBlurActive,
                glass.transparencySpread, glass.transparencySamples, envelopes.transparencySpread);
    addBlurring(panel, "Reflectivity Blurring", glass.reflectionBlurActive, glass.reflectionSpread,
                glass.reflectionSamples, envelopes.reflectionSpread);
    addCurve(panel, "Edge Transparency", edgeTransparencyNames, glass.edgeTransparencyMode,
             edgeTransparencyEvent, glass.edgeTransparency, envelopes.edgeTransparency);
    addCurve(panel, "Edge Shadow", edgeShadowNames, glass.edgeShadowMode, edgeShadowEvent,
             glass.edgeShadow, envelopes.edgeShadow);

    addHeading(panel, "Translucency", 14, true);
    addChoice(panel, translucencyNames, glass.translucencyMode, translucencyEvent);
    HostControl* fixed = addFloat(panel, "Fixed:", glass.translucencyFixed, leftColumn, 0);
    envelopes.fixed.ghosts(fixed);
    panel.addEnvelopeButton(envelopes.fixed, "E", rightEdgeOf(fixed), rowOf(fixed));
    HostControl* scale =
        addFloat(panel, "Scale:", glass.translucencyScale, rightColumn, rowOf(fixed));
    envelopes.scale.ghosts(scale);
    panel.addEnvelopeButton(envelopes.scale, "E", rightEdgeOf(scale), rowOf(fixed));

    HostControl* comment = panel.addComment(glass.comment, leftColumn);
    setControlDraw(comment, drawDividerAbove, nullptr);
    HostControl* area = panel.addSwatch(swatch, "Preview:");
    HostControl* transparency =
        addPercent(panel, "Transparency:", keptTransparency, rightColumn, rowOf(area));
    HostControl* refractiveIndex =
        addFloat(panel, "Refractive Index:", keptRefractiveIndex, rightColumn, 0);
    HostControl* checkers = addCheckers(panel, keptCheckers, rightColumn);
    swatch.transparency = transparency;
    swatch.refractiveIndex = refractiveIndex;
    swatch.checkers = checkers;

    panel.addHelpAndAbout("ref_glass.html");

    // The envelopes first, then the switches and modes: a field they leave ghosted must not be
    // redrawn normally by its envelope.
    envelopes.ghostControls();
    HostControl* c[glassControls] = {};
    panelControls(panels, panel.id(), c, glassControls);
    showSections(glass, c);

    if (!panel.open()) return activateOK;
    readBack(panels, panel.id(), glass);
    keptTransparency = narrowedValue(transparency, keptTransparency);
    keptRefractiveIndex = narrowedValue(refractiveIndex, keptRefractiveIndex);
    keptCheckers = static_cast<std::uint8_t>(intValue(checkers, keptCheckers));
    return activateOK;
}

}  // namespace

// ---- Activation: the only names that leave this file ------------------------------------------

int activateGlassPanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule().lookingUpThroughModule(), version, globalFunc, instance,
                             glassPanel);
}
