// VelaLandscape_Mist's panel, one for both its servers: four sections under their headings
// (overall, colour, layering, falloff), the user comment, Help and About. Each envelope button
// edits a working copy of the instance's envelope, so Cancel leaves the instance as it was; the
// colour mode, the Layering toggle and the falloff choice ghost what their sections do not use.
#include <cstdint>

#include "landscape/landscape.h"
#include "landscape/mist.h"
#include "library/boundary.h"
#include "library/effect_panel.h"
#include "library/module_frame.h"
#include "library/panel_helpers.h"

namespace {

// X positions on the panel: each section's first control starts at sectionColumn, the colour field
// and file name at colourColumn, and the linear and custom falloff groups at linearColumn and
// customColumn, so the three falloff groups sit side by side.
constexpr int sectionColumn = 90;
constexpr int colourColumn = 105;
constexpr int linearColumn = 210;
constexpr int customColumn = 330;
constexpr int besideGap = 5;  // between controls that share a row

// Null-terminated name lists for the two choices. A name's index is the value the choice holds, so
// "From Image" is 1 (colourFromImage) and "Custom" is 2 (customFalloff); reordering these lists
// would change what the saved codes mean.
const char* colourModeNames[] = {"Solid", "From Image", nullptr};
const char* falloffNames[] = {"Realistic", "Linear", "Custom", nullptr};

// ---- What the three events redraw --------------------------------------------------------------

// The user data of the colour-mode choice, the Layering toggle and the falloff choice. A control
// the host did not give is null and left out.
struct MistControls {
    HostControl* colourField = nullptr;
    HostControl* colourButton = nullptr;
    HostControl* fileName = nullptr;
    HostControl* baseline = nullptr;
    HostControl* height = nullptr;
    HostControl* layeringButton = nullptr;
    // Density, linear, custom: in falloff order, each with its "Envelope" button.
    struct Group {
        // The group's envelope button and up to three fields. The density group fills only
        // fields[0]; the other two stay null, and drawAs skips them.
        HostControl* button = nullptr;
        HostControl* fields[3] = {nullptr, nullptr, nullptr};
    } groups[3];
};

// The null test lets every show function pass controls the host never created without checking
// each one itself.
void drawAs(HostControl* control, int mode) {
    if (control != nullptr) control->draw(control, mode);
}
// An envelope button is on while its envelope exists.
bool isOn(HostControl* button) {
    // Reads the button's value with 0 as the fallback. Any nonzero value counts as on, and the
    // Layering toggle is tested the same way.
    return intValue(button, 0) != 0;
}
// Fields an envelope drives show ghosted while it exists.
int modeUnder(HostControl* button) {
    // The field is ghosted while its envelope exists, because the envelope sets the value and
    // typing into the field would have no effect.
    return isOn(button) ? drawGhosted : drawNormal;
}

// From-image ghosts the colour field and its button and shows the file name. Every other code
// takes the solid branch: the button is live, and the colour field is ghosted only while the
// colour envelope exists. The button is drawn before the field, which is then drawn according to
// the button's state.
void showColourMode(const MistControls& c, std::intptr_t mode) {
    if (mode == MistEffect::colourFromImage) {
        drawAs(c.colourField, drawGhosted);
        drawAs(c.colourButton, drawGhosted);
        drawAs(c.fileName, drawNormal);
    } else {
        drawAs(c.colourButton, drawNormal);
        drawAs(c.colourField, modeUnder(c.colourButton));
        drawAs(c.fileName, drawGhosted);
    }
}

// With layering on, the envelope button is live, and baseline and height are ghosted only under an
// envelope. With layering off, all three are ghosted whatever the envelope state.
void showLayering(const MistControls& c, bool on) {
    if (on) {
        drawAs(c.layeringButton, drawNormal);
        drawAs(c.baseline, modeUnder(c.layeringButton));
        drawAs(c.height, modeUnder(c.layeringButton));
    } else {
        for (HostControl* control : {c.baseline, c.height, c.layeringButton}) {
            drawAs(control, drawGhosted);
        }
    }
}

// Only the chosen falloff's group is live; a code no falloff has (a foreign block's) leaves none.
void showFalloff(const MistControls& c, std::intptr_t falloff) {
    // The group index equals the falloff code. For falloff 1 (linear), group 1's button is live
    // and its fields follow the linear envelope, while groups 0 and 2 are fully ghosted. A code of
    // 3 matches no index, so every group is ghosted.
    for (int i = 0; i < 3; ++i) {
        const MistControls::Group& group = c.groups[i];
        const bool chosen = falloff == i;
        drawAs(group.button, chosen ? drawNormal : drawGhosted);
        for (HostControl* field : group.fields) {
            drawAs(field, chosen ? modeUnder(group.button) : drawGhosted);
        }
    }
}

// Each event handler receives the MistControls pointer that listen stored as user data. Null user
// data means nothing is redrawn. The handler redraws from the control's current value.
void colourModeChanged(HostControl* choice, void* data) noexcept {
    guarded([&] {
        if (data != nullptr) showColourMode(*static_cast<MistControls*>(data), intValue(choice, 0));
    });
}
void layeringChanged(HostControl* toggle, void* data) noexcept {
    guarded([&] {
        if (data != nullptr) showLayering(*static_cast<MistControls*>(data), isOn(toggle));
    });
}
void falloffChanged(HostControl* choice, void* data) noexcept {
    guarded([&] {
        if (data != nullptr) showFalloff(*static_cast<MistControls*>(data), intValue(choice, 0));
    });
}

// ---- Building the panel ------------------------------------------------------------------------

void listen(HostControl* control, ControlEventFunc* event, MistControls& controls) {
    // The stored address belongs to the MistControls local to mistPanel, so these events must
    // never fire after mistPanel returns. A missing control gets no user data and no callback.
    if (control == nullptr) return;
    setControlInt(control, controlUserData, reinterpret_cast<std::intptr_t>(&controls));
    setControlInt(control, controlEventCallback, reinterpret_cast<std::intptr_t>(event));
}

// A missing control reports width 0. For a missing Layering toggle, Baseline then starts at
// sectionColumn + besideGap, which is 95.
int widthOf(HostControl* control) {
    return control != nullptr ? static_cast<int>(controlInt(control, controlWidth)) : 0;
}

// A section's heading: an "InfoControl" with no label and the text as its value. Its y is the
// row of the controls that share it.
HostControl* addHeading(EffectPanel& panel, const char* text) {
    // textDesc(10) sets the heading's size. The label is empty, so the text shows as the control's
    // value instead of as a label.
    HostControl* heading = panel.add(infoControlKind, textDesc(10), "");
    setTextValue(heading, String(text));
    return heading;
}

HostControl* addFloat(EffectPanel& panel, const char* label, float value) {
    HostControl* field = panel.add(floatControlKind, plainDesc(descFloat), label);
    setFloatValue(field, value);
    return field;
}

// Both readers take the instance's current value as the fallback, so anything floatSetting or
// wholeSetting returns instead of a read value is the setting as it already was.
float floatFrom(HostControl* field, float otherwise) {
    return floatSetting(field, otherwise);
}
short shortFrom(HostControl* control, short otherwise) {
    return wholeSetting<short>(control, otherwise);
}

// The PanelEnvelope wrappers are declared before the panel. Locals are destroyed in reverse order,
// so the panel, whose buttons use them, goes first. Ranges: transparency 0..100, each colour
// channel 0..255, density 0..1. All three falloff envelopes share the "Mist Falloff" title.
int mistPanel(GlobalFunc*, PanelFuncs* panels, MessageFuncs*, void* instance) {
    MistEffect& mist = *static_cast<MistEffect*>(instance);
    EnvelopeRef* envelopes = mist.envelopes;
    PanelEnvelope transparency(envelopes[MistEffect::transparencyEnvelope],
                               {panels, "Mist Transparency", {{"Transparency", 0, 100}}});
    PanelEnvelope colour(
        envelopes[MistEffect::colourEnvelope],
        {panels, "Mist Color", {{"Red", 0, 255}, {"Green", 0, 255}, {"Blue", 0, 255}}});
    PanelEnvelope layering(envelopes[MistEffect::layeringEnvelope],
                           {panels, "Mist Layering", {{"Baseline", 0, 100}, {"Height", 0, 100}}});
    PanelEnvelope density(envelopes[MistEffect::densityEnvelope],
                          {panels, "Mist Falloff", {{"Density", 0, 1}}});
    PanelEnvelope linear(
        envelopes[MistEffect::linearEnvelope],
        {panels, "Mist Falloff", {{"Linear Start", 0, 100}, {"Linear End", 0, 100}}});
    PanelEnvelope custom(
        envelopes[MistEffect::customEnvelope],
        {panels,
         "Mist Falloff",
         {{"Custom Start", 0, 100}, {"Custom Middle", 0, 100}, {"Custom End", 0, 100}}});
    EffectPanel panel(panels, mistDescription);
    // If the panel cannot be built, the function still returns activateOK and leaves the instance
    // untouched.
    if (!panel) return activateOK;
    MistControls c;

    // Overall.
    int row = rowOf(addHeading(panel, "Overall"));
    HostControl* transparencyField =
        panel.add(percentControlKind, rangeDesc(10, 0, 100), "Transparency:");
    setFloatValue(transparencyField, mist.transparency);
    moveControlTo(transparencyField, sectionColumn, row);
    // Registers the field to be ghosted while the transparency envelope exists. The actual drawing
    // happens later, in ghostControls.
    transparency.ghosts(transparencyField);
    HostControl* transparencyButton =
        panel.addEnvelopeButton(transparency, "E", rightEdgeOf(transparencyField) + besideGap, row);
    HostControl* affectAlpha =
        panel.add(boolControlKind, plainDesc(descBool), "Affect alpha channel");
    setIntValue(affectAlpha, mist.affectAlpha);
    moveControlTo(affectAlpha, rightEdgeOf(transparencyButton), row);

    // Colour: solid, or from the image the file names.
    HostControl* colourHeading = addHeading(panel, "Color");
    // Each section heading after Overall draws a divider above itself to separate it from the
    // previous section.
    setControlDraw(colourHeading, drawDividerAbove, nullptr);
    row = rowOf(colourHeading);
    HostControl* colourMode = panel.add(choiceControlKind, choiceDesc(colourModeNames, 0), nullptr);
    setIntValue(colourMode, mist.colourMode);
    moveControlTo(colourMode, sectionColumn, row);
    listen(colourMode, colourModeChanged, c);
    c.colourField = panel.add(miniRGBControlKind, plainDesc(descRGB), nullptr);
    setColourValue(c.colourField, mist.colour);
    moveControlTo(c.colourField, colourColumn, 0);
    colour.ghosts(c.colourField);
    c.colourButton =
        panel.addEnvelopeButton(colour, "E", rightEdgeOf(c.colourField) - 30, rowOf(c.colourField));
    c.fileName = panel.add(fileControlKind, textDesc(25), "Filename:");
    setTextValue(c.fileName, mist.image.imageName());
    moveControlTo(c.fileName, colourColumn, 0);

    // Layering.
    HostControl* layeringHeading = addHeading(panel, "Layering");
    setControlDraw(layeringHeading, drawDividerAbove, nullptr);
    row = rowOf(layeringHeading);
    HostControl* layeringToggle = panel.add(boolButtonControlKind, plainDesc(descBool), "Layering");
    setIntValue(layeringToggle, mist.layering);
    moveControlTo(layeringToggle, sectionColumn, row);
    listen(layeringToggle, layeringChanged, c);
    c.baseline = addFloat(panel, "Baseline:", mist.baseline);
    // Baseline's x comes from the toggle's width, not its right edge. For an 80-wide toggle that
    // is 80 + 90 + 5 = 175.
    moveControlTo(c.baseline, widthOf(layeringToggle) + sectionColumn + besideGap, row);
    layering.ghosts(c.baseline);
    c.height = addFloat(panel, "Height:", mist.height);
    moveControlTo(c.height, rightEdgeOf(c.baseline) + besideGap, row);
    layering.ghosts(c.height);
    c.layeringButton =
        panel.addEnvelopeButton(layering, "E", rightEdgeOf(c.height) + besideGap, row);

    // Falloff: the three groups side by side, each under the row of the choice.
    HostControl* falloffHeading = addHeading(panel, "Falloff");
    setUserDraw(falloffHeading, drawDivider, nullptr);
    row = rowOf(falloffHeading);
    HostControl* falloff = panel.add(choiceControlKind, choiceDesc(falloffNames, 0), nullptr);
    setIntValue(falloff, mist.falloff);
    alignControl(falloff, sectionColumn, row);
    listen(falloff, falloffChanged, c);
    // The groups are indexed by the Falloff codes, so showFalloff's loop index lines up with the
    // value the falloff choice holds.
    MistControls::Group& densityGroup = c.groups[MistEffect::realisticFalloff];
    MistControls::Group& linearGroup = c.groups[MistEffect::linearFalloff];
    MistControls::Group& customGroup = c.groups[MistEffect::customFalloff];
    densityGroup.fields[0] = addFloat(panel, "Density:", mist.density);
    alignControl(densityGroup.fields[0], sectionColumn, 0);
    // The density field's row, which the linear and custom Start fields align to, so all three
    // groups begin on the same row.
    const int groupRow = rowOf(densityGroup.fields[0]);
    densityGroup.button = panel.addEnvelopeButton(density, "Envelope", sectionColumn, 0);
    linearGroup.fields[0] = addFloat(panel, "Start:", mist.linearStart);
    alignControl(linearGroup.fields[0], linearColumn, groupRow);
    linearGroup.fields[1] = addFloat(panel, "End:", mist.linearEnd);
    alignControl(linearGroup.fields[1], linearColumn, 0);
    linearGroup.button = panel.addEnvelopeButton(linear, "Envelope", linearColumn, 0);
    customGroup.fields[0] = addFloat(panel, "Start:", mist.customStart);
    alignControl(customGroup.fields[0], customColumn, groupRow);
    customGroup.fields[1] = addFloat(panel, "Mid:", mist.customMid);
    alignControl(customGroup.fields[1], customColumn, 0);
    customGroup.fields[2] = addFloat(panel, "End:", mist.customEnd);
    alignControl(customGroup.fields[2], customColumn, 0);
    customGroup.button = panel.addEnvelopeButton(custom, "Envelope", customColumn, 0);
    // All three groups' fields are registered with their envelopes only after every group is
    // placed. Each envelope ghosts every field it drives.
    density.ghosts(densityGroup.fields[0]);
    for (HostControl* field : linearGroup.fields) linear.ghosts(field);
    for (HostControl* field : customGroup.fields) custom.ghosts(field);

    HostControl* comment = panel.add(editControlKind, textDesc(45), "User comment:");
    setTextValue(comment, mist.comment);
    setControlDraw(comment, drawDividerAbove, nullptr);

    // The envelopes first: their ghost() draws a field normally when there is no envelope, so a
    // section that hides the field must come after it.
    for (const PanelEnvelope* envelope :
         {&transparency, &colour, &layering, &density, &linear, &custom}) {
        envelope->ghostControls();
    }
    // Initial drawing covers only the two known colour codes, and neither redraws the envelope
    // button as live. From-image ghosts the colour field and button. Solid ghosts only the file
    // name, leaving the colour field as its envelope drew it.
    if (mist.colourMode == MistEffect::colourFromImage) {
        drawAs(c.colourField, drawGhosted);
        drawAs(c.colourButton, drawGhosted);
    } else if (mist.colourMode == MistEffect::solidColour) {
        drawAs(c.fileName, drawGhosted);
    }
    // With layering on, the envelope's own ghosting stays in place, so showLayering(true) is not
    // needed here.
    if (mist.layering == 0) showLayering(c, false);
    // Reads the falloff from the choice itself, falling back to the instance's code, and ghosts
    // every group except the chosen one.
    showFalloff(c, intValue(falloff, mist.falloff));

    panel.addHelpAndAbout("ref_mist.html");

    // Values are copied back only when open() reports true. Otherwise every setting and envelope
    // of the instance stays as it was.
    if (!panel.open()) return activateOK;
    mist.transparency = floatFrom(transparencyField, mist.transparency);
    // Each envelope slot takes its state back from its button right after its fields are read.
    envelopes[MistEffect::transparencyEnvelope].takeFromButton(transparencyButton);
    mist.affectAlpha = shortFrom(affectAlpha, mist.affectAlpha);
    mist.colourMode = shortFrom(colourMode, mist.colourMode);
    mist.colour = colourValue(c.colourField, mist.colour);
    envelopes[MistEffect::colourEnvelope].takeFromButton(c.colourButton);
    // With no file control, the image name is left alone instead of being set from the empty
    // fallback String.
    if (c.fileName != nullptr) mist.image.setImageName(textValue(c.fileName, String()));
    mist.layering = shortFrom(layeringToggle, mist.layering);
    mist.baseline = floatFrom(c.baseline, mist.baseline);
    mist.height = floatFrom(c.height, mist.height);
    envelopes[MistEffect::layeringEnvelope].takeFromButton(c.layeringButton);
    // Stored as the choice's index, which matches the Falloff codes through falloffNames' order.
    mist.falloff = shortFrom(falloff, mist.falloff);
    mist.density = floatFrom(densityGroup.fields[0], mist.density);
    envelopes[MistEffect::densityEnvelope].takeFromButton(densityGroup.button);
    mist.linearStart = floatFrom(linearGroup.fields[0], mist.linearStart);
    mist.linearEnd = floatFrom(linearGroup.fields[1], mist.linearEnd);
    envelopes[MistEffect::linearEnvelope].takeFromButton(linearGroup.button);
    mist.customStart = floatFrom(customGroup.fields[0], mist.customStart);
    mist.customMid = floatFrom(customGroup.fields[1], mist.customMid);
    mist.customEnd = floatFrom(customGroup.fields[2], mist.customEnd);
    envelopes[MistEffect::customEnvelope].takeFromButton(customGroup.button);
    mist.comment = textValue(comment, mist.comment);
    return activateOK;
}

}  // namespace

// Both interface servers, "PixelFilterInterface" and "ShaderInterface", edit the one instance type.
int activateMistPanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    // Both servers go through activateInterface, with panelRule and mistPanel, and the instance is
    // handed through to mistPanel. serverData is not used.
    return activateInterface(panelRule().sayingShortServicesError(), version, globalFunc, instance,
                             mistPanel);
}
