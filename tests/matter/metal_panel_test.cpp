// VelaMatter_Metal's panel through the loaded module: which fields the tint and the blurring
// leave live, where the "E" buttons and the preview's settings sit, OK and Cancel on the saved
// block, the preview's kept settings, and the swatch painting the settings not yet confirmed.
#include <string>
#include <vector>

#include "tests/matter/material_panel_fixture.h"

namespace {
using ::testing::ElementsAreArray;

// The title the fixture is given and the layout test expects the panel to carry.
constexpr char metalTitle[] = "VelaMatter Metal v1.0";

// One instance's settings, in the order block writes them; the defaults match what a new Metal
// instance saves: no tint, no blurring, 5 samples, a spread of 2 and the gold colour.
struct MetalSettings {
    int tint = 0;
    int blurring = 0;
    int samples = 5;
    float spread = 2;
    int colour[3] = {255, 224, 122};
    Channels spreadKeys;  // empty: no envelope
    Channels colourKeys;
    std::string comment;
};

class MetalPanelTest : public MaterialPanelTest {
protected:
    // Hands the fixture the shader's name and the title its panel should show.
    MetalPanelTest() : MaterialPanelTest("VelaMatter_Metal", metalTitle) {}

    // The shader's binary block, as it saves one.
    Bytes block(const MetalSettings& s) {
        // Three words, the spread as a real, the three colour words, then the spread's envelope
        // before the colour's, and the comment in a 256-byte field; a setting with empty keys
        // writes its envelope as absent.
        BinarySaveStream out;
        for (int word : {s.tint, s.blurring, s.samples}) writeWord(word, out.record());
        writeWord(s.spread, out.record());
        for (int channel : s.colour) writeWord(channel, out.record());
        writeEnvelopes({&s.spreadKeys, &s.colourKeys}, out);
        writeComment(s.comment.c_str(), 256, out.record());
        return withoutEnvelopeLabels(out.bytes());
    }
    // Lets a case start from a saved state built from s rather than from panel edits.
    void* instanceWith(const MetalSettings& s) { return MaterialPanelTest::instanceWith(block(s)); }

    // The colour field has no label: found by its place, the second control.
    PanelControl& colourField() { return number(2); }
    // The colour, its "E", "Spread:", its "E" and "Samples:".
    std::vector<int> modes() {
        // The order every case's mode list follows: 0 the colour, 1 its E, 2 the spread, 3 its E,
        // 4 the samples.
        return {colourField().state, control("E", 1).state, control("Spread:").state,
                control("E", 2).state, control("Samples:").state};
    }
};

// Non-empty keys turn an envelope on: one channel with two keys for the spread, and one channel
// per colour word for the tint colour.
const Channels spreadKeys{{{0, 6}, {10, 12}}};
const Channels colourKeys{{{0, 10}}, {{0, 20}}, {{0, 30}}};

// ---- Which fields are live ---------------------------------------------------------------------

TEST_F(MetalPanelTest, TheTintAndTheBlurringGhostTheirFieldsAndAnEnvelopeKeepsItsFieldGhosted) {
    const int n = drawNormal, g = drawGhosted;
    MetalSettings withColourEnvelope;
    withColourEnvelope.colourKeys = colourKeys;
    MetalSettings withSpreadEnvelope;
    withSpreadEnvelope.spreadKeys = spreadKeys;
    MetalSettings allLive;
    // Tint 2 is the solid colour, the one tint mode whose cases leave the colour field live.
    allLive.tint = 2;
    allLive.blurring = 1;
    MetalSettings allLiveUnderEnvelopes = allLive;
    allLiveUnderEnvelopes.colourKeys = colourKeys;
    allLiveUnderEnvelopes.spreadKeys = spreadKeys;
    struct Case {
        const char* what;
        MetalSettings start;
        std::vector<PanelStep> steps;
        std::vector<int> modes;
    };
    // Read across the cases: a solid tint makes the colour field and its E live, blurring makes
    // the spread, its E and the samples live, and an envelope then ghosts only its own field while
    // its E stays live.
    const Case cases[] = {
        {"a new instance", {}, {}, {g, g, g, g, g}},
        {"a solid colour", {}, {set("Reflection Tint", "Solid color:")}, {n, n, g, g, g}},
        {"a solid colour under its envelope",
         withColourEnvelope,
         {set("Reflection Tint", "Solid color:")},
         {g, n, g, g, g}},
        {"the surface's colour", {}, {set("Reflection Tint", "From surface")}, {g, g, g, g, g}},
        {"back to none",
         {},
         {set("Reflection Tint", "Solid color:"), set("Reflection Tint", "None")},
         {g, g, g, g, g}},
        {"blurring on", {}, {press("Reflection Blurring")}, {g, g, n, n, n}},
        {"blurring on under a spread envelope",
         withSpreadEnvelope,
         {press("Reflection Blurring")},
         {g, g, g, n, n}},
        {"blurring off again",
         {},
         {press("Reflection Blurring"), press("Reflection Blurring")},
         {g, g, g, g, g}},
        {"opened with both live", allLive, {}, {n, n, n, n, n}},
        {"opened with both live under envelopes", allLiveUnderEnvelopes, {}, {g, n, g, n, n}},
        {"opened ghosted under envelopes",
         [] {
             // Envelopes with both switches off: the switches ghost the E buttons as well, so all
             // five stay ghosted.
             MetalSettings s;
             s.colourKeys = colourKeys;
             s.spreadKeys = spreadKeys;
             return s;
         }(),
         {},
         {g, g, g, g, g}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* metal = instanceWith(c.start);
        std::vector<PanelStep> steps = c.steps;
        // Every case closes on Cancel, so no case changes its saved block, and the modes read
        // afterwards are the ones its steps left.
        steps.push_back(PanelStep::cancel());
        EXPECT_EQ(openPanel(metal, steps), activateOK);
        EXPECT_THAT(modes(), ElementsAreArray(c.modes));
        destroy(metal);
    }
}

// ---- Layout ------------------------------------------------------------------------------------

TEST_F(MetalPanelTest, TheButtonsBesideTheirFieldsAndThePreviewSettingsBesideTheSwatch) {
    void* metal = create();
    EXPECT_EQ(openPanel(metal, {PanelStep::drawPanel(), PanelStep::cancel()}), activateOK);
    EXPECT_EQ(panel().title, metalTitle);
    for (const char* label : {"Reflection Tint", "Spread:", "Samples:", "User Comment"}) {
        // Labelled fields line up at x 100; the unlabelled colour field starts further left, at
        // 90.
        EXPECT_EQ(fieldX(label), 100) << label;
    }
    EXPECT_EQ(colourField().frame.x, 90);
    EXPECT_EQ(control("Reflection Blurring").frame.x, 100);
    // The colour's E sits inside the right end of its field, 30 left of the field's edge and on
    // its row; the spread's E sits 1 past the spread field's right edge.
    EXPECT_EQ(control("E", 1).frame.x, colourField().frame.x + colourField().frame.width - 30);
    EXPECT_EQ(control("E", 1).frame.y, colourField().frame.y);
    const PanelControl& spread = control("Spread:");
    EXPECT_EQ(control("E", 2).frame.x, spread.frame.x + spread.frame.width + 1);
    EXPECT_EQ(control("E", 2).frame.y, spread.frame.y);

    const PanelControl& reflectivity = control("Reflectivity:");
    // The preview's settings form a second column at x 225, with Reflectivity on the swatch's row.
    EXPECT_EQ(fieldX("Reflectivity:"), 225);
    EXPECT_EQ(reflectivity.frame.y, control("Preview:").frame.y);
    EXPECT_EQ(reflectivity.desc.range.width, 75);
    // The host stacks each control 4 below the one before; the box sits 8 higher.
    EXPECT_EQ(control("Checkers").frame.x, 225);
    EXPECT_EQ(control("Checkers").frame.y,
              reflectivity.frame.y + reflectivity.frame.height + 4 - 8);
    EXPECT_EQ(control("Preview:").hot.width, swatchSize);
    destroy(metal);
}

// ---- OK and Cancel -----------------------------------------------------------------------------

TEST_F(MetalPanelTest, OkStoresEveryEditAndCancelLeavesTheBlockAsItWas) {
    MetalSettings before;
    before.tint = 1;
    before.blurring = 1;
    before.samples = 9;
    before.spread = 3.5f;
    before.colour[0] = 1;
    before.colour[1] = 2;
    before.colour[2] = 3;
    before.spreadKeys = spreadKeys;
    before.comment = "old";
    // Each editorAnswers step comes just before the press of the E it answers: the colour's editor
    // hands back colourKeys, and the spread's answer of -1 leaves the spread without the envelope
    // before had.
    const std::vector<PanelStep> edits = {
        set("Reflection Tint", "Solid color:"),
        setNumber(2, StepValue::of(40, 50, 60)),
        PanelStep::editorAnswers(1, colourKeys),
        press("E", 1),
        set("Spread:", 7.25),
        set("Samples:", 42),
        editorAnswers(-1),
        press("E", 2),
        press("Reflection Blurring"),
        set("User Comment", std::string(300, 'c')),
    };
    // Tint 2 from the Solid color choice, blurring 0 because the press toggled it off from 1, the
    // colour keys from the editor and no spread keys; the 300-character comment saves as its first
    // 255.
    MetalSettings after;
    after.tint = 2;
    after.blurring = 0;
    after.samples = 42;
    after.spread = 7.25f;
    after.colour[0] = 40;
    after.colour[1] = 50;
    after.colour[2] = 60;
    after.colourKeys = colourKeys;
    after.comment = std::string(255, 'c');

    // The same edits run on two fresh instances: OK must save block(after), and Cancel must leave
    // the bytes saved before the panel opened.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        void* metal = instanceWith(before);
        const Bytes saved = savedBytes(metal);
        std::vector<PanelStep> steps = edits;
        steps.push_back(ok ? PanelStep::ok() : PanelStep::cancel());
        EXPECT_EQ(openPanel(metal, steps), activateOK);
        EXPECT_EQ(savedBytes(metal), ok ? block(after) : saved);
        destroy(metal);
    }
}

TEST_F(MetalPanelTest, ThePreviewSettingsAreKeptAfterOkAndNotAfterCancel) {
    void* metal = create();
    // Reflectivity and Checkers are not part of block; what an OK confirms shows again on the next
    // opening of this instance.
    EXPECT_EQ(openPanel(metal, {set("Reflectivity:", 40), press("Checkers"), PanelStep::ok()}),
              activateOK);
    EXPECT_EQ(control("Reflectivity:").floating, 40);  // it opened on the module's 100
    EXPECT_EQ(control("Checkers").integer, 1);
    // The 70 and the second Checkers press are cancelled, so the third opening still shows 40 and
    // 1.
    EXPECT_EQ(openPanel(metal, {set("Reflectivity:", 70), press("Checkers"), PanelStep::cancel()}),
              activateOK);
    EXPECT_EQ(openPanel(metal, {PanelStep::cancel()}), activateOK);
    EXPECT_EQ(control("Reflectivity:").floating, 40);
    EXPECT_EQ(control("Checkers").integer, 1);
    destroy(metal);
}

TEST_F(MetalPanelTest, ThePanelOpensOnTheModulesPreviewSettings) {
    void* metal = create();
    EXPECT_EQ(openPanel(metal, {PanelStep::cancel()}), activateOK);
    // The module's starting preview settings: reflectivity 100 and no checkerboard.
    EXPECT_EQ(control("Reflectivity:").floating, 100);
    EXPECT_EQ(control("Checkers").integer, 0);
    destroy(metal);
}

// ---- The preview -------------------------------------------------------------------------------

TEST_F(MetalPanelTest, ThePreviewPaintsTheSettingsNotYetConfirmed) {
    MetalSettings solid;
    solid.tint = 2;
    void* metal = instanceWith(solid);
    const Bytes saved = savedBytes(metal);
    Paint gold, blue, unreflecting, checkered;
    // Each paintInto step paints the swatch at that point of the edits, before any OK; the final
    // Cancel still leaves the saved block unchanged.
    EXPECT_EQ(openPanel(metal, {paintInto(gold), setNumber(2, StepValue::of(0, 0, 255)),
                                paintInto(blue), set("Reflectivity:", 0), paintInto(unreflecting),
                                press("Checkers"), paintInto(checkered), PanelStep::cancel()}),
              activateOK);
    EXPECT_EQ(savedBytes(metal), saved);

    const Pixel centreGold = gold.at(0, 0), centreBlue = blue.at(0, 0);
    // Gold has more red than blue; once the colour becomes (0, 0, 255), blue wins.
    EXPECT_GT(centreGold[0], centreGold[2]);
    EXPECT_LT(centreBlue[0], centreBlue[2]);
    // Reflectivity 0 takes the reflection away, so the centre no longer shows the blue tint.
    EXPECT_NE(unreflecting.at(0, 0), centreBlue);
    // The unreflecting sphere is the swatch's own grey, lit.
    EXPECT_EQ(unreflecting.at(0, 0)[0], unreflecting.at(0, 0)[2]);
    // Round the sphere: black, then the checkerboard.
    EXPECT_EQ(unreflecting.at(-37, -37), (Pixel{0, 0, 0}));
    // (-37, -37) lies off the sphere: it is black before Checkers and one of the board's two greys
    // after.
    const Pixel corner = checkered.at(-37, -37);
    EXPECT_TRUE(corner == (Pixel{100, 100, 100}) || corner == (Pixel{200, 200, 200}));
    // With reflectivity 0 the sphere reflects nothing, so the checkerboard leaves its centre
    // unchanged.
    EXPECT_EQ(checkered.at(0, 0), unreflecting.at(0, 0));
    destroy(metal);
}

// ---- No panel ----------------------------------------------------------------------------------

TEST_F(MetalPanelTest, AHostWithoutAPanelLeavesTheInstanceAsItWas) {
    MetalSettings s;
    s.tint = 2;
    s.colourKeys = colourKeys;
    void* metal = instanceWith(s);
    const Bytes saved = savedBytes(metal);
    // The host answers the panel's creation with none; activating version 2 of the interface must
    // still answer activateOK and leave the block alone.
    host.panels.createAnswersNone = true;
    EXPECT_EQ(module.activate(shaderInterfaceClass, "VelaMatter_Metal", 2,
                              StandInHost::globalFunc(), metal),
              activateOK);
    EXPECT_EQ(savedBytes(metal), saved);
    destroy(metal);
}

}  // namespace
