// VelaWorkbench_Adjustments' panel: the ten values, each with an "E" button on a working copy of
// its envelope, the special-buffer limit and the comment. There is no preview.
#include <cstdint>
#include <deque>
#include <iterator>

#include "library/effect_panel.h"
#include "library/envelope_ref.h"
#include "library/module_frame.h"
#include "library/panel_helpers.h"
#include "library/small_math.h"
#include "workbench/adjustments.h"
#include "workbench/workbench.h"

namespace {

enum class FieldKind { miniSlider, slider, floating };

// One value field and its envelope. The panel shows each range's low end first while the record
// keeps the high end first: a field finds its value and its envelope by setting, never by place.
struct Field {
    const char* label;
    Setting setting;
    FieldKind kind;
    float AdjustmentValues::*amount;        // the mini sliders and the float field
    std::int16_t AdjustmentValues::*level;  // the sliders
    const char* channel;                    // the envelope editor's
    float minimum, maximum;                 // of the slider and of the editor's channel
    int column;
    bool onRowAbove;  // beside the field before it
    int buttonX;
};

constexpr FieldKind mini = FieldKind::miniSlider, slider = FieldKind::slider;
const Field fields[] = {
    {"Brightness:", brightnessSetting, mini, &AdjustmentValues::brightness, nullptr, "Amount", -100,
     100, 100, false, 170},
    {"Contrast:", contrastSetting, mini, &AdjustmentValues::contrast, nullptr, "Amount", -100, 100,
     260, true, 330},
    {"Hue:", hueSetting, mini, &AdjustmentValues::hue, nullptr, "Hue", -180, 180, 100, false, 170},
    {"Saturation:", saturationSetting, mini, &AdjustmentValues::saturation, nullptr, "Amount", -100,
     100, 260, true, 330},
    {"Lightness:", lightnessSetting, mini, &AdjustmentValues::lightness, nullptr, "Amount", -100,
     100, 100, false, 170},
    {"Input Low:", inputLowSetting, slider, nullptr, &AdjustmentValues::inputLow, "Amount", 0, 255,
     100, false, 355},
    {"Input Shift:", inputShiftSetting, FieldKind::floating, &AdjustmentValues::inputShift, nullptr,
     "Input Shift", 0, 2, 100, false, 165},
    {"Input High:", inputHighSetting, slider, nullptr, &AdjustmentValues::inputHigh, "Amount", 0,
     255, 100, false, 355},
    {"Output Low:", outputLowSetting, slider, nullptr, &AdjustmentValues::outputLow, "Amount", 0,
     255, 100, false, 355},
    {"Output High:", outputHighSetting, slider, nullptr, &AdjustmentValues::outputHigh, "Amount", 0,
     255, 100, false, 355},
};
constexpr int fieldCount = static_cast<int>(std::size(fields));

EnvelopeDesc descriptionOf(PanelFuncs* panels, const Field& field) {
    return {panels, "Envelope", {{field.channel, field.minimum, field.maximum}, {nullptr, 0, 0}}};
}

// The mini sliders show their settings truncated; a hand-edited block may hold a value beyond an
// int, which is held to its nearest end.
HostControl* addField(EffectPanel& panel, const Field& field, const AdjustmentValues& values) {
    const int lo = static_cast<int>(field.minimum), hi = static_cast<int>(field.maximum);
    HostControl* control = nullptr;
    switch (field.kind) {
        case FieldKind::miniSlider:
            control = panel.add(miniSliderControlKind, rangeDesc(25, lo, hi), field.label);
            setIntValue(control, truncatedInt(values.*field.amount));
            break;
        case FieldKind::slider:
            control = panel.add(sliderControlKind, rangeDesc(200, lo, hi), field.label);
            setIntValue(control, values.*field.level);
            break;
        case FieldKind::floating:
            control = panel.add(floatControlKind, plainDesc(descFloat), field.label);
            setFloatValue(control, values.*field.amount);
            break;
    }
    return control;
}

void readField(HostControl* control, const Field& field, AdjustmentValues& values) {
    if (control == nullptr) return;
    switch (field.kind) {
        case FieldKind::miniSlider:
            values.*field.amount = static_cast<float>(intValue(control, 0));
            break;
        case FieldKind::slider:
            values.*field.level = wholeSetting<std::int16_t>(control, 0);
            break;
        case FieldKind::floating:
            values.*field.amount = floatSetting(control, 0);
            break;
    }
}

int adjustmentsPanel(GlobalFunc*, PanelFuncs* panels, MessageFuncs*, void* instance) {
    AdjustmentsSettings& adjustments = adjustmentsSettings(instance);
    // In the fields' order; made before the panel and destroyed after it.
    std::deque<PanelEnvelope> working;
    for (const Field& field : fields) {
        working.emplace_back(adjustments.envelopes[field.setting], descriptionOf(panels, field));
    }
    EffectPanel panel(panels, adjustmentsDescription);
    if (!panel) return activateOK;

    HostControl* values[fieldCount] = {};
    HostControl* buttons[fieldCount] = {};
    for (int i = 0; i < fieldCount; ++i) {
        const Field& field = fields[i];
        values[i] = addField(panel, field, adjustments.values);
        alignControl(values[i], field.column, field.onRowAbove ? rowOf(values[i - 1]) : 0);
        working[i].ghosts(values[i]);
        working[i].ghostControls();
        buttons[i] = panel.addEnvelopeButton(working[i], "E", field.buttonX, rowOf(values[i]));
    }
    HostControl* limit = panel.add(boolControlKind, plainDesc(descBool),
                                   "Limit by special buffer (specific surfaces)");
    setIntValue(limit, adjustments.limit);
    moveControlTo(limit, 100, 0);
    HostControl* comment = panel.addComment(adjustments.comment, 100, 50);
    panel.addHelpAndAbout("ref_adjust.html");

    if (!panel.open()) return activateOK;
    for (int i = 0; i < fieldCount; ++i) {
        readField(values[i], fields[i], adjustments.values);
        adjustments.envelopes[fields[i].setting].takeFromButton(buttons[i]);
    }
    if (limit != nullptr) adjustments.limit = intValue(limit, 0) != 0 ? 1 : 0;
    adjustments.comment = textValue(comment, adjustments.comment);
    return activateOK;
}

}  // namespace

// ---- Activation: the only names that leave this file ------------------------------------------

int activateAdjustmentsPanel(int version, GlobalFunc* globalFunc, void* instance,
                             void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, adjustmentsPanel);
}
