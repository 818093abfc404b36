// VelaLight_Glare's panel: quality, spread, the two check boxes and, below a divider, the streaks
// with their scale, contrast and rays image, which stay ghosted while "Streaks" is off. Spread,
// scale and contrast each have an "E" button on a working copy of the instance's envelope.
#include "library/boundary.h"
#include "library/effect_panel.h"
#include "library/envelope_ref.h"
#include "library/module_frame.h"
#include "library/panel_helpers.h"
#include "light/glare.h"
#include "light/light.h"

namespace {

constexpr int firstColumn = 100;
constexpr int secondColumn = 300;
// "Scale:", its "E", "Contrast:", its "E" and "Image:": the controls right after "Streaks".
constexpr int streakControlCount = 5;

const char* qualityNames[] = {"Fastest", "Faster", "Average", "Better", "Best", nullptr};

// A one-channel envelope's description for the host's editor: "Amount" from 0 to maximum.
EnvelopeDesc amountDesc(PanelFuncs* panels, const char* title, float maximum) {
    return {panels, title, {{"Amount", 0.0f, maximum}, {nullptr, 0, 0}}};
}

HostControl* addToggle(EffectPanel& panel, const char* kind, const char* label, std::uint16_t value,
                       int x, int row) {
    HostControl* toggle = panel.add(kind, plainDesc(descBool), label);
    setIntValue(toggle, value);
    moveControlTo(toggle, x, row);
    return toggle;
}

// "Streaks" switched: off ghosts the five controls after it; on shows each "E" and, while that
// "E" is off, its field, and the image. A field whose envelope is on stays ghosted.
void onStreaksToggled(HostControl* streaks, void* /*data*/) noexcept {
    guarded([&] {
        HostControl* after[streakControlCount] = {};
        const int found = controlsAfter(streaks, after, streakControlCount);
        const bool on = intValue(streaks, 0) != 0;
        for (int i = 0; i < found; ++i) {
            if (!on) {
                after[i]->draw(after[i], drawGhosted);
            } else if (i == 1 || i == 3) {
                after[i]->draw(after[i], drawNormal);
                if (intValue(after[i], 0) == 0) after[i - 1]->draw(after[i - 1], drawNormal);
            } else if (i == 4) {
                after[i]->draw(after[i], drawNormal);
            }
        }
    });
}

int glarePanel(GlobalFunc*, PanelFuncs* panels, MessageFuncs*, void* instance) {
    GlareSettings& glare = glareSettings(instance);
    EffectPanel panel(panels, glareDescription);
    if (!panel) return activateOK;
    PanelEnvelope spread(glare.spreadEnvelope, amountDesc(panels, "Spread", 5.0f));
    PanelEnvelope scale(glare.scaleEnvelope, amountDesc(panels, "Scale", 10.0f));
    PanelEnvelope contrast(glare.contrastEnvelope, amountDesc(panels, "Contrast", 1.0f));

    HostControl* quality = panel.add(popupControlKind, choiceDesc(qualityNames, 0), "Quality:");
    setIntValue(quality, glare.quality);
    alignControl(quality, firstColumn, 0);
    const auto spreadRow = panel.addEnvelopedFloat("Spread:", glare.spreadSetting, spread,
                                                   secondColumn, rowOf(quality));

    HostControl* overlayOnly =
        addToggle(panel, boolControlKind, "Overlay only", glare.overlayOnly, firstColumn, 0);
    HostControl* specifiedSurfaces =
        addToggle(panel, boolControlKind, "Specified surfaces", glare.specifiedSurfaces,
                  secondColumn, rowOf(overlayOnly));
    HostControl* streaks =
        addToggle(panel, boolButtonControlKind, "Streaks", glare.streaks, firstColumn, 0);
    if (streaks != nullptr) {
        setControlInt(
            streaks, controlEventCallback,
            reinterpret_cast<std::intptr_t>(static_cast<ControlEventFunc*>(onStreaksToggled)));
    }
    setControlDraw(streaks, drawDividerAbove, nullptr);

    const auto scaleRow = panel.addEnvelopedFloat("Scale:", glare.scale, scale, firstColumn, 0);
    const auto contrastRow = panel.addEnvelopedFloat("Contrast:", glare.contrast, contrast,
                                                     secondColumn, rowOf(scaleRow.field));
    HostControl* image = panel.add(fileControlKind, textDesc(45), "Image:");
    setTextValue(image, glare.raysImage.imageName());
    alignControl(image, firstColumn, 0);
    HostControl* comment = panel.addComment(glare.comment, firstColumn);
    setControlDraw(comment, drawDividerAbove, nullptr);
    panel.addHelpAndAbout("ref_glare.html");

    // The envelopes first, then the streaks: an "E" on must not show its field again.
    spread.ghostControls();
    scale.ghostControls();
    contrast.ghostControls();
    if (glare.streaks == 0) {
        for (HostControl* control :
             {scaleRow.field, scaleRow.button, contrastRow.field, contrastRow.button, image}) {
            if (control != nullptr) control->draw(control, drawGhosted);
        }
    }

    if (!panel.open()) return activateOK;
    glare.quality = wholeSetting<std::uint16_t>(quality, glare.quality);
    glare.spreadSetting = floatSetting(spreadRow.field, glare.spreadSetting);
    glare.spreadEnvelope.takeFromButton(spreadRow.button);
    glare.overlayOnly = wholeSetting<std::uint16_t>(overlayOnly, glare.overlayOnly);
    glare.specifiedSurfaces =
        wholeSetting<std::uint16_t>(specifiedSurfaces, glare.specifiedSurfaces);
    glare.streaks = wholeSetting<std::uint16_t>(streaks, glare.streaks);
    glare.scale = floatSetting(scaleRow.field, glare.scale);
    glare.scaleEnvelope.takeFromButton(scaleRow.button);
    glare.contrast = floatSetting(contrastRow.field, glare.contrast);
    glare.contrastEnvelope.takeFromButton(contrastRow.button);
    glare.raysImage.setImageName(textValue(image, glare.raysImage.imageName()));
    glare.comment = textValue(comment, glare.comment);
    return activateOK;
}

}  // namespace

int activateGlarePanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, glarePanel);
}
