// VelaLight_Illumination's panel: the brightness with its "E" button, the falloff choice, and the
// distances of the linear and the custom falloff side by side, each group with an "Envelope"
// button. Only the chosen falloff's group is live; the other stays ghosted.
#include "library/boundary.h"
#include "library/effect_panel.h"
#include "library/module_frame.h"
#include "library/panel_helpers.h"
#include "light/illumination.h"
#include "light/light.h"

namespace {

constexpr int firstColumn = 130;
constexpr int customColumn = 320;
// The distance rows sit this much closer under the "Envelope" buttons than the host puts them.
constexpr int raise = -8;

const char* falloffNames[] = {"None", "Realistic", "Linear", "Custom", nullptr};

// The controls after "Falloff:": the linear button and two fields, the custom button and three.
enum FalloffGroup { linearButton = 0, linearFields = 1, customButton = 3, customFields = 4 };
constexpr int groupControlCount = 7;

void drawRange(HostControl* const* controls, int first, int last, int mode) {
    for (int i = first; i <= last; ++i) {
        if (controls[i] != nullptr) controls[i]->draw(controls[i], mode);
    }
}

// The groups as a falloff shows them: the chosen one's button live and, while that button is
// off, its fields; the other group ghosted. With the linear envelope on, every distance field is
// ghosted; with the custom one on, the custom fields are left as they are. Brightness is never
// touched.
// A control the host did not have is null and left out.
void showGroups(HostControl* const* controls, std::intptr_t falloff) {
    const auto isOn = [&](int button) { return intValue(controls[button], 0) != 0; };
    if (falloff == falloffLinear) {
        drawRange(controls, linearButton, linearButton, drawNormal);
        if (!isOn(linearButton)) {
            drawRange(controls, linearFields, linearFields + 1, drawNormal);
            drawRange(controls, customButton, customFields + 2, drawGhosted);
        } else {
            drawRange(controls, linearFields, customFields + 2, drawGhosted);
        }
    } else if (falloff == falloffCustom) {
        drawRange(controls, linearButton, linearFields + 1, drawGhosted);
        drawRange(controls, customButton, customButton, drawNormal);
        if (!isOn(customButton)) drawRange(controls, customFields, customFields + 2, drawNormal);
    } else {
        drawRange(controls, linearButton, customFields + 2, drawGhosted);
    }
}

void falloffChoiceEvent(HostControl* choice, void* /*data*/) noexcept {
    guarded([&] {
        HostControl* group[groupControlCount] = {};
        controlsAfter(choice, group, groupControlCount);
        showGroups(group, intValue(choice, falloffNone));
    });
}

HostControl* addDistance(EffectPanel& panel, const char* label, float value, int column,
                         bool raisedFirst, PanelEnvelope& envelope) {
    HostControl* field = panel.add(floatControlKind, plainDesc(descFloat), label);
    setFloatValue(field, value);
    if (raisedFirst) offsetControl(field, 0, raise);
    alignControl(field, column, 0);
    if (!raisedFirst) offsetControl(field, 0, raise);
    envelope.ghosts(field);
    return field;
}

int illuminationPanel(GlobalFunc*, PanelFuncs* panels, MessageFuncs*, void* instance) {
    IlluminationSettings& illumination = illuminationSettings(instance);
    EffectPanel panel(panels, illuminationDescription);
    if (!panel) return activateOK;
    PanelEnvelope brightness(
        illumination.brightnessEnvelope,
        {panels, "Brightness", {{"Multiplier", 0.0f, 10.0f}, {nullptr, 0, 0}}});
    PanelEnvelope linear(illumination.linearEnvelope,
                         {panels,
                          "Linear falloff",
                          {{"Start", 0.0f, 100.0f}, {"End", 0.0f, 100.0f}, {nullptr, 0, 0}}});
    PanelEnvelope custom(illumination.customEnvelope, {panels,
                                                       "Custom falloff",
                                                       {{"Start", 0.0f, 100.0f},
                                                        {"Middle", 0.0f, 100.0f},
                                                        {"End", 0.0f, 100.0f},
                                                        {nullptr, 0, 0}}});

    const auto [brightnessField, brightnessButton] = panel.addEnvelopedFloat(
        "Brightness multiplier:", illumination.brightness, brightness, firstColumn, 0);

    HostControl* falloff = panel.add(choiceControlKind, choiceDesc(falloffNames, 0), "Falloff:");
    setIntValue(falloff, illumination.falloff);
    alignControl(falloff, firstColumn, 0);
    if (falloff != nullptr) {
        setControlInt(
            falloff, controlEventCallback,
            reinterpret_cast<std::intptr_t>(static_cast<ControlEventFunc*>(falloffChoiceEvent)));
    }

    HostControl* linearSwitch = panel.addEnvelopeButton(linear, "Envelope", firstColumn, 0);
    offsetControl(linearSwitch, 0, raise);
    const int buttonRow = rowOf(linearSwitch);
    HostControl* linearStart =
        addDistance(panel, "Linear start:", illumination.linearStart, firstColumn, true, linear);
    HostControl* linearEnd =
        addDistance(panel, "Linear end:", illumination.linearEnd, firstColumn, false, linear);
    HostControl* customSwitch =
        panel.addEnvelopeButton(custom, "Envelope", customColumn, buttonRow);
    HostControl* customStart =
        addDistance(panel, "Custom start:", illumination.customStart, customColumn, true, custom);
    HostControl* customMiddle = addDistance(panel, "Custom middle:", illumination.customMiddle,
                                            customColumn, false, custom);
    HostControl* customEnd =
        addDistance(panel, "Custom end:", illumination.customEnd, customColumn, false, custom);

    HostControl* comment = panel.addComment(illumination.comment, firstColumn);
    setControlDraw(comment, drawDividerAbove, nullptr);
    panel.addHelpAndAbout("ref_illum.html");

    // The envelopes first, then the falloff: a group left live must not show a field its
    // envelope ghosts.
    brightness.ghostControls();
    linear.ghostControls();
    custom.ghostControls();
    HostControl* const group[groupControlCount] = {
        linearSwitch, linearStart, linearEnd, customSwitch, customStart, customMiddle, customEnd};
    if (illumination.falloff != falloffLinear)
        drawRange(group, linearButton, linearFields + 1, drawGhosted);
    if (illumination.falloff != falloffCustom)
        drawRange(group, customButton, customFields + 2, drawGhosted);

    if (!panel.open()) return activateOK;
    illumination.brightness =
        floatSetting(brightnessField, illumination.brightness);
    illumination.brightnessEnvelope.takeFromButton(brightnessButton);
    illumination.falloff = wholeSetting<std::uint16_t>(falloff, illumination.falloff);
    illumination.linearEnvelope.takeFromButton(linearSwitch);
    illumination.linearStart =
        floatSetting(linearStart, illumination.linearStart);
    illumination.linearEnd = floatSetting(linearEnd, illumination.linearEnd);
    illumination.customEnvelope.takeFromButton(customSwitch);
    illumination.customStart =
        floatSetting(customStart, illumination.customStart);
    illumination.customMiddle =
        floatSetting(customMiddle, illumination.customMiddle);
    illumination.customEnd = floatSetting(customEnd, illumination.customEnd);
    illumination.comment = textValue(comment, illumination.comment);
    return activateOK;
}

}  // namespace

int activateIlluminationPanel(int version, GlobalFunc* globalFunc, void* instance,
                              void* /*serverData*/) {
    return activateInterface(panelRule().lookingUpThroughModule(), version, globalFunc, instance,
                             illuminationPanel);
}
