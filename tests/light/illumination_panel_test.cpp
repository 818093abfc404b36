// VelaLight_Illumination's panel through the loaded module: the falloff choice and its two
// groups, OK and Cancel on the saved block, the host's lookup, layout and Help.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "library/settings_io.h"
#include "tests/light/effect_panel_fixture.h"

namespace {
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr char illuminationTitle[] = "VelaLight Illumination v1.0";
using Bytes = std::vector<std::uint8_t>;
using Channels = std::vector<EnvelopeChannel>;

// The seven controls between "Falloff:" and "User comment:".
struct GroupControl {
    // Label shared by the controls being told apart.
    const char* label;
    // Which occurrence of the label, counting from 1; "Envelope" appears once in each group.
    int nth;
};
// Linear group first (its envelope button, then start and end), then the custom group; groupModes
// reports states in this order.
const GroupControl groupControls[] = {
    {"Envelope", 1},      {"Linear start:", 1},  {"Linear end:", 1}, {"Envelope", 2},
    {"Custom start:", 1}, {"Custom middle:", 1}, {"Custom end:", 1}};

struct Settings {
    float brightness = 1;
    // Index into None, Realistic, Linear and Custom, the order the Falloff choice lists them.
    int falloff = 0;
    // Linear start and end, then custom start, middle and end; the defaults match a new instance's
    // fields.
    float distances[5] = {0, 100, 0, 2, 100};
    const char* comment = "";
    // Brightness, linear, custom; an empty one is no envelope.
    Channels envelopes[3];
};

class IlluminationPanelTest : public EffectPanelFixture {
protected:
    IlluminationPanelTest()
        : EffectPanelFixture(shaderHandlerClass, shaderInterfaceClass, "VelaLight_Illumination", 2,
                             illuminationTitle) {}

    // The shader's binary block, as it saves one.
    Bytes block(const Settings& s) {
        BinarySaveStream out;
        // Brightness, falloff, the five distances and a 512-byte comment come first, then one flag
        // word per envelope, followed by that envelope's own block only when the flag is 1.
        writeWord(s.brightness, out.record());
        writeWord(s.falloff, out.record());
        for (float distance : s.distances) writeWord(distance, out.record());
        writeComment(s.comment, 512, out.record());
        for (const Channels& channels : s.envelopes) {
            writeWord(channels.empty() ? 0 : 1, out.record());
            if (channels.empty()) continue;
            // The envelope is made, saved and destroyed at once, so building an expected block
            // leaves nothing alive in the host.
            const EnvelopeHandle envelope = host.envelopes.create(channels);
            host.envelopes.save(envelope, out.record());
            host.envelopes.destroy(envelope);
        }
        // Stripped the same way as savedBytes, so expected and saved blocks compare byte for byte.
        return withoutEnvelopeLabels(out.bytes());
    }
    void* instanceWith(const Settings& s) {
        void* illumination = create();
        const Bytes bytes = block(s);
        loadBinary(illumination, bytes);
        // The round trip is checked first, so later differences come from the panel.
        EXPECT_EQ(savedBytes(illumination), bytes);
        return illumination;
    }
    Bytes savedBytes(void* instance) { return withoutEnvelopeLabels(savedBinary(instance)); }
    // One state per group control, in groupControls order, read after the panel's last draw.
    std::vector<int> groupModes() {
        std::vector<int> modes;
        for (const GroupControl& c : groupControls) modes.push_back(control(c.label, c.nth).state);
        return modes;
    }
};

// Two channels for the linear envelope, three for the custom one, and a single two-key channel for
// brightness.
const Channels linearKeys{{{0, 1}}, {{0, 9}}};
const Channels customKeys{{{0, 1}}, {{0, 3}}, {{0, 9}}};
const Channels brightnessKeys{{{0, 2}, {1, 4}}};

// ---- Opening and the choice --------------------------------------------------------------------

TEST_F(IlluminationPanelTest, ANewInstanceOpensOnNoneWithBothGroupsGhosted) {
    void* illumination = create();
    EXPECT_EQ(openPanel(illumination, {PanelStep::cancel()}), activateOK);
    EXPECT_EQ(control("Brightness multiplier:").floating, 1.0);
    EXPECT_EQ(control("Falloff:").integer, 0);
    EXPECT_THAT(control("Falloff:").items, ElementsAre("None", "Realistic", "Linear", "Custom"));
    const double distances[] = {0, 100, 0, 2, 100};
    for (int i = 0; i < 5; ++i) {
        // Maps distance i to its field: i = 0 and 1 pick Linear start and end at 1 and 2, and i =
        // 2 picks Custom start at 4, skipping the custom group's Envelope button.
        const GroupControl& field = groupControls[i < 2 ? i + 1 : i + 2];
        EXPECT_EQ(control(field.label).floating, distances[i]) << field.label;
    }
    // All seven group controls are in mode 2, the mode expected below for every control under
    // None.
    EXPECT_THAT(groupModes(), ElementsAre(2, 2, 2, 2, 2, 2, 2));
    EXPECT_EQ(control("Brightness multiplier:").state, drawNormal);
    EXPECT_EQ(control("E").state, drawNormal);
    destroy(illumination);
}

// The choice is changed after opening; under an envelope the group's Envelope button stays normal
// while its distance fields are ghosted.
TEST_F(IlluminationPanelTest, TheChoiceShowsItsGroupAndAnEnvelopeKeepsItsFieldsGhosted) {
    struct Case {
        const char* what;
        bool linearEnvelope, customEnvelope;
        const char* choice;
        std::vector<int> modes;
    };
    const int n = drawNormal, g = drawGhosted;
    const Case cases[] = {
        {"Linear", false, false, "Linear", {n, n, n, g, g, g, g}},
        {"Custom", false, false, "Custom", {g, g, g, n, n, n, n}},
        {"None", false, false, "None", {g, g, g, g, g, g, g}},
        {"Realistic", false, false, "Realistic", {g, g, g, g, g, g, g}},
        {"Linear under its envelope", true, false, "Linear", {n, g, g, g, g, g, g}},
        {"Custom under its envelope", false, true, "Custom", {g, g, g, n, g, g, g}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings s;
        if (c.linearEnvelope) s.envelopes[1] = linearKeys;
        if (c.customEnvelope) s.envelopes[2] = customKeys;
        void* illumination = instanceWith(s);
        EXPECT_EQ(openPanel(illumination, {set("Falloff:", c.choice), PanelStep::cancel()}),
                  activateOK);
        EXPECT_THAT(groupModes(), ElementsAreArray(c.modes));
        // Brightness keeps what the opening drew.
        EXPECT_EQ(control("Brightness multiplier:").draws.size(), 1u);
        EXPECT_EQ(control("E").draws.size(), 0u);
        destroy(illumination);
    }
}

TEST_F(IlluminationPanelTest, OpenedOnCustomWithABrightnessEnvelope) {
    Settings s;
    s.falloff = 3;
    s.envelopes[0] = brightnessKeys;
    void* illumination = instanceWith(s);
    EXPECT_EQ(openPanel(illumination, {PanelStep::cancel()}), activateOK);
    EXPECT_EQ(control("Brightness multiplier:").state, drawGhosted);
    EXPECT_EQ(control("E").integer, 1);
    // Custom shows its group normal and leaves the linear group ghosted, while the brightness
    // envelope ghosts the multiplier.
    EXPECT_THAT(groupModes(), ElementsAre(2, 2, 2, 1, 1, 1, 1));
    destroy(illumination);
}

// ---- OK and Cancel -----------------------------------------------------------------------------

TEST_F(IlluminationPanelTest, OkReadsEveryControlBackAndCancelLeavesTheBlockAsItWas) {
    // Each envelope button is pressed just after the editor answer it takes; the typed distances
    // are overwritten in the expected block only by what OK reads back.
    const std::vector<PanelStep> changeEverything = {
        set("Brightness multiplier:", 2.5),
        editorAnswers(1, {{0, 3}}),
        press("E"),
        set("Falloff:", "Linear"),
        set("Linear start:", 1),
        set("Linear end:", 5),
        PanelStep::editorAnswers(1, Channels{{{0, 2}}, {{0, 6}}}),
        press("Envelope", 1),
        set("Custom start:", 3),
        set("Custom middle:", 4),
        set("Custom end:", 50),
        PanelStep::editorAnswers(1, Channels{{{0, 3}}, {{0, 4}}, {{0, 50}}}),
        press("Envelope", 2),
        set("User comment:", "warmer"),
    };
    // Copies the shared steps and appends the closing step, so the same edits serve both the
    // Cancel and the OK case.
    const auto then = [](std::vector<PanelStep> steps, PanelStep close) {
        steps.push_back(std::move(close));
        return steps;
    };
    Settings everything;
    everything.brightness = 2.5;
    everything.falloff = 2;
    // Order as in Settings::distances: linear start and end, then custom start, middle and end.
    std::copy_n(std::begin({1.0f, 5.0f, 3.0f, 4.0f, 50.0f}), 5, everything.distances);
    everything.comment = "warmer";
    everything.envelopes[0] = {{{0, 3}}};
    everything.envelopes[1] = {{{0, 2}}, {{0, 6}}};
    everything.envelopes[2] = {{{0, 3}}, {{0, 4}}, {{0, 50}}};

    Settings withEnvelopes;
    withEnvelopes.falloff = 2;
    withEnvelopes.comment = "kept";
    withEnvelopes.envelopes[1] = linearKeys;
    withEnvelopes.envelopes[2] = customKeys;
    Settings linearRemoved = withEnvelopes;
    linearRemoved.envelopes[1] = {};
    // Choosing Custom and typing a start of 10 keeps the middle at 2 though it is below the start;
    // the values are stored as typed.
    Settings typedAsIs;
    typedAsIs.distances[2] = 10;
    typedAsIs.distances[3] = 2;
    typedAsIs.distances[4] = 100;

    struct Case {
        const char* what;
        Settings before;
        std::vector<PanelStep> steps;
        Settings after;
    };
    const Case cases[] = {
        {"everything changed, then Cancel", Settings{}, then(changeEverything, PanelStep::cancel()),
         Settings{}},
        {"everything changed, then OK", Settings{}, then(changeEverything, PanelStep::ok()),
         everything},
        {"the linear envelope switched off",
         withEnvelopes,
         {editorAnswers(-1), press("Envelope", 1), PanelStep::ok()},
         linearRemoved},
        {"a middle below its start",
         Settings{},
         {set("Falloff:", "Custom"), set("Custom start:", 10), PanelStep::ok()},
         [&] {
             Settings s = typedAsIs;
             s.falloff = 3;
             return s;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* illumination = instanceWith(c.before);
        // Acquisitions the instance already holds, so the check after the panel shows the panel
        // gives back every envelope handler it takes.
        const int acquired = host.globals.acquires(envelopeHandlerGlobal) -
                             host.globals.releases(envelopeHandlerGlobal);
        EXPECT_EQ(openPanel(illumination, c.steps), activateOK);
        EXPECT_EQ(savedBytes(illumination), block(c.after));
        EXPECT_EQ(host.globals.acquires(envelopeHandlerGlobal) -
                      host.globals.releases(envelopeHandlerGlobal),
                  acquired);
        // The number of envelopes the expected block carries; the host must hold exactly that many
        // alive, so the panel leaves no extra envelope behind.
        const auto present =
            std::count_if(std::begin(c.after.envelopes), std::end(c.after.envelopes),
                          [](const Channels& e) { return !e.empty(); });
        EXPECT_EQ(host.envelopes.alive().size(), static_cast<std::size_t>(present));
        destroy(illumination);
    }
}

TEST_F(IlluminationPanelTest, ALongCommentComesBackCutTo255Characters) {
    void* illumination = create();
    // 300 characters are typed and confirmed; reopening shows what was stored.
    EXPECT_EQ(openPanel(illumination,
                        {set("User comment:", std::string(300, 'c').c_str()), PanelStep::ok()}),
              activateOK);
    EXPECT_EQ(openPanel(illumination, {PanelStep::cancel()}), activateOK);
    // The field comes back with 255 characters, the first 255 of what was typed.
    EXPECT_EQ(control("User comment:").text, std::string(255, 'c'));
    destroy(illumination);
}

// ---- The host's lookup -------------------------------------------------------------------------

// The stand-in's globals without "LWPanelServices".
void* withoutPanels(const char* name, int use) {
    if (std::strcmp(name, panelServicesGlobal) == 0) return nullptr;
    return StandInHost::globalFunc()(name, use);
}

TEST_F(IlluminationPanelTest, ThePanelLooksItsServicesUpThroughTheHandlersLookup) {
    void* illumination = create();
    host.panels.script.add({illuminationTitle, {PanelStep::cancel()}});
    // The lookup given here cannot supply panel services, yet activation still succeeds and the
    // panel opens once, so the services come from the lookup the handler holds.
    EXPECT_EQ(module.activate(shaderInterfaceClass, "VelaLight_Illumination", 2, withoutPanels,
                             illumination),
              activateOK);
    EXPECT_EQ(panel().opens, 1);
    destroy(illumination);
}

// ---- Layout, Help ------------------------------------------------------------------------------

TEST_F(IlluminationPanelTest, TwoColumnsTheRaisedRowsAndTheDivider) {
    void* illumination = create();
    EXPECT_EQ(
        aboutShownWhile(illumination, {PanelStep::drawPanel(), press("Help"), PanelStep::cancel()}),
        "VelaLight");
    EXPECT_EQ(panel().title, illuminationTitle);
    for (const char* label :
         {"Brightness multiplier:", "Falloff:", "Linear start:", "Linear end:", "User comment:"}) {
        // The left column's fields start at x 130 and the custom group's at x 320.
        EXPECT_EQ(fieldX(label), 130) << label;
    }
    for (const char* label : {"Custom start:", "Custom middle:", "Custom end:"}) {
        EXPECT_EQ(fieldX(label), 320) << label;
    }
    const PanelControl& brightness = control("Brightness multiplier:");
    // The E button sits 2 to the right of the brightness field, on its row.
    EXPECT_EQ(control("E").frame.x, brightness.frame.x + brightness.frame.width + 2);
    EXPECT_EQ(control("E").frame.y, brightness.frame.y);
    EXPECT_EQ(control("Envelope", 1).frame.x, 130);
    EXPECT_EQ(control("Envelope", 2).frame.x, 320);
    EXPECT_EQ(control("Envelope", 2).frame.y, control("Envelope", 1).frame.y);
    // The host stacks each control 4 below the one before; these sit 8 higher.
    const auto stackedBelow = [&](const char* label, int nth) {
        const PanelControl& c = control(label, nth);
        return c.frame.y + c.frame.height + 4;
    };
    // Each group control sits 8 above where stacking under the control before it would put it.
    EXPECT_EQ(control("Envelope", 1).frame.y, stackedBelow("Falloff:", 1) - 8);
    EXPECT_EQ(control("Linear start:").frame.y, stackedBelow("Envelope", 1) - 8);
    EXPECT_EQ(control("Linear end:").frame.y, stackedBelow("Linear start:", 1) - 8);
    EXPECT_EQ(control("Custom start:").frame.y, stackedBelow("Envelope", 2) - 8);
    EXPECT_EQ(control("Custom middle:").frame.y, stackedBelow("Custom start:", 1) - 8);
    EXPECT_EQ(control("Custom end:").frame.y, stackedBelow("Custom middle:", 1) - 8);

    // Only horizontal borders of height 0 count; a set merges repeats at one y.
    std::set<int> dividers;
    for (const DrawCall& call : host.panels.drawing()) {
        if (call.kind == DrawCall::border && call.height == 0) dividers.insert(call.y);
    }
    // Exactly one divider is drawn, one pixel above the comment field.
    EXPECT_THAT(dividers, ElementsAre(control("User comment:").frame.y - 1));
    EXPECT_TRUE(helpAskedFor("ref_illum.html"));
    destroy(illumination);
}

}  // namespace
