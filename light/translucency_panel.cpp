// VelaLight_Translucency's panel: the translucency with its "E" button, the comment, and a
// preview sphere shaded through the shader, beside two settings of the preview's own that the
// module keeps while it stays loaded.
#include <cstdint>
#include <memory>

#include "library/effect_panel.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/panel_helpers.h"
#include "library/preview_swatch.h"
#include "light/light.h"
#include "light/translucency.h"

namespace {

constexpr int fieldColumn = 100;
constexpr int envelopeButtonX = 200;
constexpr int besideSwatch = 225;
// The host's percent fields take a width; the Mist panel's.
constexpr int percentWidth = 10;

// Shared by every Translucency panel of the module while it stays loaded; never saved, and
// changed only by OK.
float previewTransparency = 0;
std::uint8_t previewCheckers = 0;

ControlDesc percentDesc() {
    ControlDesc desc{};
    desc.range = {descRange, percentWidth, 0, 100};
    return desc;
}

using Translucency = ShaderCallbacks<TranslucencyShader>;

int translucencyPanel(GlobalFunc* globalFunc, PanelFuncs* panels, MessageFuncs*, void* instance) {
    TranslucencyShader& translucency = Translucency::of(instance);
    // Made before the panel, so the panel, whose swatch paints the preview, goes first.
    PanelEnvelope envelope(
        translucency.translucencyEnvelope,
        {panels, "Translucency envelope", {{"Translucency", 0.0f, 100.0f}, {nullptr, 0, 0}}});
    const auto preview = std::make_unique<TranslucencyShader>(globalFunc);
    PreviewSwatch swatch;
    swatch.init(Translucency::evaluate, nullptr);
    swatch.preview = TranslucencyShader::previewTime;
    swatch.preDraw = drawDividerAbove;
    swatch.argument = preview.get();
    EffectPanel panel(panels, translucencyDescription);
    if (!panel) return activateOK;

    HostControl* field = panel.add(percentControlKind, percentDesc(), "Translucency:");
    setFloatValue(field, translucency.translucency);
    envelope.ghosts(field);
    alignControl(field, fieldColumn, 0);
    HostControl* button = panel.addEnvelopeButton(envelope, "E", envelopeButtonX, rowOf(field));
    HostControl* comment = panel.addComment(translucency.comment, fieldColumn);
    HostControl* area = panel.addSwatch(swatch, "Preview:");
    HostControl* transparency = panel.add(percentControlKind, percentDesc(), "Transparency:");
    setFloatValue(transparency, previewTransparency);
    moveControlTo(transparency, besideSwatch, rowOf(area));
    HostControl* checkers = panel.add(boolControlKind, plainDesc(descBool), "Checkers");
    setIntValue(checkers, previewCheckers);
    moveControlTo(checkers, besideSwatch, 0);
    swatch.transparency = transparency;
    swatch.checkers = checkers;
    panel.addHelpAndAbout("ref_trans.html");
    envelope.ghostControls();

    if (!panel.open()) return activateOK;
    translucency.translucency = floatSetting(field, translucency.translucency);
    translucency.translucencyEnvelope.takeFromButton(button);
    translucency.comment = textValue(comment, translucency.comment);
    previewTransparency = floatSetting(transparency, previewTransparency);
    previewCheckers = static_cast<std::uint8_t>(intValue(checkers, previewCheckers));
    return activateOK;
}

}  // namespace

// The preview instance never has an envelope: it shows the field as it stands, before any OK.
void TranslucencyShader::previewTime(PreviewSwatch*, void* preview, double time,
                                     HostControl* area) {
    PanelFuncs* panels = controlPanelFuncs(area);
    if (preview == nullptr || panels == nullptr) return;
    TranslucencyShader& shader = Translucency::of(preview);
    HostControl* field = panels->nextControl(controlPanel(area), nullptr);
    shader.translucency = floatSetting(field, shader.translucency);
    shader.currentTime = time;
    shader.currentTranslucency = shader.translucency * translucencyPercent;
}

int activateTranslucencyPanel(int version, GlobalFunc* globalFunc, void* instance,
                              void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, translucencyPanel);
}
