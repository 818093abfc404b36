// VelaWater_Ocean's panel through the loaded module, behind the displacement's interface and the
// shader's: what each shows, the controls that live only while their setting is on, layout, OK
// and Cancel on both blocks, and the shader's preview with its kept settings.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/binary_block.h"
#include "tests/water/water_panel_fixture.h"

namespace {
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Bytes = std::vector<std::uint8_t>;

// The title by which the scripted answer in the shader test finds the displacement's panel.
constexpr char oceanTitle[] = "VelaWater Ocean v1.0";
// Short names for the two draw modes, so that the rows of modes in the cases stay readable.
const int n = drawNormal, g = drawGhosted;

// The classes default to the displacement's handler and interface. The shader's subclass passes
// its own, and both activate "VelaWater_Ocean" at 2.
class OceanPanelTest : public WaterPanelFixture {
protected:
    explicit OceanPanelTest(const char* handlerClass = displacementHandlerClass,
                            const char* interfaceClass = displacementInterfaceClass)
        : WaterPanelFixture(handlerClass, interfaceClass, "VelaWater_Ocean", 2, oceanTitle) {}

    // "Angle:", its "E", "Frames:", the flats "Envelope", "Size:" and "Variation:".
    std::vector<int> conditionalModes() {
        // control(label, nth) counts labels from 1. So "E", 1 is the angle's envelope button and
        // "Envelope", 2 is the flats one. The order matches the modes column of the ghosting
        // cases.
        return {control("Angle:").state,      control("E", 1).state,  control("Frames:").state,
                control("Envelope", 2).state, control("Size:").state, control("Variation:").state};
    }
    // The preview's kept settings as the shader's panel shows them.
    struct Kept {
        std::vector<int> colour;
        std::intptr_t glossiness;
        double sampleSize;
        std::intptr_t checkers;
    };
    // Reads the four preview settings from the shader's panel: the colour's three ints, the
    // glossiness and checkers integers, and the sample size.
    Kept kept() {
        const PanelControl& colour = control("Sample Color:");
        return {{colour.ints[0], colour.ints[1], colour.ints[2]},
                control("Glossiness:").integer,
                control("Sample size:").floating,
                control("Checkers").integer};
    }
};

class OceanShaderPanelTest : public OceanPanelTest {
protected:
    OceanShaderPanelTest() : OceanPanelTest(shaderHandlerClass, shaderInterfaceClass) {}

    // The preview's pixels as one paint of the panel left them, the panel still open.
    PanelStep notePaint(std::vector<std::vector<int>>& paints) {
        // Clears the draw log first, so drawing() holds only this paint. It then keeps five
        // numbers per pixel call: x, y, a, b and c.
        return PanelStep::calling([this, &paints](PanelServices& services, PanelId panel) {
            host.panels.clearLogs();
            services.paintControl(*services.find(panel), control("Preview:"));
            std::vector<int> pixels;
            for (const DrawCall& call : host.panels.drawing()) {
                if (call.kind == DrawCall::pixel) {
                    pixels.insert(pixels.end(), {call.x, call.y, call.a, call.b, call.c});
                }
            }
            paints.push_back(std::move(pixels));
        });
    }
};

// Every number of the displacement's block in its place: speed, loop frames, flats size and
// variation, angle, largest, smallest, number between, steepness; loop, flats, coordinates,
// direction; the comment; the envelope flags (size, speed, flats, direction).
const Lines defaultBlock = {"1 50 100 0.75 0 10 0.25 4 1", "0 0 1 0", "//", "0 0 0 0"};
// Keeps the default numbers and choices with an empty comment, and puts the given flags and
// envelope lines after them.
Lines withFlags(const char* flags, Lines envelope) {
    return joined({{defaultBlock[0], defaultBlock[1], "//", flags}, std::move(envelope)});
}
// Two channels with one key each. The header line comes first, then for each channel its key count
// and then "time value".
const Lines flatsEnvelopeLines = {"VelaEnvelope # 2", "1", "0 50", "1", "0 0.5"};

// ---- The two panels ----------------------------------------------------------------------------

TEST_F(OceanPanelTest, TheDisplacementsPanelEndsWithTheCommentHelpAndAbout) {
    void* ocean = create();
    // drawPanel before OK makes the panel paint, so the draw log can be checked below.
    EXPECT_EQ(openPanel(ocean, {PanelStep::drawPanel(), PanelStep::ok()}), activateOK);
    std::vector<std::string> labels;
    // The four empty labels are the section headings, at positions 0, 6, 11 and 16 of the list.
    for (const PanelControl* c : panel().controls) labels.push_back(c->label);
    EXPECT_THAT(
        labels,
        ElementsAre("", "Envelope", "Largest:", "Smallest:", "Number Between:", "Steepness:", "",
                    "Coordinates:", "Direction:", "Angle:", "E", "", "Wave Speed:", "E",
                    "Loop Animation", "Frames:", "", "Active", "Envelope",
                    "Size:", "Variation:", "User comment:", "    Help    ", "    About    "));
    std::vector<std::string> headings;
    // The headings are taken in order by their nth among the controls with an empty label.
    for (int nth = 1; nth <= 4; ++nth) headings.push_back(control("", nth).text);
    EXPECT_THAT(headings, ElementsAre("Wave Size", "Wave Position", "Wave Animation", "Flats"));
    EXPECT_EQ(control("", 1).kindName, infoControlKind);
    EXPECT_EQ(control("", 1).desc.text.width, 15);
    EXPECT_EQ(control("User comment:").desc.text.width, 50);
    // The displacement's panel has no preview, so none of its draw calls is a pixel.
    EXPECT_TRUE(std::none_of(host.panels.drawing().begin(), host.panels.drawing().end(),
                             [](const DrawCall& call) { return call.kind == DrawCall::pixel; }));
    // A new instance's values.
    EXPECT_EQ(control("Largest:").floating, 10.0);
    EXPECT_EQ(control("Smallest:").floating, 0.25);
    EXPECT_EQ(control("Number Between:").integer, 4);
    EXPECT_EQ(control("Steepness:").floating, 1.0);
    EXPECT_EQ(control("Coordinates:").integer, 1);
    EXPECT_EQ(control("Direction:").integer, 0);
    EXPECT_EQ(control("Wave Speed:").floating, 1.0);
    EXPECT_EQ(control("Frames:").integer, 50);
    EXPECT_EQ(control("Size:").floating, 100.0);
    EXPECT_EQ(control("Variation:").floating, 0.75);
    // Opening the panel and pressing OK on a new instance stores exactly the default block.
    EXPECT_EQ(saved(ocean), defaultBlock);
    destroy(ocean);
}

TEST_F(OceanShaderPanelTest, ThePreviewsSettingsAreKeptOnlyAfterOkAcrossPanelsOfTheModule) {
    const std::vector<PanelStep> changeThem = {set("Sample Color:", StepValue::of(200, 10, 20)),
                                               set("Glossiness:", 300), set("Sample size:", 2.5),
                                               set("Checkers", 1)};
    // Adds the closing step to a copy of the steps, so changeThem serves for both Cancel and OK.
    const auto then = [](std::vector<PanelStep> steps, PanelStep close) {
        steps.push_back(std::move(close));
        return steps;
    };
    void* ocean = create();
    EXPECT_EQ(openPanel(ocean, then(changeThem, PanelStep::cancel())), activateOK);
    // The shader's panel holds a reflectivity field that is erased, not merely ghosted.
    const PanelControl& reflectivity = control("Reflectivity:");
    EXPECT_EQ(reflectivity.floating, 25.0);
    EXPECT_THAT(reflectivity.draws, ::testing::Contains(drawErase));
    EXPECT_EQ(reflectivity.state, drawErase);
    EXPECT_EQ(control("Preview:").kindName, areaControlKind);

    // Opens the shader's panel and cancels at once, then compares the four preview settings it
    // shows with those expected.
    const auto shows = [&](const Kept& expected) {
        EXPECT_EQ(openPanel(ocean, {PanelStep::cancel()}), activateOK);
        const Kept now = kept();
        EXPECT_EQ(now.colour, expected.colour);
        EXPECT_EQ(now.glossiness, expected.glossiness);
        EXPECT_EQ(now.sampleSize, expected.sampleSize);
        EXPECT_EQ(now.checkers, expected.checkers);
    };
    // The values the module starts with; changed matches what changeThem sets.
    const Kept first = {{0, 65, 125}, 64, 1.0, 0};
    const Kept changed = {{200, 10, 20}, 300, 2.5, 1};
    {
        SCOPED_TRACE("the first opening, and after Cancel");
        // The Cancel at the first opening left the starting values in place.
        shows(first);
    }
    EXPECT_EQ(openPanel(ocean, then(changeThem, PanelStep::ok())), activateOK);
    {
        SCOPED_TRACE("after OK");
        shows(changed);
    }
    // The displacement's panel has no preview settings to keep.
    HandlerTable displacement{};
    // The displacement's handler is activated in the same module as the shader's, so its panel
    // sees whatever the module keeps.
    ASSERT_NO_FATAL_FAILURE(activateLoadedHandler(module, displacementHandlerClass,
                                                  "VelaWater_Ocean", 2, displacement));
    void* sea = displacement.displacement.create();
    // The scripted answer for the panel titled oceanTitle presses OK.
    host.panels.script.add({oceanTitle, {PanelStep::ok()}});
    EXPECT_EQ(module.activate(displacementInterfaceClass, "VelaWater_Ocean", 2,
                              StandInHost::globalFunc(), sea),
              activateOK);
    displacement.displacement.destroy(sea);
    {
        SCOPED_TRACE("after the displacement's OK");
        // An OK on the displacement's panel leaves the preview settings that the shader's OK kept.
        shows(changed);
    }
    // Back as the module had them, for whatever opens after.
    EXPECT_EQ(
        openPanel(ocean, {set("Sample Color:", StepValue::of(0, 65, 125)), set("Glossiness:", 64),
                          set("Sample size:", 1), set("Checkers", 0), PanelStep::ok()}),
        activateOK);
    destroy(ocean);
}

// ---- Controls that live only while their setting is on ---------------------------------------

TEST_F(OceanPanelTest, DirectionLoopAndFlatsGhostTheirControlsExceptWhereAnEnvelopeHoldsThem) {
    struct Case {
        const char* what;
        Lines block;
        std::vector<PanelStep> steps;
        std::vector<int> modes;  // angle, its "E", frames, flats envelope, size, variation
    };
    // A direction envelope ghosts the angle but keeps its E live while the sea is directed. A
    // flats envelope keeps the flats Envelope button live and ghosts size and variation. A wave
    // speed envelope touches none of the six.
    const Case cases[] = {
        {"a new instance", defaultBlock, {}, {g, g, g, g, g, g}},
        {"directed", defaultBlock, {set("Direction:", "Directed")}, {n, n, g, g, g, g}},
        {"a direction envelope, directionless",
         withFlags("0 0 0 1", envelopeLines({{0, 45}})),
         {},
         {g, g, g, g, g, g}},
        {"a direction envelope, directed",
         withFlags("0 0 0 1", envelopeLines({{0, 45}})),
         {set("Direction:", "Directed")},
         {g, n, g, g, g, g}},
        {"a wave speed envelope, the loop off",
         withFlags("0 1 0 0", envelopeLines({{0, 2}})),
         {},
         {g, g, g, g, g, g}},
        {"the loop on", defaultBlock, {set("Loop Animation", 1)}, {g, g, n, g, g, g}},
        {"the loop on and off",
         defaultBlock,
         {set("Loop Animation", 1), set("Loop Animation", 0)},
         {g, g, g, g, g, g}},
        {"flats on", defaultBlock, {set("Active", 1)}, {g, g, g, n, n, n}},
        {"a flats envelope, flats on",
         withFlags("0 0 1 0", flatsEnvelopeLines),
         {set("Active", 1)},
         {g, g, g, n, g, g}},
        {"flats on and off",
         defaultBlock,
         {set("Active", 1), set("Active", 0)},
         {g, g, g, g, g, g}},
    };
    // For each case the block is loaded, the case's steps run, and Cancel closes the panel. The
    // modes are read after openPanel returns.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* ocean = instanceFrom(c.block);
        std::vector<PanelStep> steps = c.steps;
        steps.push_back(PanelStep::cancel());
        EXPECT_EQ(openPanel(ocean, steps), activateOK);
        EXPECT_THAT(conditionalModes(), ElementsAreArray(c.modes));
        // Cancel leaves the block as it was loaded, so the toggles changed only the panel.
        EXPECT_EQ(saved(ocean), c.block);
        destroy(ocean);
    }
}

TEST_F(OceanPanelTest, TheSizeEnvelopeGhostsTheFourSizeFields) {
    void* ocean = create();
    std::vector<std::vector<int>> seen;
    // Notes the four size fields' modes each time it runs: once before the envelope is made and
    // once after.
    const auto note = PanelStep::calling([&](PanelServices&, PanelId) {
        seen.push_back({control("Largest:").state, control("Smallest:").state,
                        control("Number Between:").state, control("Steepness:").state});
    });
    // One constant channel each for largest, smallest, number between and steepness.
    const Channels keys = {{{0, 20}}, {{0, 0.5}}, {{0, 6}}, {{0, 0.8}}};
    // editorAnswers readies the editor's answer for the press that follows it. "Envelope", 1 is
    // the first control with that label, the wave size section's.
    EXPECT_EQ(openPanel(ocean, {note, PanelStep::editorAnswers(1, keys), press("Envelope", 1), note,
                                PanelStep::ok()}),
              activateOK);
    EXPECT_THAT(seen, ElementsAre(ElementsAre(n, n, n, n), ElementsAre(g, g, g, g)));
    ASSERT_FALSE(host.envelopes.edits().empty());
    const auto& edit = host.envelopes.edits().back();
    EXPECT_EQ(edit.title, "Wave Size Envelope");
    std::vector<std::string> names;
    for (const auto& channel : edit.channels) names.push_back(channel.name);
    EXPECT_THAT(names, ElementsAre("Largest", "Smallest", "Number Between", "Steepness"));
    // The key 0.8 is written with 17 significant digits, so it reads back as the same double.
    EXPECT_EQ(saved(ocean), withFlags("1 0 0 0", {"VelaEnvelope # 4", "1", "0 20", "1", "0 0.5",
                                                  "1", "0 6", "1", "0 0.80000000000000004"}));
    destroy(ocean);
}

TEST_F(OceanPanelTest, FramesOfNoneBecomeOneAndTheRestAreStoredAsTyped) {
    struct Case {
        double typed;
        const char* line;
    };
    // A typed 0 and a typed 65536 are both stored as 1; 37 is stored as typed.
    const Case cases[] = {{0, "1 1 100 0.75 0 10 0.25 4 1"},
                          {65536, "1 1 100 0.75 0 10 0.25 4 1"},
                          {37, "1 37 100 0.75 0 10 0.25 4 1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        void* ocean = create();
        EXPECT_EQ(
            openPanel(ocean, {set("Loop Animation", 1), set("Frames:", c.typed), PanelStep::ok()}),
            activateOK);
        // The choices line reads 1 0 1 0 because each case turns the loop on.
        EXPECT_EQ(saved(ocean), (Lines{c.line, "1 0 1 0", "//", "0 0 0 0"}));
        destroy(ocean);
    }
}

TEST_F(OceanPanelTest, FieldsSitInTwoColumnsWithALineAboveEverySectionButTheFirst) {
    void* ocean = create();
    // Help is pressed so that helpAskedFor below can see the page that was asked for.
    EXPECT_EQ(openPanel(ocean, {PanelStep::drawPanel(), press("Help"), PanelStep::cancel()}),
              activateOK);
    // Fields sit in the first column at x 110 or in the second at x 320.
    EXPECT_EQ(fieldX("Largest:"), 110);
    EXPECT_EQ(fieldX("Smallest:"), 320);
    EXPECT_EQ(control("Smallest:").frame.y, control("Largest:").frame.y);
    EXPECT_EQ(fieldX("Steepness:"), 320);
    EXPECT_EQ(control("Steepness:").frame.y, control("Number Between:").frame.y);
    EXPECT_EQ(control("E", 1).frame.x, 385);
    EXPECT_EQ(control("E", 1).frame.y, control("Angle:").frame.y);
    EXPECT_EQ(control("E", 2).frame.x, 175);
    EXPECT_EQ(control("E", 2).frame.y, control("Wave Speed:").frame.y);
    EXPECT_EQ(control("Loop Animation").frame.x, 110);
    EXPECT_EQ(fieldX("Frames:"), 320);
    EXPECT_EQ(control("Frames:").frame.y, control("Loop Animation").frame.y);
    EXPECT_EQ(control("Envelope", 2).frame.x, 320);
    EXPECT_EQ(control("Envelope", 2).frame.y, control("Active").frame.y);
    EXPECT_EQ(fieldX("User comment:"), 110);
    std::set<int> dividers;
    for (const DrawCall& call : host.panels.drawing()) {
        // A border of height 0 is a horizontal line, and the set keeps each of their y values
        // once.
        if (call.kind == DrawCall::border && call.height == 0) dividers.insert(call.y);
    }
    // There is one divider just above each heading but the first, and one above the comment.
    EXPECT_THAT(dividers,
                ElementsAre(control("", 2).frame.y - 1, control("", 3).frame.y - 1,
                            control("", 4).frame.y - 1, control("User comment:").frame.y - 1));
    expectHelpAndAboutBelowTheComment();
    EXPECT_TRUE(helpAskedFor("ref_ocean.html"));
    destroy(ocean);
}

// ---- OK and Cancel -----------------------------------------------------------------------------

// A sea that is not the default one in every section, with a direction envelope.
const Lines choppySea = joined({{"2 64 40 0.5 30 12 0.5 6 0.8", "1 1 0 1", "//choppy", "0 0 0 1"},
                                envelopeLines({{0, 30}, {10, 60}})});
// One change in every section. The last two steps ready the answer -1 and press the direction's E,
// after which the direction envelope is gone, as the flags 1 0 0 0 after OK show. The
// 300-character comment is kept as 255.
const std::vector<PanelStep> changeEverySection = {
    set("Largest:", 20),
    set("Number Between:", 9),
    set("Coordinates:", "World"),
    set("Angle:", 200),
    set("Wave Speed:", 0.5),
    set("Frames:", 37),
    set("Active", 0),
    set("Variation:", 1.5),
    set("User comment:", std::string(300, 'c')),
    PanelStep::editorAnswers(1, Channels{{{0, 20}}, {{0, 0.5}}, {{0, 9}}, {{0, 0.8}}}),
    press("Envelope", 1),
    editorAnswers(-1),
    press("E", 1),
};
// How the size envelope saves the keys answered in changeEverySection.
const Lines sizeEnvelopeLines = {"VelaEnvelope # 4",     "1", "0 20", "1", "0 0.5", "1", "0 9", "1",
                                 "0 0.80000000000000004"};

TEST_F(OceanPanelTest, TheDisplacementsOkReadsEverySectionBackAndCancelKeepsItsBlock) {
    // The numbers are speed 0.5, frames 37, flats 40 and 1.5, angle 200, largest 20, smallest 0.5,
    // number between 9 and steepness 0.8. The choices are loop on, flats off, world coordinates
    // and directed.
    const Lines afterOk = joined(
        {{"0.5 37 40 1.5 200 20 0.5 9 0.8", "1 0 1 1", "//" + std::string(255, 'c'), "1 0 0 0"},
         sizeEnvelopeLines});
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        void* ocean = instanceFrom(choppySea);
        // held() is compared before and after, so an opening of the panel must leave it as it
        // found it.
        const auto before = held();
        std::vector<PanelStep> steps = changeEverySection;
        steps.push_back(ok ? PanelStep::ok() : PanelStep::cancel());
        EXPECT_EQ(openPanel(ocean, steps), activateOK);
        // Cancel keeps choppySea line for line, its direction envelope included.
        EXPECT_EQ(saved(ocean), ok ? afterOk : choppySea);
        EXPECT_EQ(held(), before);
        destroy(ocean);
    }
}

// The shader's block holds the same settings as binary words, and envelopes in the host's binary
// form.
BlockWriter& binaryEnvelope(BlockWriter& block, const Channels& channels) {
    // Writes the marker, a word 0 and the channel count. For each channel it then writes the key
    // count and each key's time and value, each as a double split into its high and low 32-bit
    // words.
    block.append({'V', 'E', 'N', 'V'}).word(0).word(static_cast<int>(channels.size()));
    for (const EnvelopeChannel& channel : channels) {
        block.word(static_cast<int>(channel.size()));
        for (const EnvelopeKey& key : channel) {
            for (double number : {key.time, key.value}) {
                const auto bits = std::bit_cast<std::uint64_t>(number);
                block.word(static_cast<std::uint32_t>(bits >> 32))
                    .word(static_cast<std::uint32_t>(bits));
            }
        }
    }
    return block;
}
Bytes shaderBlock(std::vector<float> numbers, std::vector<int> choices, const std::string& comment,
                  std::vector<std::uint8_t> flags, const std::vector<Channels>& envelopes) {
    BlockWriter block;
    // Speed, loop frames, flats size and variation, angle, largest, smallest, number between,
    // steepness: the frames and the number are whole words.
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // Index 1 is the loop frames and index 7 the number between; both are written as int
        // words, and the rest as float words.
        if (i == 1 || i == 7) {
            block.word(static_cast<int>(numbers[i]));
        } else {
            block.word(numbers[i]);
        }
    }
    for (int choice : choices) block.word(choice);
    // Pads the comment to 256 bytes, then appends the four flag bytes as given.
    block.comment(comment, 256).append(flags);
    for (const Channels& channels : envelopes) binaryEnvelope(block, channels);
    return block.bytes();
}

TEST_F(OceanShaderPanelTest, TheShadersOkReadsEverySectionBackAndCancelKeepsItsBlock) {
    // choppySea in the shader's form: the same numbers, choices, comment and flags, with one
    // direction envelope of two keys.
    const Bytes choppy = shaderBlock({2, 64, 40, 0.5, 30, 12, 0.5, 6, 0.8}, {1, 1, 0, 1}, "choppy",
                                     {0, 0, 0, 1}, {{{{0, 30}, {10, 60}}}});
    const Bytes afterOk =
        shaderBlock({0.5, 37, 40, 1.5, 200, 20, 0.5, 9, 0.8}, {1, 0, 1, 1}, std::string(255, 'c'),
                    {1, 0, 0, 0}, {{{{0, 20}}, {{0, 0.5}}, {{0, 9}}, {{0, 0.8}}}});
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        void* ocean = create();
        loadBinary(ocean, choppy);
        const Bytes before = savedBinary(ocean);
        // Loading and saving gives back choppy before the panel opens, the envelope labels aside.
        ASSERT_EQ(withoutEnvelopeLabels(before), withoutEnvelopeLabels(choppy));
        std::vector<PanelStep> steps = changeEverySection;
        steps.push_back(ok ? PanelStep::ok() : PanelStep::cancel());
        EXPECT_EQ(openPanel(ocean, steps), activateOK);
        if (ok) {
            // After OK the bytes are compared without the envelope labels; after Cancel they must
            // be exactly the bytes from before.
            EXPECT_EQ(withoutEnvelopeLabels(savedBinary(ocean)), withoutEnvelopeLabels(afterOk));
        } else {
            EXPECT_EQ(savedBinary(ocean), before);
        }
        destroy(ocean);
    }
}

// ---- The preview -------------------------------------------------------------------------------

TEST_F(OceanShaderPanelTest, ThePreviewPaintsTheSettingsAsTheyStandAndLeavesTheInstance) {
    void* ocean = create();
    const Bytes before = savedBinary(ocean);
    std::vector<std::vector<int>> paints;
    // Three paints: one before any change, one after Largest goes to 40, and one after the sample
    // colour changes.
    EXPECT_EQ(openPanel(ocean, {notePaint(paints), set("Largest:", 40), notePaint(paints),
                                set("Sample Color:", StepValue::of(200, 10, 20)), notePaint(paints),
                                PanelStep::cancel()}),
              activateOK);
    ASSERT_EQ(paints.size(), 3u);
    // Each paint makes 75 × 75 pixel calls of five numbers each.
    for (const auto& paint : paints) EXPECT_EQ(paint.size(), 75u * 75u * 5u);
    // Each of the two changes alters the preview.
    EXPECT_NE(paints[1], paints[0]);
    EXPECT_NE(paints[2], paints[1]);
    // Cancel leaves the instance's block as it was, even though the preview followed the changes.
    EXPECT_EQ(savedBinary(ocean), before);
    destroy(ocean);
}

// ---- A host without panels to give -------------------------------------------------------------

TEST_F(OceanPanelTest, AHostWithoutPanelsToGiveLeavesEitherInstanceAlone) {
    // The shader's handler is activated here because the fixture's handler is the displacement's.
    HandlerTable shader{};
    ASSERT_NO_FATAL_FAILURE(
        activateLoadedHandler(module, shaderHandlerClass, "VelaWater_Ocean", 2, shader));
    void* sea = instanceFrom(choppySea);
    void* surface = shader.shader.create();
    // The shader's copy of choppy, without flags or envelopes.
    BinaryLoadStream block(shaderBlock({2, 64, 40, 0.5, 30, 12, 0.5, 6, 0.8}, {1, 1, 0, 1},
                                       "choppy", {0, 0, 0, 0}, {}));
    shader.shader.load(surface, block.record());
    BinarySaveStream surfaceBefore;
    shader.shader.save(surface, surfaceBefore.record());
    const auto before = held();
    // The host now answers no panel when one is asked for.
    host.panels.createAnswersNone = true;
    for (auto [interfaceClass, instance] :
         {std::pair(displacementInterfaceClass, sea), std::pair(shaderInterfaceClass, surface)}) {
        SCOPED_TRACE(interfaceClass);
        // Activation still answers OK for both interfaces.
        EXPECT_EQ(module.activate(interfaceClass, "VelaWater_Ocean", 2, StandInHost::globalFunc(),
                                  instance),
                  activateOK);
    }
    // Neither instance's block nor held() changes.
    EXPECT_EQ(saved(sea), choppySea);
    BinarySaveStream surfaceAfter;
    shader.shader.save(surface, surfaceAfter.record());
    EXPECT_EQ(surfaceAfter.bytes(), surfaceBefore.bytes());
    EXPECT_EQ(held(), before);
    shader.shader.destroy(surface);
    destroy(sea);
}

}  // namespace
