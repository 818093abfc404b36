// VelaMatter_Glass's panel through the loaded module: its six sections as a new instance opens
// them and as their switches and modes show them, where the "E" buttons and the right-hand
// fields sit, OK and Cancel on the saved block, the preview's kept settings, the swatch painting
// the settings not yet confirmed, and the host tables its preview instance holds.
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/matter/material_panel_fixture.h"

namespace {
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr char glassTitle[] = "VelaMatter Glass v1.0";

// block() writes the words, floats and colour arrays in index order, then the comment, then the
// seven envelopes.
struct GlassSettings {
    // Tint active, tint source, transparency blur active, its samples, reflection blur active,
    // its samples, edge transparency mode, edge shadow mode, translucency mode.
    int words[9] = {0, 0, 0, 5, 0, 5, 1, 0, 0};
    // The two spreads, the edge transparency's middle, edge and shift, the edge shadow's, fixed
    // and scale.
    float floats[10] = {2, 2, 1, 0, 0.75f, 0.75f, 0, 0.25f, 0.5f, 1};
    // Default tint channels, each in the 0..255 range the tint envelope's description gives.
    int colour[3] = {217, 255, 242};
    std::string comment;
    // Tint, transparency spread, reflection spread, edge transparency, edge shadow, fixed, scale.
    Channels envelopes[7];
};

// drawErase is the tint source menu's (3) state while tint is off.
constexpr int n = drawNormal, g = drawGhosted, e = drawErase;

class GlassPanelTest : public MaterialPanelTest {
protected:
    GlassPanelTest() : MaterialPanelTest("VelaMatter_Glass", glassTitle) {}

    // Mirrors the Edge builder: the record order must match the module's read order for the OK
    // comparison to hold.
    Bytes block(const GlassSettings& s) {
        BinarySaveStream out;
        for (int word : s.words) writeWord(word, out.record());
        for (float value : s.floats) writeWord(value, out.record());
        for (int channel : s.colour) writeWord(channel, out.record());
        writeComment(s.comment.c_str(), 512, out.record());
        const Channels* const e = s.envelopes;
        writeEnvelopes({e, e + 1, e + 2, e + 3, e + 4, e + 5, e + 6}, out);
        return withoutEnvelopeLabels(out.bytes());
    }
    void* instanceWith(const GlassSettings& s) { return MaterialPanelTest::instanceWith(block(s)); }
};

// Three channels for the tint colour's red, green and blue.
const Channels tintKeys{{{0, 10}}, {{0, 20}}, {{0, 30}}};
// Three channels for an edge curve's middle, edge and shift.
const Channels curveKeys{{{0, 0.5}}, {{0, 0.25}}, {{0, 0.5}}};
// One channel for a spread, inside its 0..180 range.
const Channels spreadKeys{{{0, 4}}};

// ---- Which fields are live ---------------------------------------------------------------------

TEST_F(GlassPanelTest, ANewInstanceOpensWithEverySectionsValuesGhosted) {
    void* glass = create();
    EXPECT_EQ(openPanel(glass, {PanelStep::cancel()}), activateOK);
    std::vector<int> modes, expected;
    // Controls 1..40 on a new instance: the tint source menu (3) is erased, each section's value
    // fields and E buttons are ghosted, and everything else is normal.
    for (int i = 1; i <= 40; ++i) {
        modes.push_back(number(i).state);
        const bool ghosted = (i >= 4 && i <= 5) || (i >= 8 && i <= 10) || (i >= 13 && i <= 15) ||
                             (i >= 18 && i <= 21) || (i >= 24 && i <= 27) || (i >= 30 && i <= 33);
        expected.push_back(i == 3 ? e : ghosted ? g : n);
    }
    EXPECT_THAT(modes, ElementsAreArray(expected));
    EXPECT_EQ(number(1).text, "Transparency Tint");
    // Matches the default words[6] of 1.
    EXPECT_EQ(number(17).integer, 1);  // Fresnel
    EXPECT_THAT(number(29).items, ElementsAre("None", "Fixed", "Scale Transparency"));
    destroy(glass);
}

TEST_F(GlassPanelTest, EachSwitchAndModeShowsItsSectionAndAnEnvelopeKeepsItsFieldsGhosted) {
    GlassSettings tintOn;
    tintOn.words[0] = 1;
    // A tint source of 1 in the block opens with colour field 4 and its E button 5 live.
    GlassSettings solidTint = tintOn;
    solidTint.words[1] = 1;
    GlassSettings tintEnvelope = tintOn;
    tintEnvelope.envelopes[0] = tintKeys;
    GlassSettings curveEnvelope;
    curveEnvelope.envelopes[3] = curveKeys;
    GlassSettings spreadEnvelope;
    spreadEnvelope.envelopes[1] = spreadKeys;
    GlassSettings fixedMode;
    fixedMode.words[8] = 1;
    struct Case {
        const char* what;
        GlassSettings start;
        std::vector<PanelStep> steps;
        std::map<int, int> modes;  // by number
    };
    // The tint source menu is erased while tint is off and drawn once it is on. Field 4 is live
    // only for a solid colour with no tint envelope, while button 5 follows the source alone.
    const Case cases[] = {
        {"tint on", {}, {pressNumber(2)}, {{3, n}, {4, g}, {5, g}}},
        {"tint on with a solid colour", solidTint, {}, {{3, n}, {4, n}, {5, n}}},
        {"tint off", solidTint, {pressNumber(2)}, {{3, e}, {4, g}, {5, g}}},
        {"a solid colour", tintOn, {setNumber(3, "Solid Color:")}, {{4, n}, {5, n}}},
        {"a solid colour under its envelope",
         tintEnvelope,
         {setNumber(3, "Solid Color:")},
         {{4, g}, {5, n}}},
        {"the surface's colour", solidTint, {setNumber(3, "From Surface")}, {{4, g}, {5, n}}},
        {"transparency blurring on", {}, {pressNumber(7)}, {{8, n}, {9, n}, {10, n}, {13, g}}},
        {"transparency blurring under its envelope",
         spreadEnvelope,
         {pressNumber(7)},
         {{8, g}, {9, n}, {10, n}}},
        {"reflectivity blurring on", {}, {pressNumber(12)}, {{8, g}, {13, n}, {14, n}, {15, n}}},
        {"custom edge transparency",
         {},
         {setNumber(17, "Custom")},
         {{18, n}, {19, n}, {20, n}, {21, n}}},
        {"custom edge transparency under its envelope",
         curveEnvelope,
         {setNumber(17, "Custom")},
         {{18, n}, {19, g}, {20, g}, {21, g}}},
        {"edge transparency back to none",
         {},
         {setNumber(17, "Custom"), setNumber(17, "None")},
         {{18, g}, {19, g}, {20, g}, {21, g}}},
        {"custom edge shadow", {}, {setNumber(23, "Custom")}, {{24, n}, {25, n}, {26, n}, {27, n}}},
        {"fixed translucency", {}, {setNumber(29, "Fixed")}, {{30, n}, {31, n}, {32, g}, {33, g}}},
        {"opened on fixed translucency", fixedMode, {}, {{30, n}, {31, n}, {32, g}, {33, g}}},
        {"scaled translucency",
         fixedMode,
         {setNumber(29, "Scale Transparency")},
         {{30, g}, {31, g}, {32, n}, {33, n}}},
        {"no translucency",
         fixedMode,
         {setNumber(29, "None")},
         {{30, g}, {31, g}, {32, g}, {33, g}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* glass = instanceWith(c.start);
        std::vector<PanelStep> steps = c.steps;
        steps.push_back(PanelStep::cancel());
        EXPECT_EQ(openPanel(glass, steps), activateOK);
        std::map<int, int> modes;
        for (const auto& [number, mode] : c.modes) modes[number] = this->number(number).state;
        EXPECT_EQ(modes, c.modes);
        destroy(glass);
    }
}

TEST_F(GlassPanelTest, TheSurfacesColourLeavesTheTintButtonAsItWasDrawn) {
    GlassSettings s;
    s.words[0] = 1;
    s.words[1] = 1;
    void* glass = instanceWith(s);
    // Switching the source to From Surface ghosts field 4 without drawing button 5 again, so 5's
    // draw list stays empty.
    EXPECT_EQ(openPanel(glass, {setNumber(3, "From Surface"), PanelStep::cancel()}), activateOK);
    EXPECT_THAT(number(5).draws, ElementsAre());
    EXPECT_EQ(number(4).draws.back(), g);
    destroy(glass);
}

// ---- Layout ------------------------------------------------------------------------------------

TEST_F(GlassPanelTest, TheButtonsBesideTheirFieldsTheRightColumnAndTheDividers) {
    void* glass = create();
    EXPECT_EQ(openPanel(glass, {PanelStep::drawPanel(), PanelStep::cancel()}), activateOK);
    EXPECT_EQ(panel().title, glassTitle);
    const auto rightEdge = [&](int field) {
        return number(field).frame.x + number(field).frame.width;
    };
    // The tint E button sits 30 pixels in from its colour field's right end, on the field's row.
    EXPECT_EQ(number(5).frame.x, rightEdge(4) - 30);
    EXPECT_EQ(number(5).frame.y, number(4).frame.y);
    // These E buttons start exactly where their field ends, on the same row.
    for (const auto& [button, field] : std::map<int, int>{{9, 8}, {14, 13}, {31, 30}, {33, 32}}) {
        SCOPED_TRACE(button);
        EXPECT_EQ(number(button).frame.x, rightEdge(field));
        EXPECT_EQ(number(button).frame.y, number(field).frame.y);
    }
    // Frame x plus label width is 300, so each of these right-column fields begins at x 300 on the
    // row of the field paired with it.
    for (const auto& [right, row] : std::map<int, int>{{10, 8}, {15, 13}, {20, 19}, {26, 25}}) {
        SCOPED_TRACE(right);
        EXPECT_EQ(number(right).frame.x + number(right).labelWidth, 300);
        EXPECT_EQ(number(right).frame.y, number(row).frame.y);
    }
    EXPECT_EQ(number(19).desc.range.width, 75);
    EXPECT_EQ(number(18).frame.x, 300);
    EXPECT_EQ(number(18).frame.y, number(17).frame.y);
    EXPECT_EQ(fieldX("Transparency:"), 300);
    EXPECT_EQ(control("Transparency:").frame.y, control("Preview:").frame.y);

    std::set<int> dividers;
    for (const DrawCall& call : host.panels.drawing()) {
        // Horizontal borders of height 0 are the dividers, each drawn one pixel above the row of
        // the control below it, hence y + 1.
        if (call.kind == DrawCall::border && call.height == 0) dividers.insert(call.y + 1);
    }
    std::set<int> expected;
    // Seven dividers, one above each of these controls.
    for (int divided : {6, 11, 16, 22, 28, 34, 35}) expected.insert(number(divided).frame.y);
    EXPECT_EQ(dividers, expected);
    destroy(glass);
}

TEST_F(GlassPanelTest, EachEnvelopeButtonHandsTheEditorItsDescription) {
    GlassSettings allLive;
    allLive.words[0] = 1;
    allLive.words[1] = 1;
    allLive.words[2] = allLive.words[4] = 1;
    // Edge transparency 2 and edge shadow 1 are the Custom entries, as the OK test's after block
    // shows, so their E buttons 18 and 24 are shown.
    allLive.words[6] = 2;
    allLive.words[7] = 1;
    void* glass = instanceWith(allLive);
    std::vector<PanelStep> steps;
    // An editorAnswers step goes ahead of every press so each opened editor has a scripted answer.
    // The descriptions come back in press order.
    for (int button : {5, 9, 14, 18, 24, 31, 33}) {
        steps.push_back(editorAnswers(0));
        steps.push_back(pressNumber(button));
    }
    steps.push_back(PanelStep::cancel());
    EXPECT_EQ(openPanel(glass, steps), activateOK);
    EXPECT_THAT(editorDescriptions(),
                ElementsAre("Tint color: Red 0..255 Green 0..255 Blue 0..255",
                            "Transparency blur: Spread 0..180", "Reflection blur: Spread 0..180",
                            "Edge Transparency: Middle 0..1 Edge 0..1 Shift 0..1",
                            "Edge Shadow: Middle 0..1 Edge 0..1 Shift 0..1",
                            "Translucency: Fixed 0..1", "Translucency: Scale Transparency 0..1"));
    destroy(glass);
}

// ---- OK and Cancel -----------------------------------------------------------------------------

TEST_F(GlassPanelTest, OkStoresEverySectionAndCancelLeavesTheBlockAsItWas) {
    GlassSettings before;
    before.words[1] = 1;
    before.words[2] = 1;
    before.words[3] = 7;
    before.words[8] = 1;
    before.floats[0] = 3;
    before.envelopes[1] = spreadKeys;
    before.comment = "old";
    // An index of 2 on set reaches the second control with that label, here the reflection's
    // Spread and Samples. editorAnswers(-1) ahead of button 9 empties the transparency spread
    // envelope that before had keyed, and pressing 7 turns transparency blur off while its Samples
    // of 11 is kept.
    const std::vector<PanelStep> edits = {
        pressNumber(2),
        setNumber(4, StepValue::of(40, 50, 60)),
        PanelStep::editorAnswers(1, tintKeys),
        pressNumber(5),
        set("Spread:", 6.5),
        editorAnswers(-1),
        pressNumber(9),
        set("Samples:", 11),
        pressNumber(7),
        pressNumber(12),
        set("Spread:", 1.5, 2),
        set("Samples:", 20, 2),
        setNumber(17, "Custom"),
        set("Middle:", 75),
        set("Edge:", 20),
        set("Shift:", 0.5),
        setNumber(23, "Custom"),
        PanelStep::editorAnswers(1, curveKeys),
        pressNumber(24),
        setNumber(29, "Scale Transparency"),
        set("Scale:", 0.25),
        set("User comment:", std::string(300, 'c')),
    };
    GlassSettings after;
    const int words[9] = {1, 1, 0, 11, 1, 20, 2, 1, 2};
    std::copy(std::begin(words), std::end(words), after.words);
    // Middle 75 and Edge 20 arrive as 0.75 and 0.2, so those fields are stored divided by 100.
    // Shift 0.5 and Scale 0.25 are stored as typed.
    const float floats[10] = {6.5f, 1.5f, 0.75f, 0.2f, 0.5f, 0.75f, 0, 0.25f, 0.5f, 0.25f};
    std::copy(std::begin(floats), std::end(floats), after.floats);
    after.colour[0] = 40;
    after.colour[1] = 50;
    after.colour[2] = 60;
    // 300 characters are typed and 255 are kept.
    after.comment = std::string(255, 'c');
    after.envelopes[0] = tintKeys;
    // The tint keys, answered at button 5, land in envelope 0. The curve keys, answered at the
    // edge shadow's E (24), land in envelope 4.
    after.envelopes[4] = curveKeys;

    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        void* glass = instanceWith(before);
        const Bytes saved = savedBytes(glass);
        std::vector<PanelStep> steps = edits;
        steps.push_back(ok ? PanelStep::ok() : PanelStep::cancel());
        EXPECT_EQ(openPanel(glass, steps), activateOK);
        EXPECT_EQ(savedBytes(glass), ok ? block(after) : saved);
        destroy(glass);
    }
}

TEST_F(GlassPanelTest, SamplesAreHeldToTheSlidersRangeNotWrappedIntoTheirWord) {
    GlassSettings before;
    before.words[2] = 1;
    before.words[4] = 1;
    GlassSettings after = before;
    // Samples typed outside the slider's range are held to its ends: 70000 saves as 999, and -5 on
    // the second Samples control saves as 1.
    after.words[3] = 999;
    after.words[5] = 1;
    void* glass = instanceWith(before);
    EXPECT_EQ(openPanel(glass, {set("Samples:", 70000), set("Samples:", -5, 2), PanelStep::ok()}),
              activateOK);
    EXPECT_EQ(savedBytes(glass), block(after));
    destroy(glass);
}

TEST_F(GlassPanelTest, ThePreviewSettingsAreKeptAfterOkAndNotAfterCancel) {
    void* glass = create();
    // A new instance's preview opens at transparency 50, refractive index 1.7 and checkers off.
    EXPECT_EQ(openPanel(glass, {PanelStep::cancel()}), activateOK);
    EXPECT_EQ(control("Transparency:").floating, 50);
    EXPECT_FLOAT_EQ(static_cast<float>(control("Refractive Index:").floating), 1.7f);
    EXPECT_EQ(control("Checkers").integer, 0);
    EXPECT_EQ(openPanel(glass, {set("Transparency:", 30), set("Refractive Index:", 1.33),
                                press("Checkers"), PanelStep::ok()}),
              activateOK);
    EXPECT_EQ(openPanel(glass, {set("Transparency:", 80), set("Refractive Index:", 2.5),
                                press("Checkers"), PanelStep::cancel()}),
              activateOK);
    // OK kept 30, 1.33 and checkers on. The later Cancel discarded 80 and 2.5, and pressing
    // Checkers a second time is discarded too.
    EXPECT_EQ(openPanel(glass, {PanelStep::cancel()}), activateOK);
    EXPECT_EQ(control("Transparency:").floating, 30);
    EXPECT_FLOAT_EQ(static_cast<float>(control("Refractive Index:").floating), 1.33f);
    EXPECT_EQ(control("Checkers").integer, 1);
    destroy(glass);
}

// ---- The preview -------------------------------------------------------------------------------

TEST_F(GlassPanelTest, ThePreviewPaintsTheSettingsNotYetConfirmed) {
    GlassSettings solid;
    solid.words[0] = 1;
    solid.words[1] = 1;
    // A solid tint makes colour field 4 live, so setting it to pure red must change the swatch.
    void* glass = instanceWith(solid);
    const Bytes saved = savedBytes(glass);
    Paint first, red, bent;
    EXPECT_EQ(
        openPanel(glass, {paintInto(first), setNumber(4, StepValue::of(255, 0, 0)), paintInto(red),
                          set("Refractive Index:", 1.0), paintInto(bent), PanelStep::cancel()}),
        activateOK);
    // The tint and index reach only the preview; after Cancel the saved block is unchanged.
    EXPECT_EQ(savedBytes(glass), saved);
    EXPECT_NE(red.pixels, first.pixels);
    // After the red tint, the centre pixel's red channel must exceed its green.
    EXPECT_GT(red.at(0, 0)[0], red.at(0, 0)[1]);
    // A refractive index of 1.0 must change the picture again.
    EXPECT_NE(bent.pixels, red.pixels);
    destroy(glass);
}

// ---- The host's tables and a host without a panel ----------------------------------------------

TEST_F(GlassPanelTest, ThePreviewTakesItsTablesThroughThePanelsLookupAndGivesThemBackThere) {
    void* glass = create();
    const ServedScene scene(host, litScene);
    expectPreviewTablesThroughSecondLookup(glass);
    // The instance was made before the scene: these are the preview's alone.
    EXPECT_EQ(host.globals.acquires("LW Item Info"), 1);
    EXPECT_EQ(host.globals.acquires("LW Light Info 2"), 1);
    destroy(glass);
}

TEST_F(GlassPanelTest, AHostWithoutAPanelLeavesTheInstanceAsItWas) {
    GlassSettings s;
    s.words[0] = 1;
    s.envelopes[3] = curveKeys;
    void* glass = instanceWith(s);
    const Bytes saved = savedBytes(glass);
    // The host's panel creation now answers none. Activation must still report activateOK and
    // leave the settings untouched.
    host.panels.createAnswersNone = true;
    EXPECT_EQ(module.activate(shaderInterfaceClass, "VelaMatter_Glass", 2,
                              StandInHost::globalFunc(), glass),
              activateOK);
    EXPECT_EQ(savedBytes(glass), saved);
    destroy(glass);
    // Every table taken during the failed opening must have been released once the instance is
    // destroyed.
    for (const char* name : {"LW Item Info", "LW Light Info 2"}) {
        EXPECT_EQ(host.globals.acquires(name), host.globals.releases(name)) << name;
    }
}

}  // namespace
