// VelaWater_Submerge's panel through the loaded module, behind its pixel filter's interface and
// its shader's: a new instance's values, the four envelopes, layout, OK with values outside the
// editor's limits, Cancel on the saved block.
#include <string>
#include <vector>

#include "tests/water/water_panel_fixture.h"

namespace {

constexpr char submergeTitle[] = "VelaWater Submerge v1.0";

class SubmergePanelTest : public WaterPanelFixture {
protected:
    explicit SubmergePanelTest(const char* handlerClass = pixelFilterHandlerClass,
                               const char* interfaceClass = pixelFilterInterfaceClass)
        : WaterPanelFixture(handlerClass, interfaceClass, "VelaWater_Submerge", 3, submergeTitle) {}
};

class SubmergeShaderPanelTest : public SubmergePanelTest {
protected:
    SubmergeShaderPanelTest() : SubmergePanelTest(shaderHandlerClass, shaderInterfaceClass) {}
};

const char plainLine[] = "0 1 1 0 0 0 0 0 0 0";
const Lines plainBlock = {plainLine, "//"};
const Lines colourLines = {"VelaEnvelope # 3", "1", "0 10", "1", "0 20", "1", "0 30"};
const Channels colourKeys = {{{0, 10}}, {{0, 20}}, {{0, 30}}};
// A level at -1.5, a thin grey-green fog with a density envelope.
const Lines densityBlock =
    joined({{"-1.5 2 0.25 40 60 50 0 0 1 0", "//harbour"}, envelopeLines({{0, 0.25}, {2, 1}})});

TEST_F(SubmergePanelTest, ANewInstanceOpensAtLevelZeroWithGradationOneDensityOneAndBlack) {
    void* fog = create();
    EXPECT_EQ(openPanel(fog, {PanelStep::cancel()}), activateOK);
    EXPECT_EQ(control("Surface Height:").floating, 0.0);
    EXPECT_EQ(control("Vertical Gradation:").floating, 1.0);
    EXPECT_EQ(control("Density:").floating, 1.0);
    EXPECT_THAT(control("Color:").ints, ::testing::ElementsAre(0, 0, 0));
    EXPECT_EQ(control("User comment:").text, "");
    for (const char* field : {"Surface Height:", "Vertical Gradation:", "Density:", "Color:"})
        EXPECT_EQ(control(field).state, drawNormal) << field;
    // Each field's state and its E button's integer are checked together: on a new instance every
    // field is drawn normally and all four buttons read 0, which fits no envelope being held.
    for (int nth = 1; nth <= 4; ++nth) EXPECT_EQ(control("E", nth).integer, 0) << nth;
    destroy(fog);
}

// densityBlock sets the ninth number, the density flag, so the panel opens on an instance that
// holds a density envelope.
TEST_F(SubmergeShaderPanelTest, TheShadersInterfaceOpensTheSamePanelOnItsInstance) {
    void* fog = instanceFrom(densityBlock);
    // Density is set while it is drawn ghosted. The saved block below shows that OK still stores
    // 0.5 in place of 0.25 and keeps the envelope lines and the comment as they were.
    EXPECT_EQ(openPanel(fog, {set("Density:", 0.5), PanelStep::ok()}), activateOK);
    EXPECT_EQ(control("Density:").state, drawGhosted);
    EXPECT_THAT(control("Color:").ints, ::testing::ElementsAre(40, 60, 50));
    EXPECT_EQ(saved(fog), joined({{"-1.5 2 0.5 40 60 50 0 0 1 0", "//harbour"},
                                  envelopeLines({{0, 0.25}, {2, 1}})}));
    destroy(fog);
}

TEST_F(SubmergePanelTest, EachFieldIsGhostedExactlyWhileItsEnvelopeExists) {
    // Pairs a first line and an empty "//" comment with the given envelope lines, so each case
    // differs only in its flag and keys.
    const auto block = [](const char* line, Lines envelope) {
        return joined({{line, "//"}, std::move(envelope)});
    };
    const Lines heightKeys = envelopeLines({{0, -2}, {1, 2}});
    // In the first lines here, the flag for the nth E button is the seventh, eighth, ninth or
    // tenth number: height, gradation, density, colour. The last pair in each case is a range; for
    // the level it is -10 to 10, which the OK test below goes past with 25.
    const EnvelopedFieldCase cases[] = {
        {"Surface Height:",
         1,
         block("0 1 1 0 0 0 1 0 0 0", envelopeLines({{0, 3}})),
         plainBlock,
         plainBlock,
         {{{0, -2}, {1, 2}}},
         block("0 1 1 0 0 0 1 0 0 0", heightKeys),
         "Height envelope",
         {"Height (units)"},
         {-10.0f, 10.0f}},
        {"Vertical Gradation:",
         2,
         block("0 1 1 0 0 0 0 1 0 0", envelopeLines({{0, 3}})),
         plainBlock,
         plainBlock,
         {{{0, 50}}},
         block("0 1 1 0 0 0 0 1 0 0", envelopeLines({{0, 50}})),
         "Gradation envelope",
         {"Gradation"},
         {0.0f, 100.0f}},
        {"Density:",
         3,
         densityBlock,
         {"-1.5 2 0.25 40 60 50 0 0 0 0", "//harbour"},
         plainBlock,
         {{{0, 5}}},
         block("0 1 1 0 0 0 0 0 1 0", envelopeLines({{0, 5}})),
         "Density envelope",
         {"Density"},
         {0.0f, 10.0f}},
        {"Color:",
         4,
         block("0 1 1 0 0 0 0 0 0 1", colourLines),
         plainBlock,
         plainBlock,
         colourKeys,
         block("0 1 1 0 0 0 0 0 0 1", colourLines),
         "Color envelope",
         {"Red", "Green", "Blue"},
         {0.0f, 255.0f}},
    };
    for (const EnvelopedFieldCase& c : cases) expectEnvelopedField(c);
}

TEST_F(SubmergePanelTest, FieldsAlignAt125WithTheirButtonsAt190AndTheColoursInsideItsEdge) {
    void* fog = create();
    // Help is pressed before Cancel so that helpAskedFor can then see which page was asked for.
    EXPECT_EQ(openPanel(fog, {press("Help"), PanelStep::cancel()}), activateOK);
    const char* fields[] = {"Surface Height:", "Vertical Gradation:", "Density:"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(fields[i]);
        EXPECT_EQ(fieldX(fields[i]), 125);
        EXPECT_EQ(control("E", i + 1).frame.x, 190);
        EXPECT_EQ(control("E", i + 1).frame.y, control(fields[i]).frame.y);
    }
    const PanelControl& colour = control("Color:");
    // The fourth button is not in the 190 column: its x is 30 short of the colour control's right
    // edge, and it shares that control's y.
    EXPECT_EQ(control("E", 4).frame.x, colour.frame.x + colour.frame.width - 30);
    EXPECT_EQ(control("E", 4).frame.y, colour.frame.y);
    EXPECT_EQ(fieldX("User comment:"), 125);
    expectHelpAndAboutBelowTheComment();
    EXPECT_TRUE(helpAskedFor("ref_submerge.html"));
    destroy(fog);
}

TEST_F(SubmergePanelTest, OkStoresWhatWasTypedWithoutARangeCheck) {
    // 300 characters are typed, but the saved comment keeps 255 of them after "//".
    const std::string typed(300, 's');
    struct Case {
        const char* what;
        PanelStep step;
        Lines after;
    };
    // Only the colour channel is bounded by the host's control: 65536 + 7 comes back as 255, while
    // -2 for density and 25 for the level are stored as typed.
    const Case cases[] = {
        {"a negative density", set("Density:", -2), {"0 1 -2 0 0 0 0 0 0 0", "//"}},
        {"a level beyond the editor's 10",
         set("Surface Height:", 25),
         {"25 1 1 0 0 0 0 0 0 0", "//"}},
        {"a colour through the 16-bit settings",
         set("Color:", StepValue::of(255, 0, 128)),
         {"0 1 1 255 0 128 0 0 0 0", "//"}},
        {"a channel typed beyond 255 is held by the host's control",
         set("Color:", StepValue::of(65536 + 7, 0, 0)),
         {"0 1 1 255 0 0 0 0 0 0", "//"}},
        {"a long comment, cut to 255",
         set("User comment:", typed),
         {plainLine, "//" + std::string(255, 's')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh instance loaded from plainBlock, so no case sees another's
        // typing.
        void* fog = instanceFrom(plainBlock);
        EXPECT_EQ(openPanel(fog, {c.step, PanelStep::ok()}), activateOK);
        EXPECT_EQ(saved(fog), c.after);
        destroy(fog);
    }
}

TEST_F(SubmergePanelTest, OkReadsEveryControlBackAndCancelLeavesTheBlockAsItWas) {
    // Each editorAnswers step scripts the reply to the next E press. E1 gets one key (0, 1), E3
    // gets -1, and E4 gets colourKeys. After OK, the flags read 1 0 0 1: the density envelope that
    // densityBlock brought is gone.
    const std::vector<PanelStep> changeEverything = {
        set("Surface Height:", 2),
        set("Vertical Gradation:", 0.5),
        set("Density:", 3),
        set("Color:", StepValue::of(10, 20, 30)),
        set("User comment:", "deep"),
        editorAnswers(1, {{0, 1}}),
        press("E", 1),
        editorAnswers(-1),
        press("E", 3),
        PanelStep::editorAnswers(1, colourKeys),
        press("E", 4),
    };
    // The first line holds every typed value. The height envelope's lines come before the
    // colour's, in button order.
    const Lines afterOk =
        joined({{"2 0.5 3 10 20 30 1 0 0 1", "//deep"}, envelopeLines({{0, 1}}), colourLines});
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        void* fog = instanceFrom(densityBlock);
        // The second count in held() follows the envelopes held. It starts at 1 for densityBlock's
        // density envelope. OK leaves 2 (height and colour) and Cancel leaves the original 1,
        // matching the check after the panel closes.
        const auto before = held();
        std::vector<PanelStep> steps = changeEverything;
        steps.push_back(ok ? PanelStep::ok() : PanelStep::cancel());
        EXPECT_EQ(openPanel(fog, steps), activateOK);
        // Cancel must give back densityBlock unchanged, so nothing typed or answered by the editor
        // may reach the block before OK.
        EXPECT_EQ(saved(fog), ok ? afterOk : densityBlock);
        EXPECT_EQ(held(), std::pair(before.first, std::size_t(ok ? 2 : 1)));
        destroy(fog);
    }
}

TEST_F(SubmergePanelTest, AHostWithoutPanelsToGiveLeavesTheInstanceAloneThroughBothInterfaces) {
    void* fog = instanceFrom(densityBlock);
    const auto before = held();
    // With the host giving no panels, activation through either interface still returns
    // activateOK, yet the block and the held envelopes stay exactly as before.
    host.panels.createAnswersNone = true;
    for (const char* interfaceClass : {pixelFilterInterfaceClass, shaderInterfaceClass}) {
        SCOPED_TRACE(interfaceClass);
        EXPECT_EQ(module.activate(interfaceClass, "VelaWater_Submerge", 2,
                                  StandInHost::globalFunc(), fog),
                  activateOK);
        EXPECT_EQ(saved(fog), densityBlock);
        EXPECT_EQ(held(), before);
    }
    destroy(fog);
}

}  // namespace
