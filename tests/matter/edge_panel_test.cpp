// VelaMatter_Edge's panel through the loaded module: its terms ghosted while off and shown as
// their switches turn on, the descriptions its envelope buttons hand the editor, OK and Cancel on
// the saved block, the preview's settings at every opening, the swatch painting the profile not
// yet confirmed, and the host tables its preview instance holds.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/matter/material_panel_fixture.h"

namespace {
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Not;

// Compared with panel().title once a new instance has drawn its panel.
constexpr char edgeTitle[] = "VelaMatter Edge v1.0";

// A profile's or a shadow's term, as the block holds it.
struct Term {
    // Both switches start at 0, so a block built from these defaults opens with the term's values
    // ghosted. The Case table and the new-instance test build on that.
    int colourActive = 0;
    float colourInfluence = 0.5f;
    int noiseActive = 0;
    float noiseInfluence = 0.5f, roughness = 0.5f, scale = 2.0f;
    int worldCoordinates = 0;
};

// block() writes these fields in declaration order: amounts and terms, then the comment, then the
// envelopes.
struct EdgeSettings {
    float profileAmount = 0, profileBlur = 0;
    Term profile;
    float shadowAmount = 0;
    Term shadow;
    // Written into a 512-byte record. Of a longer entry the panel keeps only 255 characters, as
    // the OK test checks.
    std::string comment;
    // Profile, profile noise, profile colour, shadow, shadow noise, shadow colour.
    Channels envelopes[6];
};

// Short names for the draw states that the expectation tables compare against number(i).state.
constexpr int n = drawNormal, g = drawGhosted;

// Binds the shared material-panel harness to the Edge module and its title, and adds a block
// builder for EdgeSettings.
class EdgePanelTest : public MaterialPanelTest {
protected:
    EdgePanelTest() : MaterialPanelTest("VelaMatter_Edge", edgeTitle) {}

    // The record order must match what the module reads: profile amount and blur, the profile
    // term, shadow amount, the shadow term, the comment, then the six envelopes. Moving any call
    // shifts every later field and breaks the byte-for-byte OK comparison.
    Bytes block(const EdgeSettings& s) {
        BinarySaveStream out;
        // Each term is seven records: colour switch, colour influence, noise switch, three noise
        // floats, then the world-coordinates switch.
        const auto term = [&](const Term& t) {
            writeWord(t.colourActive, out.record());
            writeWord(t.colourInfluence, out.record());
            writeWord(t.noiseActive, out.record());
            // The noise floats go out in Term's order, the same order the noise envelope's editor
            // description lists them: Influence, Roughness, Scale.
            for (float value : {t.noiseInfluence, t.roughness, t.scale}) {
                writeWord(value, out.record());
            }
            writeWord(t.worldCoordinates, out.record());
        };
        writeWord(s.profileAmount, out.record());
        writeWord(s.profileBlur, out.record());
        term(s.profile);
        writeWord(s.shadowAmount, out.record());
        term(s.shadow);
        // The comment takes a fixed 512-byte record whatever its length.
        writeComment(s.comment.c_str(), 512, out.record());
        const Channels* const e = s.envelopes;
        // The slot order follows the EdgeSettings field comment. Index 1 is the profile noise
        // envelope, 3 the shadow amount and 5 the shadow colour.
        writeEnvelopes({e, e + 1, e + 2, e + 3, e + 4, e + 5}, out);
        return withoutEnvelopeLabels(out.bytes());
    }
    // Returns an instance already loaded with this block. Each test destroys it itself.
    void* instanceWith(const EdgeSettings& s) { return MaterialPanelTest::instanceWith(block(s)); }
};

// Three channels of one key each, one per noise value (influence, roughness, scale). The 4 lies
// inside the scale's 0..10 range.
const Channels noiseKeys{{{0, 0.25}}, {{0, 0.75}}, {{0, 4}}};
// One channel for a one-value envelope such as a colour influence or the shadow amount.
const Channels oneKey{{{0, 0.5}}};

// ---- Which fields are live ---------------------------------------------------------------------

TEST_F(EdgePanelTest, ATermsValuesAreLiveOnlyWhileItIsOnAndNoEnvelopeDrivesThem) {
    // Keys on envelope 1 mean that pressing the profile noise switch (7) makes its E button (8)
    // live while its three values (9..11) stay ghosted.
    EdgeSettings profileNoiseEnvelope;
    profileNoiseEnvelope.envelopes[1] = noiseKeys;
    EdgeSettings colourEnvelope;
    colourEnvelope.envelopes[2] = oneKey;
    // Envelope 0 carries two channels for profile amount and blur, and envelope 3 one for shadow
    // amount. The fields they drive (4, 5 and 19) must open ghosted.
    EdgeSettings overallEnvelopes;
    overallEnvelopes.envelopes[0] = Channels{{{0, 0.5}}, {{0, 0.5}}};
    overallEnvelopes.envelopes[3] = oneKey;
    // Every switch is on in the block itself, so the terms must show live on opening without any
    // press.
    EdgeSettings allOn;
    allOn.profile.noiseActive = allOn.profile.colourActive = 1;
    allOn.shadow.noiseActive = allOn.shadow.colourActive = 1;
    // Each case gives a starting block, the panel steps to run, and the states expected of just
    // the listed controls.
    struct Case {
        const char* what;
        EdgeSettings start;
        std::vector<PanelStep> steps;
        std::map<int, int> modes;  // by number
    };
    // Several cases also check the other section's matching field (22, 8, 28, 14) stays ghosted,
    // showing one switch never wakes another section. Pressing 7 twice shows that switching off
    // ghosts the values again.
    const Case cases[] = {
        {"profile noise on", {}, {pressNumber(7)}, {{8, n}, {9, n}, {10, n}, {11, n}, {22, g}}},
        {"profile noise on under its envelope",
         profileNoiseEnvelope,
         {pressNumber(7)},
         {{8, n}, {9, g}, {10, g}, {11, g}}},
        {"profile noise off again",
         {},
         {pressNumber(7), pressNumber(7)},
         {{8, g}, {9, g}, {10, g}, {11, g}}},
        {"profile colour on", {}, {pressNumber(13)}, {{14, n}, {15, n}, {28, g}}},
        {"profile colour on under its envelope",
         colourEnvelope,
         {pressNumber(13)},
         {{14, g}, {15, n}}},
        {"shadow noise on", {}, {pressNumber(21)}, {{22, n}, {23, n}, {24, n}, {25, n}, {8, g}}},
        {"shadow colour on", {}, {pressNumber(27)}, {{28, n}, {29, n}, {14, g}}},
        {"opened with every term on",
         allOn,
         {},
         {{8, n}, {9, n}, {14, n}, {15, n}, {22, n}, {25, n}, {28, n}, {29, n}}},
        {"the overall envelopes ghost their values",
         overallEnvelopes,
         {},
         {{3, n}, {4, g}, {5, g}, {18, n}, {19, g}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* edge = instanceWith(c.start);
        std::vector<PanelStep> steps = c.steps;
        // Cancel ends every case so nothing is written back; openPanel still reports activateOK.
        steps.push_back(PanelStep::cancel());
        EXPECT_EQ(openPanel(edge, steps), activateOK);
        std::map<int, int> modes;
        // this->number is needed because the structured binding named number hides the member
        // function. Only the controls named in the case are read.
        for (const auto& [number, mode] : c.modes) modes[number] = this->number(number).state;
        EXPECT_EQ(modes, c.modes);
        // The overall sections' buttons are never ghosted.
        EXPECT_THAT(number(3).draws, Not(Contains(g)));
        EXPECT_THAT(number(18).draws, Not(Contains(g)));
        destroy(edge);
    }
}

// A fresh instance has every switch off. Among controls 1..35, the four terms' values and E
// buttons are ghosted and all the others are drawn normally.
TEST_F(EdgePanelTest, ANewInstanceOpensWithEveryTermGhosted) {
    void* edge = create();
    EXPECT_EQ(openPanel(edge, {PanelStep::drawPanel(), PanelStep::cancel()}), activateOK);
    std::vector<int> modes, expected;
    for (int i = 1; i <= 35; ++i) {
        modes.push_back(number(i).state);
        // The ghosted ranges: profile noise 8..11, profile colour 14..15, shadow noise 22..25,
        // shadow colour 28..29.
        const bool ghosted =
            (i >= 8 && i <= 11) || i == 14 || i == 15 || (i >= 22 && i <= 25) || i == 28 || i == 29;
        expected.push_back(ghosted ? g : n);
    }
    EXPECT_THAT(modes, ElementsAreArray(expected));
    EXPECT_EQ(panel().title, edgeTitle);
    EXPECT_EQ(number(26).text, "Shadow Color Effect");
    // The colour term's "E" just right of its field, both on the switch's row.
    EXPECT_EQ(number(15).frame.x, number(14).frame.x + number(14).frame.width + 2);
    EXPECT_EQ(number(14).frame.y, number(13).frame.y);
    EXPECT_EQ(number(15).frame.y, number(13).frame.y);
    // Two controls share the label Influence:, and the second one's field must start at x 300.
    EXPECT_EQ(fieldX("Influence:", 2), 300);
    EXPECT_EQ(fieldX("Sample size:"), 225);
    // The preview's sample size must sit on the same row as the Preview: control.
    EXPECT_EQ(control("Sample size:").frame.y, control("Preview:").frame.y);
    destroy(edge);
}

// Only profile noise is on, so its E button (8) is live. Button 3, the profile's overall E, is
// never ghosted and supplies the second description.
TEST_F(EdgePanelTest, TheNoiseEnvelopeOffersInfluenceRoughnessAndScaleInThatOrder) {
    EdgeSettings s;
    s.profile.noiseActive = 1;
    void* edge = instanceWith(s);
    // An editorAnswers step is queued ahead of each press, so the editor that press opens has a
    // scripted answer.
    EXPECT_EQ(openPanel(edge, {editorAnswers(0), pressNumber(8), editorAnswers(0), pressNumber(3),
                               PanelStep::cancel()}),
              activateOK);
    // Descriptions arrive in press order, each listing the envelope's channels with their ranges.
    EXPECT_THAT(editorDescriptions(),
                ElementsAre("Profile Noise Effect: Influence 0..1 Roughness 0..1 Scale 0..10",
                            "Profile Overall: Amount 0..1 Blur 0..1"));
    destroy(edge);
}

// ---- OK and Cancel -----------------------------------------------------------------------------

TEST_F(EdgePanelTest, OkStoresEverySectionAndCancelLeavesTheBlockAsItWas) {
    // The starting block differs from after in several sections, so a Cancel that wrote anything
    // back would show.
    EdgeSettings before;
    before.profileAmount = 20;
    before.shadow.noiseActive = 1;
    before.envelopes[4] = noiseKeys;
    before.comment = "old";
    // editorAnswers(-1) ahead of the shadow noise E (22) empties envelope 4, which before had
    // keyed. Each other editorAnswers fills the envelope of the E pressed right after it: 3 for
    // envelope 0, 29 for envelope 5.
    const std::vector<PanelStep> edits = {
        pressNumber(2),     PanelStep::editorAnswers(1, Channels{{{0, 0.5}}, {{0, 0.25}}}),
        pressNumber(3),     setNumber(4, 50),
        setNumber(5, 3),    pressNumber(7),
        setNumber(9, 0.1),  setNumber(10, 0.2),
        setNumber(11, 3),   pressNumber(13),
        setNumber(14, 0.9), pressNumber(17),
        setNumber(19, 0.6), editorAnswers(-1),
        pressNumber(22),    setNumber(23, 0.3),
        setNumber(24, 0.4), setNumber(25, 5),
        pressNumber(27),    editorAnswers(1, {{0, 0.7}}),
        pressNumber(29),    set("User comment:", std::string(300, 'c')),
    };
    EdgeSettings after;
    after.profileAmount = 50;
    after.profileBlur = 3;
    // Brace order follows Term: colour active, colour influence, noise active, noise influence,
    // roughness, scale, world.
    after.profile = {1, 0.9f, 1, 0.1f, 0.2f, 3, 1};
    after.shadowAmount = 0.6f;
    // The shadow colour influence stays at its 0.5 default because no edit sets it.
    after.shadow = {1, 0.5f, 1, 0.3f, 0.4f, 5, 1};
    // 300 characters are typed and 255 are kept.
    after.comment = std::string(255, 'c');
    after.envelopes[0] = Channels{{{0, 0.5}}, {{0, 0.25}}};
    after.envelopes[5] = Channels{{{0, 0.7}}};

    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        void* edge = instanceWith(before);
        // The snapshot comes from the instance itself, so Cancel is compared with what the module
        // saves rather than with block(before).
        const Bytes saved = savedBytes(edge);
        std::vector<PanelStep> steps = edits;
        steps.push_back(ok ? PanelStep::ok() : PanelStep::cancel());
        EXPECT_EQ(openPanel(edge, steps), activateOK);
        EXPECT_EQ(savedBytes(edge), ok ? block(after) : saved);
        destroy(edge);
    }
}

// A sample size of 2.5 and Checkers on, both confirmed with OK, must be back at 1.0 and off at the
// next opening.
TEST_F(EdgePanelTest, ThePreviewSettingsStartAfreshAtEveryOpening) {
    void* edge = create();
    EXPECT_EQ(openPanel(edge, {set("Sample size:", 2.5), press("Checkers"), PanelStep::ok()}),
              activateOK);
    EXPECT_EQ(openPanel(edge, {PanelStep::cancel()}), activateOK);
    EXPECT_EQ(control("Sample size:").floating, 1.0);
    EXPECT_EQ(control("Checkers").integer, 0);
    destroy(edge);
}

// ---- The preview -------------------------------------------------------------------------------

TEST_F(EdgePanelTest, ThePreviewShowsTheProfileNotYetConfirmed) {
    void* edge = create();
    const Bytes saved = savedBytes(edge);
    Paint plain, checkered, faded;
    // Clears the lookup log just before the checkered paint. The loop below then sees only the
    // lookups made while painting and setting Amount.
    const auto clearLookups =
        PanelStep::calling([&](PanelServices&, PanelId) { host.globals.clearLog(); });
    EXPECT_EQ(
        openPanel(edge, {paintInto(plain), press("Checkers"), clearLookups, paintInto(checkered),
                         set("Amount:", 50), paintInto(faded), PanelStep::cancel()}),
        activateOK);
    for (const GlobalRegistry::Lookup& lookup : host.globals.lookups()) {
        EXPECT_NE(lookup.name, "VelaTools_Services");
    }
    // Amount reaches only the preview; after Cancel the saved block is unchanged.
    EXPECT_EQ(savedBytes(edge), saved);
    // Amount 0 and blur 0: an opaque sphere, the checkerboard only round it.
    for (const auto& [dx, dy] : {std::pair{0, 0}, {18, 0}, {0, -30}}) {
        EXPECT_EQ(checkered.at(dx, dy), plain.at(dx, dy)) << dx << ", " << dy;
    }
    EXPECT_NE(checkered.at(-37, -37), plain.at(-37, -37));
    // Amount 50: clear halfway to the rim, the centre still the sphere's.
    const Pixel halfway = faded.at(18, 0);
    // Either checker shade may fall under that pixel, so both grey levels are accepted.
    EXPECT_TRUE(halfway == (Pixel{100, 100, 100}) || halfway == (Pixel{200, 200, 200}));
    EXPECT_EQ(faded.at(0, 0), checkered.at(0, 0));
    destroy(edge);
}

// ---- The host's tables and a host without a panel ----------------------------------------------

TEST_F(EdgePanelTest, ThePreviewTakesItsTablesThroughThePanelsLookupAndGivesThemBackThere) {
    EdgeSettings s;
    s.profile.noiseActive = 1;
    void* edge = instanceWith(s);
    // From here the host serves litScene for the rest of the test.
    const ServedScene scene(host, litScene);
    expectPreviewTablesThroughSecondLookup(edge);
    // The instance was made before the scene: these are the preview's alone.
    EXPECT_EQ(host.globals.acquires("LW Item Info"), 1);
    EXPECT_EQ(host.globals.acquires("LW Light Info 2"), 1);
    destroy(edge);
}

TEST_F(EdgePanelTest, AHostWithoutAPanelLeavesTheInstanceAsItWas) {
    EdgeSettings s;
    s.profileAmount = 30;
    s.envelopes[1] = noiseKeys;
    void* edge = instanceWith(s);
    const Bytes saved = savedBytes(edge);
    // The host's panel creation now answers none. Activation must still report activateOK and
    // leave the settings untouched.
    host.panels.createAnswersNone = true;
    EXPECT_EQ(module.activate(shaderInterfaceClass, "VelaMatter_Edge", 2, StandInHost::globalFunc(),
                              edge),
              activateOK);
    EXPECT_EQ(savedBytes(edge), saved);
    destroy(edge);
    // Every table taken during the failed opening must have been released once the instance is
    // destroyed.
    for (const char* name : {"LW Item Info", "LW Light Info 2"}) {
        EXPECT_EQ(host.globals.acquires(name), host.globals.releases(name)) << name;
    }
}

}  // namespace
