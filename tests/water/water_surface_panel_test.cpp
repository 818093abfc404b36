// VelaWater_WaterSurface's panel through the loaded module: a new instance's values, the index
// and its envelope, layout, OK with values outside the editor's limits, Cancel on the saved block.
#include <string>
#include <vector>

#include "tests/water/water_panel_fixture.h"

namespace {

constexpr char waterSurfaceTitle[] = "VelaWater Water Surface v1.0";

// Serves the shader interface of "VelaWater_WaterSurface" at version 2, so every test here drives
// the same panel through the fixture's openPanel and instance helpers.
class WaterSurfacePanelTest : public WaterPanelFixture {
protected:
    WaterSurfacePanelTest()
        : WaterPanelFixture(shaderHandlerClass, shaderInterfaceClass, "VelaWater_WaterSurface", 2,
                            waterSurfaceTitle) {}
};

// The block's first line reads stain, surface choice, index and envelope flag, as the tests below
// show: "1 0 1 0" is stain on, looking into water, index 1, no envelope.
const Lines plainBlock = {"1 0 1 0", ""};
// "Looking out of water" through an index of 1.33 animated from 1.2 to 1.4.
const Lines animatedBlock =
    joined({{"0 1 1.33 1", "calm sea"}, envelopeLines({{0, 1.2}, {1, 1.4}})});

// Cancel still returns activateOK, and the controls are read after the panel closes, so they show
// the values the new instance opened with.
TEST_F(WaterSurfacePanelTest, ANewInstanceOpensWithStainOnIndexOneLookingIntoWater) {
    void* water = create();
    EXPECT_EQ(openPanel(water, {PanelStep::cancel()}), activateOK);
    EXPECT_EQ(control("Stain underneath").integer, 1);
    EXPECT_EQ(control("Index of Refraction:").floating, 1.0);
    EXPECT_EQ(control("Index of Refraction:").state, drawNormal);
    EXPECT_EQ(control("E").integer, 0);
    EXPECT_EQ(control("Surface:").integer, 0);
    EXPECT_THAT(control("Surface:").items,
                ::testing::ElementsAre("Looking into water", "Looking out of water"));
    EXPECT_EQ(control("Surface:").desc.choice.vertical, 1);
    EXPECT_EQ(control("User comment:").text, "");
    EXPECT_EQ(control("User comment:").desc.text.width, 45);
    EXPECT_EQ(panel().opens, 1);
    destroy(water);
}

TEST_F(WaterSurfacePanelTest, TheIndexIsGhostedExactlyWhileItsEnvelopeExists) {
    // Removing turns the last flag of "0 1 1.33 1" to 0 and drops the envelope lines; adding the
    // keys at 0 and 2 sets it to 1 and appends them, with one "IOR" channel limited to 1 through
    // 4.
    expectEnvelopedField({"Index of Refraction:",
                          1,
                          animatedBlock,
                          {"0 1 1.33 0", "calm sea"},
                          plainBlock,
                          {{{0, 1.1}, {2, 1.5}}},
                          joined({{"1 0 1 1", ""}, envelopeLines({{0, 1.1}, {2, 1.5}})}),
                          "IOR envelope",
                          {"IOR"},
                          {1.0f, 4.0f}});
}

TEST_F(WaterSurfacePanelTest, TheIndexButtonSitsAt180OnTheIndexRowAndTheButtonsBelow) {
    void* water = create();
    // Pressing Help before Cancel is what lets helpAskedFor see the page the panel asks for.
    EXPECT_EQ(openPanel(water, {press("Help"), PanelStep::cancel()}), activateOK);
    EXPECT_EQ(control("E").frame.x, 180);
    EXPECT_EQ(control("E").frame.y, control("Index of Refraction:").frame.y);
    expectHelpAndAboutBelowTheComment();
    EXPECT_TRUE(helpAskedFor("ref_watersurf.html"));
    destroy(water);
}

// The editor's channel is limited to 1 through 4, yet OK writes 0.5 and -2 exactly as typed; only
// the comment is cut, 300 characters to 255.
TEST_F(WaterSurfacePanelTest, OkStoresWhatWasTypedWithoutARangeCheck) {
    const std::string typed(300, 'w');
    struct Case {
        const char* what;
        std::vector<PanelStep> steps;
        Lines after;
    };
    const Case cases[] = {
        {"an index below the editor's 1", {set("Index of Refraction:", 0.5)}, {"1 0 0.5 0", ""}},
        {"a negative index", {set("Index of Refraction:", -2)}, {"1 0 -2 0", ""}},
        {"stain underneath off", {set("Stain underneath", 0)}, {"0 0 1 0", ""}},
        {"looking out of water", {set("Surface:", "Looking out of water")}, {"1 1 1 0", ""}},
        {"a long comment, cut to 255",
         {set("User comment:", typed)},
         {"1 0 1 0", std::string(255, 'w')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh instance whose saved block already equals plainBlock, so a
        // difference in the saved lines comes from the case's steps alone.
        void* water = instanceFrom(plainBlock);
        std::vector<PanelStep> steps = c.steps;
        steps.push_back(PanelStep::ok());
        EXPECT_EQ(openPanel(water, steps), activateOK);
        EXPECT_EQ(saved(water), c.after);
        destroy(water);
    }
}

TEST_F(WaterSurfacePanelTest, OkReadsEveryControlBackAndCancelLeavesTheBlockAsItWas) {
    // Answering -1 before pressing "E" removes the index envelope, so OK must drop the flag and
    // the envelope lines, while Cancel must keep both.
    const std::vector<PanelStep> changeEverything = {
        set("Stain underneath", 1),
        set("Index of Refraction:", 1.5),
        set("Surface:", "Looking into water"),
        set("User comment:", "still pond"),
        editorAnswers(-1),
        press("E"),
    };
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        void* water = instanceFrom(animatedBlock);
        const auto before = held();
        std::vector<PanelStep> steps = changeEverything;
        steps.push_back(ok ? PanelStep::ok() : PanelStep::cancel());
        EXPECT_EQ(openPanel(water, steps), activateOK);
        const Lines afterOk = {"1 0 1.5 0", "still pond"};
        EXPECT_EQ(saved(water), ok ? afterOk : animatedBlock);
        // animatedBlock holds exactly one alive envelope: OK leaves none, Cancel keeps it, and the
        // global's acquires and releases stay balanced either way.
        EXPECT_EQ(held(), std::pair(before.first, std::size_t(ok ? 0 : 1)));
        destroy(water);
    }
}

TEST_F(WaterSurfacePanelTest, AHostWithoutPanelsToGiveLeavesTheInstanceAlone) {
    void* water = instanceFrom(animatedBlock);
    const auto before = held();
    // With no panel to create, activation still reports activateOK and must change neither the
    // block nor the envelope counts.
    host.panels.createAnswersNone = true;
    // Activated directly rather than through openPanel, since no panel steps can run without a
    // panel.
    EXPECT_EQ(module.activate(shaderInterfaceClass, "VelaWater_WaterSurface", 2,
                              StandInHost::globalFunc(), water),
              activateOK);
    EXPECT_EQ(saved(water), animatedBlock);
    EXPECT_EQ(held(), before);
    destroy(water);
}

}  // namespace
