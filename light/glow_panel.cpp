// VelaLight_Glow's panel: the brightness and the glow colour, each with its "E" button, the mix,
// the texture's own "Image Map" panel behind a button, the comment, and a preview sphere glowing
// with the fields as they stand. The preview's sample size and checkers are the preview's alone:
// set afresh at each opening and never saved.
#include <memory>

#include "library/boundary.h"
#include "library/effect_panel.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/panel_helpers.h"
#include "library/preview_swatch.h"
#include "light/glow.h"
#include "light/light.h"

namespace {

const char* mixNames[] = {"Mix with underlying", "Paint over", nullptr};

constexpr int brightnessButtonX = 140;
// The colour's "E" sits this far inside the colour control's right end.
constexpr int colourButtonInset = 30;
constexpr int previewColumn = 225;
constexpr int raise = -8;

// The controls readPanel walks, in creation order from the panel's first.
enum ReadOrder {
    brightnessField,
    brightnessButton,
    colourField,
    colourButton,
    mixChoice,
    textureButton,
    commentField,
    readCount
};

int glowPanel(GlobalFunc* globalFunc, PanelFuncs* panels, MessageFuncs*, void* instance) {
    GlowShader& glow = ShaderCallbacks<GlowShader>::of(instance);
    EffectPanel panel(panels, glowDescription);
    if (!panel) return activateOK;
    PanelEnvelope brightness(glow.brightnessEnvelope,
                             {panels, "Brightness envelope", {{"Brightness", 0.0f, 1.0f}}});
    PanelEnvelope colour(
        glow.colourEnvelope,
        {panels,
         "Color envelope",
         {{"Red", 0.0f, 255.0f}, {"Green", 0.0f, 255.0f}, {"Blue", 0.0f, 255.0f}}});
    const auto preview = std::make_unique<GlowShader>(globalFunc);
    PreviewSwatch swatch{};
    swatch.init(ShaderCallbacks<GlowShader>::evaluate, nullptr);
    swatch.preview = GlowShader::previewTime;
    swatch.preDraw = drawDividerAbove;
    swatch.argument = preview.get();

    HostControl* brightnessControl =
        panel.add(floatControlKind, plainDesc(descFloat), "Brightness:");
    setFloatValue(brightnessControl, glow.brightness);
    brightness.ghosts(brightnessControl);
    panel.addEnvelopeButton(brightness, "E", brightnessButtonX, rowOf(brightnessControl));

    HostControl* colourControl = panel.add(miniRGBControlKind, plainDesc(descRGB), "Glow color:");
    const int rgb[3] = {glow.glowColour[0], glow.glowColour[1], glow.glowColour[2]};
    setIntTripleValue(colourControl, rgb);
    colour.ghosts(colourControl);
    // From the control's x as well as its width: by the width alone the button would cover the
    // blue field wherever the control does not stand at x 0.
    panel.addEnvelopeButton(colour, "E",
                            static_cast<int>(controlInt(colourControl, controlX) +
                                             controlInt(colourControl, controlWidth)) -
                                colourButtonInset,
                            rowOf(colourControl));

    HostControl* mix = panel.add(choiceControlKind, choiceDesc(mixNames, 1), "Mix:");
    setIntValue(mix, glow.mix);
    panel.addMade([&](HostControl* previous) {
        return glow.texture.makeButton("Glow texture...", panels, panel.id(), previous);
    });
    HostControl* comment = panel.add(editControlKind, textDesc(45), "User comment:");
    setTextValue(comment, glow.comment);

    HostControl* area = panel.addSwatch(swatch, "Preview:");
    swatch.sampleSize = panel.add(floatControlKind, plainDesc(descFloat), "Sample size:");
    setFloatValue(swatch.sampleSize, 1.0);
    alignControl(swatch.sampleSize, previewColumn, rowOf(area));
    swatch.checkers = panel.add(boolControlKind, plainDesc(descBool), "Checkers");
    moveControlTo(swatch.checkers, previewColumn, rowOf(swatch.checkers));
    moveControlBy(swatch.checkers, 0, raise);
    panel.addHelpAndAbout("ref_glow.html");

    brightness.ghostControls();
    colour.ghostControls();

    if (panel.open()) glow.readPanel(panels, panel.id());
    return activateOK;
}

}  // namespace

void GlowShader::readPanel(PanelFuncs* panels, PanelId panel) {
    if (panels == nullptr) return;
    HostControl* controls[readCount] = {panels->nextControl(panel, nullptr)};
    controlsAfter(controls[0], controls + 1, readCount - 1);

    brightness = floatSetting(controls[brightnessField], brightness);
    brightnessEnvelope.takeFromButton(controls[brightnessButton]);
    int rgb[3] = {glowColour[0], glowColour[1], glowColour[2]};
    intTripleValue(controls[colourField], rgb);
    for (int i = 0; i < 3; ++i) glowColour[i] = static_cast<std::uint8_t>(rgb[i]);
    colourEnvelope.takeFromButton(controls[colourButton]);
    mix = intValue(controls[mixChoice], mix) != 0 ? paintOver : mixWithUnderlying;
    comment = textValue(controls[commentField], comment);
}

// No panel gives the swatch a time control: time is 0, and the envelopes show their first values.
void GlowShader::previewTime(PreviewSwatch*, void* preview, double time, HostControl* area) {
    if (preview == nullptr || area == nullptr) return;
    auto& glow = *static_cast<GlowShader*>(preview);
    glow.readPanel(controlPanelFuncs(area), controlPanel(area));
    glow.newTime(time);
}

int activateGlowPanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule().storingGlobalFuncFirst(), version, globalFunc, instance,
                             glowPanel);
}
