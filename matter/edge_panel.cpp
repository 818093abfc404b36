// VelaMatter_Edge's panel: the profile's and the shadow's overall values, noise and colour terms,
// each section under its heading and each term's values ghosted while the term is off; the
// comment; and a preview of the profile alone as it stands, unconfirmed.
#include <cstdint>

#include "library/boundary.h"
#include "library/effect_panel.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/panel_helpers.h"
#include "library/preview_swatch.h"
#include "matter/edge.h"
#include "matter/material_panel.h"
#include "matter/matter.h"

namespace {

constexpr int leftColumn = 100;
constexpr int rightColumn = 300;
constexpr int previewColumn = 225;
// The rows under a heading or a switch sit this much closer than the host stacks them.
constexpr int raise = -8;

// The controls in the order the panel adds them, from its first, up to "Checkers".
enum EdgeControl {
    profileHeading,
    profileWorld,
    profileButton,
    profileAmount,
    profileBlur,
    profileNoiseHeading,
    profileNoiseActive,
    profileNoiseButton,
    profileNoiseInfluence,
    profileRoughness,
    profileScale,
    profileColourHeading,
    profileColourActive,
    profileColourInfluence,
    profileColourButton,
    shadowHeading,
    shadowWorld,
    shadowButton,
    shadowAmount,
    shadowNoiseHeading,
    shadowNoiseActive,
    shadowNoiseButton,
    shadowNoiseInfluence,
    shadowRoughness,
    shadowScale,
    shadowColourHeading,
    shadowColourActive,
    shadowColourInfluence,
    shadowColourButton,
    commentField,
    previewArea,
    sampleSizeField,
    checkersBox,
    edgeControls
};

// ---- The terms as their switches show them ------------------------------------------------------

// A noise term's "Envelope" and its three values, the four controls after its switch.
void noiseEvent(HostControl* box, void* /*data*/) noexcept {
    guarded([&] {
        HostControl* after[4] = {};
        controlsAfter(box, after, 4);
        showButtonAndFields(intValue(box, 0) != 0, after, 3);
    });
}

// A colour term's "Influence:" and its "E", the two controls after its switch.
void colourEvent(HostControl* box, void* /*data*/) noexcept {
    guarded([&] {
        HostControl* after[2] = {};
        controlsAfter(box, after, 2);
        showFieldAndButton(intValue(box, 0) != 0, after[0], after[1]);
    });
}

// ---- Reading the controls back -----------------------------------------------------------------

// A term's switch, "Envelope", three values, then its colour switch, "Influence:" and "E".
void readTerm(HostControl* const* noise, HostControl* const* colour, TermSettings& term,
              EnvelopeRef& noiseEnvelope, EnvelopeRef& colourEnvelope) {
    term.noiseActive = shortValue(noise[0], term.noiseActive);
    noiseEnvelope.takeFromButton(noise[1]);
    term.noiseInfluence = narrowedValue(noise[2], term.noiseInfluence);
    term.roughness = narrowedValue(noise[3], term.roughness);
    term.scale = narrowedValue(noise[4], term.scale);
    term.colourActive = shortValue(colour[0], term.colourActive);
    term.colourInfluence = narrowedValue(colour[1], term.colourInfluence);
    colourEnvelope.takeFromButton(colour[2]);
}

// Into the edited instance after OK, into the preview instance before every paint; the headings
// hold nothing to read.
void readBack(PanelFuncs* panels, PanelId panel, EdgeShader& edge) {
    HostControl* c[edgeControls] = {};
    panelControls(panels, panel, c, edgeControls);
    edge.profile.worldCoordinates = shortValue(c[profileWorld], edge.profile.worldCoordinates);
    edge.profileEnvelope.takeFromButton(c[profileButton]);
    edge.profileAmount = narrowedValue(c[profileAmount], edge.profileAmount);
    edge.profileBlur = narrowedValue(c[profileBlur], edge.profileBlur);
    readTerm(c + profileNoiseActive, c + profileColourActive, edge.profile,
             edge.profileNoiseEnvelope, edge.profileColourEnvelope);
    edge.shadow.worldCoordinates = shortValue(c[shadowWorld], edge.shadow.worldCoordinates);
    edge.shadowEnvelope.takeFromButton(c[shadowButton]);
    edge.shadowAmount = narrowedValue(c[shadowAmount], edge.shadowAmount);
    readTerm(c + shadowNoiseActive, c + shadowColourActive, edge.shadow, edge.shadowNoiseEnvelope,
             edge.shadowColourEnvelope);
    edge.comment = textValue(c[commentField], edge.comment);
}

// The swatch shows the profile alone, from a fully transparent start: no probe is asked about
// and no shadow is cast.
void previewShading(void* preview, ShadingSample* sample) {
    if (preview == nullptr || sample == nullptr) return;
    sample->transparency = 1.0;
    static_cast<const EdgeShader*>(preview)->applyProfile(*sample);
}

// ---- Building the panel ------------------------------------------------------------------------

// Raised by offsetControl here, where the Glass panel moves its rows by moveControlBy.
HostControl* addSwitch(EffectPanel& panel, const char* label, std::int16_t value,
                       ControlEventFunc* event) {
    HostControl* box = panel.add(boolControlKind, plainDesc(descBool), label);
    setIntValue(box, value);
    moveControlTo(box, leftColumn, 0);
    offsetControl(box, 0, raise);
    if (event != nullptr) setEvent(box, event);
    return box;
}

// At column on row, or raised under the control before where row is 0.
HostControl* addFloat(EffectPanel& panel, const char* label, double value, int column, int row) {
    HostControl* field = panel.add(floatControlKind, plainDesc(descFloat), label);
    setFloatValue(field, value);
    alignControl(field, column, row);
    if (row == 0) offsetControl(field, 0, raise);
    return field;
}

// A section's "Envelope" at the right column on row.
HostControl* addEnvelopeSwitch(EffectPanel& panel, PanelEnvelope& envelope, int row) {
    return panel.addEnvelopeButton(envelope, "Envelope", rightColumn, row);
}

void addNoiseTerm(EffectPanel& panel, const char* heading, int width, const TermSettings& term,
                  PanelEnvelope& envelope) {
    addHeading(panel, heading, width, true);
    HostControl* active = addSwitch(panel, "Active", term.noiseActive, noiseEvent);
    addEnvelopeSwitch(panel, envelope, rowOf(active));
    HostControl* influence = addFloat(panel, "Influence:", term.noiseInfluence, leftColumn, 0);
    HostControl* roughness =
        addFloat(panel, "Roughness:", term.roughness, rightColumn, rowOf(influence));
    HostControl* scale = addFloat(panel, "Scale:", term.scale, leftColumn, 0);
    for (HostControl* field : {influence, roughness, scale}) envelope.ghosts(field);
}

void addColourTerm(EffectPanel& panel, const char* heading, int width, const TermSettings& term,
                   PanelEnvelope& envelope) {
    addHeading(panel, heading, width, true);
    HostControl* active = addSwitch(panel, "Active", term.colourActive, colourEvent);
    panel.addEnvelopedFloat("Influence:", term.colourInfluence, envelope, rightColumn,
                            rowOf(active));
}

// A noise term's channels, in the order the shader reads them.
EnvelopeDesc noiseDesc(PanelFuncs* panels, const char* title) {
    return {panels, title, {{"Influence", 0, 1}, {"Roughness", 0, 1}, {"Scale", 0, 10}, {}}};
}

struct EdgeEnvelopes {
    EdgeEnvelopes(EdgeShader& edge, PanelFuncs* panels)
        : profile(edge.profileEnvelope,
                  {panels, "Profile Overall", {{"Amount", 0, 1}, {"Blur", 0, 1}, {}}}),
          profileNoise(edge.profileNoiseEnvelope, noiseDesc(panels, "Profile Noise Effect")),
          profileColour(edge.profileColourEnvelope,
                        {panels, "Profile Color Effect", {{"Influence", 0, 1}, {}}}),
          shadow(edge.shadowEnvelope, {panels, "Shadow Overall", {{"Amount", 0, 1}, {}}}),
          shadowNoise(edge.shadowNoiseEnvelope, noiseDesc(panels, "Shadow Noise Effect")),
          shadowColour(edge.shadowColourEnvelope,
                       {panels, "Shadow Color Effect", {{"Influence", 0, 1}, {}}}) {}

    void ghostControls() const {
        for (const PanelEnvelope* envelope :
             {&profile, &profileNoise, &profileColour, &shadow, &shadowNoise, &shadowColour}) {
            envelope->ghostControls();
        }
    }

    PanelEnvelope profile, profileNoise, profileColour, shadow, shadowNoise, shadowColour;
};

// The terms as the instance's switches show them, once every control is there and its envelope
// has ghosted it.
void showTerms(const EdgeShader& edge, HostControl* const* c) {
    if (edge.profile.noiseActive == 0) showButtonAndFields(false, c + profileNoiseButton, 3);
    if (edge.profile.colourActive == 0) {
        showFieldAndButton(false, c[profileColourInfluence], c[profileColourButton]);
    }
    if (edge.shadow.noiseActive == 0) showButtonAndFields(false, c + shadowNoiseButton, 3);
    if (edge.shadow.colourActive == 0) {
        showFieldAndButton(false, c[shadowColourInfluence], c[shadowColourButton]);
    }
}

int edgePanel(GlobalFunc* gf, PanelFuncs* panels, MessageFuncs*, void* instance) {
    EdgeShader& edge = *static_cast<EdgeShader*>(instance);
    // Declared before the panel, so that they go after it.
    EdgeEnvelopes envelopes(edge, panels);
    EdgeShader preview(gf);
    PreviewSwatch swatch;
    initSwatch(swatch, previewShading, previewStep<EdgeShader, readBack>, &preview);

    EffectPanel panel(panels, edgeDescription);
    if (!panel) return activateOK;

    addHeading(panel, "Profile Overall", 15, false);
    HostControl* profileWorldBox =
        addSwitch(panel, "World Coordinates", edge.profile.worldCoordinates, nullptr);
    addEnvelopeSwitch(panel, envelopes.profile, rowOf(profileWorldBox));
    HostControl* amount = addFloat(panel, "Amount:", edge.profileAmount, leftColumn, 0);
    HostControl* blur = addFloat(panel, "Blur:", edge.profileBlur, rightColumn, rowOf(amount));
    envelopes.profile.ghosts(amount);
    envelopes.profile.ghosts(blur);
    addNoiseTerm(panel, "Profile Noise Effect", 18, edge.profile, envelopes.profileNoise);
    addColourTerm(panel, "Profile Color Effect", 18, edge.profile, envelopes.profileColour);

    addHeading(panel, "Shadow Overall", 15, true);
    HostControl* shadowWorldBox =
        addSwitch(panel, "World Coordinates", edge.shadow.worldCoordinates, nullptr);
    addEnvelopeSwitch(panel, envelopes.shadow, rowOf(shadowWorldBox));
    envelopes.shadow.ghosts(addFloat(panel, "Amount:", edge.shadowAmount, leftColumn, 0));
    addNoiseTerm(panel, "Shadow Noise Effect", 19, edge.shadow, envelopes.shadowNoise);
    addColourTerm(panel, "Shadow Color Effect", 19, edge.shadow, envelopes.shadowColour);

    HostControl* comment = panel.addComment(edge.comment, leftColumn);
    setControlDraw(comment, drawDividerAbove, nullptr);
    HostControl* area = panel.addSwatch(swatch, "Preview:");
    // The preview's settings start afresh at every opening, so the first paint is the same on
    // every host.
    swatch.sampleSize = addFloat(panel, "Sample size:", 1.0, previewColumn, rowOf(area));
    HostControl* checkers = addCheckers(panel, 0, previewColumn);
    swatch.checkers = checkers;

    panel.addHelpAndAbout("ref_edge.html");

    // The envelopes first, then the switches: a field a switch leaves ghosted must not be
    // redrawn normally by its envelope.
    envelopes.ghostControls();
    HostControl* c[edgeControls] = {};
    panelControls(panels, panel.id(), c, edgeControls);
    showTerms(edge, c);

    if (panel.open()) readBack(panels, panel.id(), edge);
    return activateOK;
}

}  // namespace

// ---- Activation: the only names that leave this file ------------------------------------------

int activateEdgePanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule().lookingUpThroughModule(), version, globalFunc, instance,
                             edgePanel);
}
