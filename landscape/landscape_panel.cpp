// VelaLandscape_Landscape's panel: the overall settings, then the six effect sections under their
// headings, each with an "Active" toggle that ghosts the section's controls while it is off and an
// envelope button that ghosts the values it drives; then the user comment, Help and About. The
// buttons edit working copies of the instance's envelopes, so Cancel leaves the instance as it was.
#include <cstring>
#include <initializer_list>

#include "landscape/landscape.h"
#include "landscape/landscape_shader.h"
#include "library/boundary.h"
#include "library/effect_panel.h"
#include "library/module_frame.h"
#include "library/panel_helpers.h"

namespace {

constexpr int leftColumn = 115;
// The x of each row's second control: the envelope button beside a section's Active toggle, and
// the second field of a two-field row.
constexpr int rightColumn = 300;
// The host puts a new row below the one before; raised this much, rows sit tight.
constexpr int rowRaise = -8;
constexpr int besideButton = 5;  // a channel button past the one before

// ---- The sections' toggles ----------------------------------------------------------------------

// What follows a section's "Active" toggle, in creation order: 'B' the envelope button, 'V' a
// value its envelope drives, 'O' any other control.
constexpr char imageSection[] = "VBOOOO";
// Height: the envelope button, then Influence, Height, Upside down (which the envelope does not
// drive), then Spread.
constexpr char heightSection[] = "BVVOV";
constexpr char slopeSection[] = "BVVO";
constexpr char stainSection[] = "BVV";
// Both noises: the envelope button, then Influence, Scale, Roughness, Coverage and Y Scale, all
// driven by the envelope.
constexpr char noiseSection[] = "BVVVVV";

// The controls after the toggle: on, all shown but the values, which show only while the
// envelope button is off (an envelope drives them); off, every one ghosted.
void showSection(HostControl* toggle, const char* section) {
    // Without a toggle there is no place to start the walk, so nothing is drawn.
    if (toggle == nullptr) return;
    // Room for eight; the longest layout string has six letters, so the walk never asks for more.
    HostControl* following[8] = {};
    // Asks for as many controls as the section has letters; if the host hands back fewer, both
    // loops stop at the count it returns.
    const int count = controlsAfter(toggle, following, static_cast<int>(std::strlen(section)));
    const bool active = intValue(toggle, 0) != 0;
    HostControl* button = nullptr;
    for (int i = 0; i < count; ++i) {
        // The button's state decides whether the values are left alone, so it is found before any
        // control is drawn.
        if (section[i] == 'B') button = following[i];
    }
    const bool enveloped = button != nullptr && intValue(button, 0) != 0;
    for (int i = 0; i < count; ++i) {
        HostControl* control = following[i];
        if (!active) {
            control->draw(control, drawGhosted);
        } else if (section[i] != 'V' || !enveloped) {
            // A value under an active envelope is not drawn here, so the ghosting its envelope
            // gave it stays: in a height section with the button on, Influence, Height and Spread
            // stay ghosted while Upside down is drawn normally.
            control->draw(control, drawNormal);
        }
    }
}

// Each section's callback differs only in the layout string it hands to showSection.
void imageToggled(HostControl* toggle, void*) noexcept {
    guarded([&] { showSection(toggle, imageSection); });
}
void heightToggled(HostControl* toggle, void*) noexcept {
    guarded([&] { showSection(toggle, heightSection); });
}
void slopeToggled(HostControl* toggle, void*) noexcept {
    guarded([&] { showSection(toggle, slopeSection); });
}
void stainToggled(HostControl* toggle, void*) noexcept {
    guarded([&] { showSection(toggle, stainSection); });
}
// Both noise sections: each walks the controls after its own toggle.
void noiseToggled(HostControl* toggle, void*) noexcept {
    guarded([&] { showSection(toggle, noiseSection); });
}

// ---- The envelopes' descriptions for the host's editor ------------------------------------------

constexpr char envelopeTitle[] = "Envelope";

// Copies the given channel descriptions in order into the description; each call below ends its
// list with an empty description, which is copied like the rest.
EnvelopeDesc describe(PanelFuncs* panels, std::initializer_list<EnvelopeChannelDesc> channels) {
    EnvelopeDesc desc{panels, envelopeTitle, {}};
    int i = 0;
    for (const EnvelopeChannelDesc& channel : channels) desc.channels[i++] = channel;
    return desc;
}

// ---- Building the panel -------------------------------------------------------------------------

class LandscapePanel {
public:
    explicit LandscapePanel(PanelFuncs* panels) : panel(panels, landscapeDescription) {}

    EffectPanel panel;
    // The row of the controls being added: a heading's y, or a raised row's.
    int row = 0;

    // An "InfoControl" with an empty label and the text as its value, a divider above it; its y
    // is the section's row.
    void heading(const char* text) {
        HostControl* control = panel.add(infoControlKind, textDesc(15), "");
        setTextValue(control, String(text));
        // The divider above sets the section apart from the one before it.
        setControlDraw(control, drawDividerAbove, nullptr);
        // The section's first row, the toggle and the envelope button, is moved to this y, so it
        // shares the heading's line.
        row = rowOf(control);
    }
    // The host's place for a new row, raised; the controls after it on that row take its y.
    void newRow(HostControl* control) {
        // rowRaise is -8, so a control the host would put at y 140 goes to 132, and the rest of
        // the row follows it there.
        moveControlBy(control, 0, rowRaise);
        row = rowOf(control);
    }

    // Adds a checkbox at x, either on a new raised row or on the current one; an event function,
    // when given, is stored on the control as its event callback.
    HostControl* toggle(const char* label, unsigned char value, int x, bool onNewRow,
                        ControlEventFunc* event = nullptr) {
        HostControl* control = panel.add(boolControlKind, plainDesc(descBool), label);
        setIntValue(control, value);
        if (onNewRow) newRow(control);
        moveControlTo(control, x, row);
        if (event != nullptr && control != nullptr) {
            setControlInt(control, controlEventCallback, reinterpret_cast<std::intptr_t>(event));
        }
        return control;
    }
    // Adds a float field at the column, on a new row or the current one as with toggle, but placed
    // through alignControl rather than moved.
    HostControl* field(const char* label, float value, int column, bool onNewRow) {
        HostControl* control = panel.add(floatControlKind, plainDesc(descFloat), label);
        setFloatValue(control, value);
        if (onNewRow) newRow(control);
        alignControl(control, column, row);
        return control;
    }
    // An envelope's button at x on the section's row.
    HostControl* envelopeButton(PanelEnvelope& envelope, const char* label, int x) {
        return panel.addEnvelopeButton(envelope, label, x, row);
    }
    // The first channel button, given no earlier one, opens a new row at the left column; each
    // later one follows on that row.
    HostControl* channel(const char* label, unsigned char value, HostControl* before) {
        HostControl* control = panel.add(boolButtonControlKind, plainDesc(descBool), label);
        setIntValue(control, value);
        if (before == nullptr) {
            newRow(control);
            moveControlTo(control, leftColumn, row);
        } else {
            // Red, say, goes 5 units past Alpha's right edge, and Green 5 past Red's.
            moveControlTo(control, rightEdgeOf(before) + besideButton, row);
        }
        return control;
    }
};

// The controls of one section, in creation order after its toggle, for ghosting and read-back.
struct Section {
    // The toggle stays outside controls: an inactive section ghosts what follows it, never its own
    // switch.
    HostControl* toggle = nullptr;
    HostControl* button = nullptr;
    // Seven slots; the image and noise sections add the most, six each.
    HostControl* controls[7] = {};
    int count = 0;
    // count is the next free slot; the callers keep it at six or less.
    void add(HostControl* control) { controls[count++] = control; }
};

// A noise section; both are built alike.
struct NoiseControls {
    Section section;
    // The value fields, kept by name for reading back; the same controls also sit in section, in
    // creation order.
    HostControl *influence, *scale, *roughness, *coverage, *yScale;
};

NoiseControls addNoise(LandscapePanel& p, const char* title, const NoiseGroup& noise,
                       PanelEnvelope& envelope) {
    // Value-initialised, so every pointer starts null.
    NoiseControls n{};
    p.heading(title);
    // The toggle and the button share the heading's row, since neither starts a new one.
    n.section.toggle = p.toggle("Active", noise.active, leftColumn, false, noiseToggled);
    n.section.button = p.envelopeButton(envelope, "Envelope", rightColumn);
    n.section.add(n.section.button);
    n.influence = p.field("Influence:", noise.influence, leftColumn, true);
    n.scale = p.field("Scale:", noise.scale, rightColumn, false);
    n.roughness = p.field("Roughness:", noise.roughness, leftColumn, true);
    n.coverage = p.field("Coverage:", noise.coverage, rightColumn, false);
    n.yScale = p.field("Y Scale:", noise.yScale, leftColumn, true);
    // Each value is tied to the envelope so its button ghosts it, and is added after the button,
    // matching noiseSection's "BVVVVV".
    for (HostControl* value : {n.influence, n.scale, n.roughness, n.coverage, n.yScale}) {
        envelope.ghosts(value);
        n.section.add(value);
    }
    return n;
}

// Any non-zero state reads as 1, so the saved byte is only ever 0 or 1.
unsigned char toggleValue(HostControl* control, unsigned char otherwise) {
    return intValue(control, otherwise) != 0 ? 1 : 0;
}
float fieldValue(HostControl* control, float otherwise) {
    return floatSetting(control, otherwise);
}

// Reads in creation order; the envelope is taken back from its button whatever the Active toggle
// says.
void readNoise(const NoiseControls& n, NoiseGroup& noise, EnvelopeRef& envelope) {
    noise.active = toggleValue(n.section.toggle, noise.active);
    envelope.takeFromButton(n.section.button);
    noise.influence = fieldValue(n.influence, noise.influence);
    noise.scale = fieldValue(n.scale, noise.scale);
    noise.roughness = fieldValue(n.roughness, noise.roughness);
    noise.coverage = fieldValue(n.coverage, noise.coverage);
    noise.yScale = fieldValue(n.yScale, noise.yScale);
}

int landscapePanel(GlobalFunc*, PanelFuncs* panels, MessageFuncs*, void* instance) {
    // The panel edits this instance's saved groups, its top-level settings and its envelope table
    // in place, and only once open has returned true.
    LandscapeShader& shader = *static_cast<LandscapeShader*>(instance);
    LandscapeGroups& groups = shader.saved;
    EnvelopeRef* envelopes = shader.envelopes;
    LandscapePanel p(panels);
    if (!p.panel) return activateOK;

    // Both noises share one description.
    const EnvelopeDesc blurDesc = describe(panels, {{"Blur amount", 0, 1}, {}});
    // Each list ends with an empty description after the channels the envelope's editor shows.
    const EnvelopeDesc imageDesc = describe(panels, {{"Influence", 0, 1}, {}});
    const EnvelopeDesc heightDesc =
        describe(panels, {{"Influence", 0, 1}, {"Height", 0, 10}, {"Spread", 0, 10}, {}});
    const EnvelopeDesc slopeDesc = describe(panels, {{"Influence", 0, 1}, {"Angle", 0, 180}, {}});
    const EnvelopeDesc stainDesc = describe(panels, {{"Influence", 0, 1}, {"Thickness", 0, 5}, {}});
    const EnvelopeDesc noiseDesc = describe(panels, {{"Influence", 0, 1},
                                                     {"Scale", 0, 50},
                                                     {"Roughness", 0, 1},
                                                     {"Coverage", -1, 1},
                                                     {"Y Scale", 0, 3},
                                                     {}});
    // The index names choose which envelope of the table each button edits; both noise envelopes
    // use noiseDesc.
    PanelEnvelope blur(envelopes[blurEnvelope], blurDesc);
    PanelEnvelope image(envelopes[imageEnvelope], imageDesc);
    PanelEnvelope height(envelopes[heightEnvelope], heightDesc);
    PanelEnvelope slope(envelopes[slopeEnvelope], slopeDesc);
    PanelEnvelope stain(envelopes[stainEnvelope], stainDesc);
    PanelEnvelope positional(envelopes[positionalNoiseEnvelope], noiseDesc);
    PanelEnvelope shape(envelopes[shapeNoiseEnvelope], noiseDesc);

    // Overall.
    p.heading("Overall:");
    // World Coordinates sits at the left of the Overall heading's row, the enveloped Blur field at
    // the right of the same row.
    HostControl* world = p.toggle("World Coordinates", shader.worldCoordinates, leftColumn, false);
    const EffectPanel::EnvelopedField blurRow =
        p.panel.addEnvelopedFloat("Blur:", shader.blur, blur, rightColumn, p.row);
    HostControl* blurField = blurRow.field;
    HostControl* blurButton = blurRow.button;

    // Image effect.
    const ImageGroup& im = groups.image;
    Section imageControls;
    p.heading("Image Effect:");
    // Image: the toggle, then Influence and its button on the same row, then the four channel
    // buttons on one new row.
    imageControls.toggle = p.toggle("Active", im.active, leftColumn, false, imageToggled);
    const EffectPanel::EnvelopedField imageRow =
        p.panel.addEnvelopedFloat("Influence:", im.influence, image, rightColumn, p.row);
    HostControl* imageInfluence = imageRow.field;
    imageControls.button = imageRow.button;
    HostControl* alpha = p.channel("Alpha", im.alpha, nullptr);
    HostControl* red = p.channel("Red", im.red, alpha);
    HostControl* green = p.channel("Green", im.green, red);
    HostControl* blue = p.channel("Blue", im.blue, green);
    // Added in creation order, field before button, which is the "VB" at the start of
    // imageSection.
    for (HostControl* c : {imageInfluence, imageControls.button, alpha, red, green, blue}) {
        imageControls.add(c);
    }

    // Height effect.
    const HeightGroup& he = groups.height;
    Section heightControls;
    p.heading("Height Effect:");
    heightControls.toggle = p.toggle("Active", he.active, leftColumn, false, heightToggled);
    heightControls.button = p.envelopeButton(height, "Envelope", rightColumn);
    HostControl* heightInfluence = p.field("Influence:", he.influence, leftColumn, true);
    HostControl* heightField = p.field("Height:", he.height, rightColumn, false);
    HostControl* heightUpsideDown = p.toggle("Upside down", he.upsideDown, leftColumn, true);
    HostControl* spread = p.field("Spread:", he.spread, rightColumn, false);
    // Upside down is not tied to the envelope, so it stays drawn while the envelope is on; it is
    // the 'O' in heightSection.
    for (HostControl* c : {heightInfluence, heightField, spread}) height.ghosts(c);
    for (HostControl* c :
         {heightControls.button, heightInfluence, heightField, heightUpsideDown, spread}) {
        heightControls.add(c);
    }

    // Slope effect.
    const SlopeGroup& sl = groups.slope;
    Section slopeControls;
    p.heading("Slope Effect:");
    slopeControls.toggle = p.toggle("Active", sl.active, leftColumn, false, slopeToggled);
    slopeControls.button = p.envelopeButton(slope, "Envelope", rightColumn);
    HostControl* slopeInfluence = p.field("Influence:", sl.influence, leftColumn, true);
    HostControl* angle = p.field("Angle:", sl.angle, rightColumn, false);
    HostControl* slopeUpsideDown = p.toggle("Upside down", sl.upsideDown, leftColumn, true);
    // Again Upside down is left out, matching the 'O' of slopeSection.
    for (HostControl* c : {slopeInfluence, angle}) slope.ghosts(c);
    for (HostControl* c : {slopeControls.button, slopeInfluence, angle, slopeUpsideDown}) {
        slopeControls.add(c);
    }

    // Stain effect.
    const StainGroup& st = groups.stain;
    Section stainControls;
    p.heading("Stain Effect:");
    stainControls.toggle = p.toggle("Active", st.active, leftColumn, false, stainToggled);
    stainControls.button = p.envelopeButton(stain, "Envelope", rightColumn);
    HostControl* stainInfluence = p.field("Influence:", st.influence, leftColumn, true);
    HostControl* thickness = p.field("Thickness:", st.thickness, rightColumn, false);
    for (HostControl* c : {stainInfluence, thickness}) stain.ghosts(c);
    for (HostControl* c : {stainControls.button, stainInfluence, thickness}) stainControls.add(c);

    // The two noises.
    const NoiseControls positionalControls =
        addNoise(p, "Positional Noise:", groups.positionalNoise, positional);
    const NoiseControls shapeControls = addNoise(p, "Shape Noise:", groups.shapeNoise, shape);

    HostControl* comment = p.panel.addComment(shader.comment, leftColumn);
    // A divider above sets the comment apart from the Shape Noise section.
    setControlDraw(comment, drawDividerAbove, nullptr);
    p.panel.addHelpAndAbout("ref_landscape.html");

    // The envelopes ghost their values first: ghosting draws a value without an envelope
    // normally, which drawn second would show an inactive section's controls again.
    for (const PanelEnvelope* envelope :
         {&blur, &image, &height, &slope, &stain, &positional, &shape}) {
        envelope->ghostControls();
    }
    // The saved active flags decide the first drawing; the toggles were set from them, so both
    // agree when the panel opens.
    const struct {
        unsigned char active;
        const Section* section;
    } sections[] = {{im.active, &imageControls},
                    {he.active, &heightControls},
                    {sl.active, &slopeControls},
                    {st.active, &stainControls},
                    {groups.positionalNoise.active, &positionalControls.section},
                    {groups.shapeNoise.active, &shapeControls.section}};
    for (const auto& s : sections) {
        // Active sections keep the drawing their envelopes gave them.
        if (s.active != 0) continue;
        for (int i = 0; i < s.section->count; ++i) {
            // A control the host did not create is null and skipped; the toggle is not among the
            // controls, so it stays usable to turn the section back on.
            if (HostControl* c = s.section->controls[i]) c->draw(c, drawGhosted);
        }
    }

    // When open returns false nothing is read back, so the instance and its envelope table keep
    // their earlier values.
    if (!p.panel.open()) return activateOK;

    // In creation order, the headings skipped; nothing is clamped.
    shader.worldCoordinates = toggleValue(world, shader.worldCoordinates);
    shader.blur = fieldValue(blurField, shader.blur);
    // Each envelope is taken from its button in creation order, next to the values it drives, so
    // the read-back walks the panel top to bottom.
    envelopes[blurEnvelope].takeFromButton(blurButton);

    ImageGroup& imageGroup = groups.image;
    imageGroup.active = toggleValue(imageControls.toggle, imageGroup.active);
    imageGroup.influence = fieldValue(imageInfluence, imageGroup.influence);
    envelopes[imageEnvelope].takeFromButton(imageControls.button);
    imageGroup.alpha = toggleValue(alpha, imageGroup.alpha);
    imageGroup.red = toggleValue(red, imageGroup.red);
    imageGroup.green = toggleValue(green, imageGroup.green);
    imageGroup.blue = toggleValue(blue, imageGroup.blue);

    HeightGroup& heightGroup = groups.height;
    heightGroup.active = toggleValue(heightControls.toggle, heightGroup.active);
    envelopes[heightEnvelope].takeFromButton(heightControls.button);
    heightGroup.influence = fieldValue(heightInfluence, heightGroup.influence);
    heightGroup.height = fieldValue(heightField, heightGroup.height);
    heightGroup.upsideDown = toggleValue(heightUpsideDown, heightGroup.upsideDown);
    heightGroup.spread = fieldValue(spread, heightGroup.spread);

    SlopeGroup& slopeGroup = groups.slope;
    slopeGroup.active = toggleValue(slopeControls.toggle, slopeGroup.active);
    envelopes[slopeEnvelope].takeFromButton(slopeControls.button);
    slopeGroup.influence = fieldValue(slopeInfluence, slopeGroup.influence);
    slopeGroup.angle = fieldValue(angle, slopeGroup.angle);
    slopeGroup.upsideDown = toggleValue(slopeUpsideDown, slopeGroup.upsideDown);

    StainGroup& stainGroup = groups.stain;
    stainGroup.active = toggleValue(stainControls.toggle, stainGroup.active);
    envelopes[stainEnvelope].takeFromButton(stainControls.button);
    stainGroup.influence = fieldValue(stainInfluence, stainGroup.influence);
    stainGroup.thickness = fieldValue(thickness, stainGroup.thickness);

    // Both noises are read by one helper, each into its own group and its own envelope slot.
    readNoise(positionalControls, groups.positionalNoise, envelopes[positionalNoiseEnvelope]);
    readNoise(shapeControls, groups.shapeNoise, envelopes[shapeNoiseEnvelope]);
    shader.comment = textValue(comment, shader.comment);
    return activateOK;
}

}  // namespace

int activateLandscapePanel(int version, GlobalFunc* globalFunc, void* instance,
                           void* /*serverData*/) {
    return activateInterface(panelRule().checkingHostFirst(), version, globalFunc, instance,
                             landscapePanel);
}
