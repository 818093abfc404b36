// VelaLight_Night's panel: the multiplier and the cutoff, each with an "E" button that opens the
// host's envelope editor, and the user comment. The instance keeps raw envelope handles, so the
// buttons edit working envelopes of the panel's own.
#include "library/effect_panel.h"
#include "library/module_frame.h"
#include "library/panel_helpers.h"
#include "library/working_envelope.h"
#include "light/light.h"
#include "light/night.h"

namespace {

constexpr int fieldColumn = 100;
constexpr int buttonColumn = 175;

// A value field and its "E" button on one row, the field ghosted while it has an envelope.
struct EnvelopedField {
    HostControl* field = nullptr;
    HostControl* button = nullptr;
};

EnvelopedField addEnvelopedField(EffectPanel& panel, const char* label, float value,
                                 WorkingEnvelope& working) {
    EnvelopedField row;
    row.field = panel.add(floatControlKind, plainDesc(descFloat), label);
    setFloatValue(row.field, value);
    alignControl(row.field, fieldColumn, 0);
    working.ghosts(row.field);
    row.button = working.addButton(panel, "E");
    if (row.field != nullptr) {
        alignControl(row.button, buttonColumn, static_cast<int>(controlInt(row.field, controlY)));
    }
    return row;
}

int nightPanel(GlobalFunc*, PanelFuncs* panels, MessageFuncs*, void* instance) {
    NightFilter& night = *static_cast<NightFilter*>(instance);
    EffectPanel panel(panels, nightDescription);
    if (!panel) return activateOK;

    const EnvelopeDesc multiplierDesc = {
        panels, "Multiplier envelope", {{"Multiplier", 0.0f, 100.0f}, {nullptr, 0, 0}}};
    const EnvelopeDesc cutoffDesc = {
        panels, "Cutoff envelope", {{"Cutoff", 0.0f, 1.0f}, {nullptr, 0, 0}}};
    WorkingEnvelope multiplierWorking(night.envelopes, night.multiplierEnvelope, &multiplierDesc);
    WorkingEnvelope cutoffWorking(night.envelopes, night.cutoffEnvelope, &cutoffDesc);

    const EnvelopedField multiplier =
        addEnvelopedField(panel, "Multiplier:", night.multiplier, multiplierWorking);
    const EnvelopedField cutoff = addEnvelopedField(panel, "Cutoff:", night.cutoff, cutoffWorking);
    HostControl* comment = panel.addComment(night.comment, fieldColumn, 50);
    panel.addHelpAndAbout("ref_night.html");

    if (!panel.open()) return activateOK;
    night.multiplier = floatSetting(multiplier.field, night.multiplier);
    multiplierWorking.takeInto(multiplier.button, night.multiplierEnvelope);
    night.cutoff = floatSetting(cutoff.field, night.cutoff);
    cutoffWorking.takeInto(cutoff.button, night.cutoffEnvelope);
    night.comment = textValue(comment, night.comment);
    return activateOK;
}

}  // namespace

int activateNightPanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, nightPanel);
}
