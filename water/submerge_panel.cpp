// VelaWater_Submerge's panel, behind both of its interfaces: the surface height, the vertical
// gradation, the density and the fog's colour, each with its "E" button, and the user comment.
#include <cstdint>

#include "library/effect_panel.h"
#include "library/module_frame.h"
#include "library/panel_helpers.h"
#include "water/submerge.h"
#include "water/water.h"

namespace {

// Shared by the three float rows and the comment, so their inputs line up in one column; buttonX
// puts each float row's "E" button to its right.
constexpr int fieldColumn = 125;
constexpr int buttonX = 190;
// The colour's "E" sits this far inside the colour control's right edge.
constexpr int colourButtonInset = 30;

// A one-channel envelope description; the {nullptr, 0, 0} entry ends the channel list, as it also
// ends the colour's three-channel list.
EnvelopeDesc oneChannel(PanelFuncs* panels, const char* title, const char* channel, float minimum,
                        float maximum) {
    return {panels, title, {{channel, minimum, maximum}, {nullptr, 0, 0}}};
}

// Builds one row: the field, set to the current value and aligned, ghosted by its envelope, and an
// "E" button on the field's own row. The returned pair is what readEnveloped uses once the panel
// closes.
EffectPanel::EnvelopedField addEnvelopedFloat(EffectPanel& panel, const char* label, float value,
                                              PanelEnvelope& envelope) {
    EffectPanel::EnvelopedField row;
    row.field = panel.add(floatControlKind, plainDesc(descFloat), label);
    setFloatValue(row.field, value);
    alignControl(row.field, fieldColumn, 0);
    envelope.ghosts(row.field);
    row.button = panel.addEnvelopeButton(envelope, "E", buttonX, rowOf(row.field));
    return row;
}

// Gives the field's value, with value passed as floatSetting's second argument, and stores in the
// envelope whatever the row's button now holds.
float readEnveloped(const EffectPanel::EnvelopedField& row, float value, EnvelopeRef& envelope) {
    const float read = floatSetting(row.field, value);
    envelope.takeFromButton(row.button);
    return read;
}

int submergePanel(GlobalFunc*, PanelFuncs* panels, MessageFuncs*, void* instance) {
    SubmergeSettings& fog = submergeSettings(instance);
    EffectPanel panel(panels, submergeDescription);
    // With no panel, nothing is changed and the host still gets activateOK.
    if (!panel) return activateOK;
    PanelEnvelope height(fog.heightEnvelope,
                         oneChannel(panels, "Height envelope", "Height (units)", -10, 10));
    PanelEnvelope gradation(fog.gradationEnvelope,
                            oneChannel(panels, "Gradation envelope", "Gradation", 0, 100));
    PanelEnvelope density(fog.densityEnvelope,
                          oneChannel(panels, "Density envelope", "Density", 0, 10));
    PanelEnvelope colour(fog.colourEnvelope,
                         {panels,
                          "Color envelope",
                          {{"Red", 0, 255}, {"Green", 0, 255}, {"Blue", 0, 255}, {nullptr, 0, 0}}});

    const EffectPanel::EnvelopedField heightRow =
        addEnvelopedFloat(panel, "Surface Height:", fog.surfaceHeight, height);
    const EffectPanel::EnvelopedField gradationRow =
        addEnvelopedFloat(panel, "Vertical Gradation:", fog.verticalGradation, gradation);
    const EffectPanel::EnvelopedField densityRow =
        addEnvelopedFloat(panel, "Density:", fog.density, density);
    HostControl* colourField = panel.add(miniRGBControlKind, plainDesc(descRGB), "Color:");
    // The settings are 16-bit; the control shows them widened without sign.
    const int rgb[3] = {std::uint16_t(fog.red), std::uint16_t(fog.green), std::uint16_t(fog.blue)};
    setIntTripleValue(colourField, rgb);
    colour.ghosts(colourField);
    HostControl* colourButton = panel.addEnvelopeButton(
        colour, "E", rightEdgeOf(colourField) - colourButtonInset, rowOf(colourField));
    HostControl* comment = panel.addComment(fog.comment, fieldColumn);
    panel.addHelpAndAbout("ref_submerge.html");
    // Each envelope applies its ghosting only after every control, its "E" button included, has
    // been added.
    for (const PanelEnvelope* envelope : {&height, &gradation, &density, &colour}) {
        envelope->ghostControls();
    }

    // If open fails, nothing is written back and every setting keeps its earlier value.
    if (!panel.open()) return activateOK;
    fog.surfaceHeight = readEnveloped(heightRow, fog.surfaceHeight, fog.heightEnvelope);
    fog.verticalGradation =
        readEnveloped(gradationRow, fog.verticalGradation, fog.gradationEnvelope);
    fog.density = readEnveloped(densityRow, fog.density, fog.densityEnvelope);
    // Seeded with the current colour, widened as for the control, so the read starts from the
    // stored values. Each channel is then masked to 16 bits and narrowed back to short: 255 stays
    // 255, and 65535 becomes -1.
    int read[3] = {std::uint16_t(fog.red), std::uint16_t(fog.green), std::uint16_t(fog.blue)};
    intTripleValue(colourField, read);
    fog.red = static_cast<short>(read[0] & 0xFFFF);
    fog.green = static_cast<short>(read[1] & 0xFFFF);
    fog.blue = static_cast<short>(read[2] & 0xFFFF);
    fog.colourEnvelope.takeFromButton(colourButton);
    fog.comment = textValue(comment, fog.comment);
    return activateOK;
}

}  // namespace

// The version check is left to activateInterface under the panel rule; submergePanel runs on the
// instance only when it passes.
int activateSubmergePanel(int version, GlobalFunc* globalFunc, void* instance,
                          void* /*serverData*/) {
    return activateInterface(panelRule().sayingShortServicesError(), version, globalFunc, instance,
                             submergePanel);
}
