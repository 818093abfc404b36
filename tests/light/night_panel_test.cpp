// VelaLight_Night's panel through the loaded module: OK and Cancel on the saved block, the "E"
// buttons on the filter's raw envelopes, ghosting, layout, Help, and the hosts that lack a piece.
#include <string>
#include <vector>

#include "tests/light/effect_panel_fixture.h"

namespace {
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Drives VelaLight_Night's settings panel through EffectPanelFixture, which creates instances,
// loads and saves their text blocks, and opens the panel with a script of steps. A script sets
// fields, queues an envelope editor answer with editorAnswers before pressing an "E" button, and
// ends with OK or Cancel. Tests then compare the saved block and count live envelopes. Other tests
// read the controls of the last opening to check ghosting, layout, Help and About, and cover hosts
// that lack envelopes or panels.
constexpr char nightTitle[] = "VelaLight Night v1.0";

class NightPanelTest : public EffectPanelFixture {
protected:
    NightPanelTest()
        : EffectPanelFixture(imageFilterHandlerClass, imageFilterInterfaceClass, "VelaLight_Night",
                             2, nightTitle) {}

    // Multiplier 2 with an envelope, cutoff 0.05 without one, and a comment.
    const std::vector<std::string> before =
        joined({{"2 0.05", "1 0"}, envelopeLines({{0, 2}, {1, 4}}), {"//a comment"}});

    // Checks the block round-trips before any panel opens, so each case starts from the same saved
    // text and one live envelope.
    void* instanceWithMultiplierEnvelope() {
        void* night = create();
        load(night, before);
        EXPECT_EQ(saved(night), before);
        return night;
    }
    // Envelopes alive beside the instance's own: none may outlive the panel.
    std::size_t envelopesAlive() const { return host.envelopes.alive().size(); }
};

// ---- OK and Cancel -----------------------------------------------------------------------------

TEST_F(NightPanelTest, OkReadsBackInCreationOrderAndCancelLeavesTheBlockAsItWas) {
    const std::string typed(300, 'x');
    // editorAnswers queues what the envelope editor returns for the next "E" press: 1 confirms
    // with the given keys, 0 cancels, -1 removes, and 2 is taken like 1, as the cases below show.
    const std::vector<PanelStep> changeEverything = {
        set("Multiplier:", 5),
        set("Cutoff:", 0.25),
        set("User comment:", "new words"),
        editorAnswers(1, {{0, 1}, {2, 3}}),
        press("E", 1),
        editorAnswers(1, {{0, 0.5}}),
        press("E", 2),
    };
    struct Case {
        const char* what;
        std::vector<PanelStep> steps;
        std::vector<std::string> after;
        std::size_t envelopesAfter;
    };
    // Flag line "1 0" means the multiplier has an envelope and the cutoff none, "1 1" both and "0
    // 0" neither; each envelope's lines follow in that order, then the comment. envelopesAfter is
    // one for Cancel, two after OK with both confirmed, none once the only envelope is removed.
    const Case cases[] = {
        {"everything changed, then Cancel", thenClosing(changeEverything, PanelStep::cancel()),
         before, 1},
        {"everything changed, then OK", thenClosing(changeEverything, PanelStep::ok()),
         joined({{"5 0.25", "1 1"},
                 envelopeLines({{0, 1}, {2, 3}}),
                 envelopeLines({{0, 0.5}}),
                 {"//new words"}}),
         2},
        {"the multiplier's envelope removed",
         {editorAnswers(-1), press("E", 1), PanelStep::ok()},
         {"2 0.05", "0 0", "//a comment"},
         0},
        {"the cutoff's edit cancelled",
         {editorAnswers(0), press("E", 2), PanelStep::ok()},
         before,
         1},
        {"the cutoff's edit confirmed with 2",
         {editorAnswers(2, {{0, 0.1}}), press("E", 2), PanelStep::ok()},
         joined({{"2 0.05", "1 1"},
                 envelopeLines({{0, 2}, {1, 4}}),
                 envelopeLines({{0, 0.1}}),
                 {"//a comment"}}),
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* night = instanceWithMultiplierEnvelope();
        EXPECT_EQ(openPanel(night, c.steps), activateOK);
        EXPECT_EQ(saved(night), c.after);
        // The working envelopes went with the panel: only the instance's are left.
        EXPECT_EQ(envelopesAlive(), c.envelopesAfter);
        destroy(night);
    }
}

TEST_F(NightPanelTest, AValueBeyondTheFloatRangeIsHeldToItAndReadsBack) {
    void* night = instanceWithMultiplierEnvelope();
    // 1e308 lies far above any float and -1e300 far below; the saved text must show no "inf".
    EXPECT_EQ(openPanel(night, {set("Multiplier:", 1e308), set("Cutoff:", -1e300), PanelStep::ok()}),
              activateOK);
    const std::vector<std::string> kept = saved(night);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept[0].find("inf"), std::string::npos) << kept[0];
    // Loaded again, both values come back as they were saved, not as the defaults.
    void* again = create();
    load(again, kept);
    EXPECT_EQ(saved(again), kept);
    void* fresh = create();
    // The saved values also differ from a fresh instance's defaults, so the reload did not fall
    // back to them.
    EXPECT_NE(kept, saved(fresh));
    destroy(fresh);
    destroy(again);
    destroy(night);
}

TEST_F(NightPanelTest, ALongCommentComesBackCutTo255Characters) {
    void* night = create();
    // 300 characters are typed; only 255 are kept.
    EXPECT_EQ(
        openPanel(night, {set("User comment:", std::string(300, 'c').c_str()), PanelStep::ok()}),
        activateOK);
    // The next opening shows what the instance kept.
    EXPECT_EQ(openPanel(night, {PanelStep::cancel()}), activateOK);
    EXPECT_EQ(control("User comment:").text, std::string(255, 'c'));
    destroy(night);
}

// ---- Ghosting ----------------------------------------------------------------------------------

TEST_F(NightPanelTest, AFieldIsGhostedWhileItHasAnEnvelope) {
    void* night = instanceWithMultiplierEnvelope();
    EXPECT_EQ(openPanel(night, {PanelStep::cancel()}), activateOK);
    // The multiplier, which has an envelope, is drawn ghosted; its "E" button shows 1.
    EXPECT_THAT(control("Multiplier:").draws, ElementsAre(drawGhosted));
    EXPECT_THAT(control("Cutoff:").draws, ElementsAre(drawNormal));
    EXPECT_EQ(control("E", 1).integer, 1);
    EXPECT_EQ(control("E", 2).integer, 0);

    // Removing the multiplier's envelope and giving the cutoff one flips both fields; the final
    // control states show the flip even though Cancel then discards it.
    EXPECT_EQ(openPanel(night, {editorAnswers(-1), press("E", 1), editorAnswers(1, {{0, 0.2}}),
                                press("E", 2), PanelStep::cancel()}),
              activateOK);
    EXPECT_EQ(control("Multiplier:").state, drawNormal);
    EXPECT_EQ(control("E", 1).integer, 0);
    EXPECT_EQ(control("Cutoff:").state, drawGhosted);
    EXPECT_EQ(control("E", 2).integer, 1);
    // The editor saw each setting's own description.
    ASSERT_EQ(host.envelopes.edits().size(), 2u);
    EXPECT_EQ(host.envelopes.edits()[0].title, "Multiplier envelope");
    EXPECT_EQ(host.envelopes.edits()[0].channels[0].name, "Multiplier");
    EXPECT_EQ(host.envelopes.edits()[0].channels[0].maximum, 100.0f);
    EXPECT_EQ(host.envelopes.edits()[1].title, "Cutoff envelope");
    EXPECT_EQ(host.envelopes.edits()[1].channels[0].maximum, 1.0f);
    EXPECT_EQ(host.envelopes.edits()[1].panelFuncs, PanelServices::table());
    destroy(night);
}

// ---- Layout, Help ------------------------------------------------------------------------------

TEST_F(NightPanelTest, FieldsAtOneColumnAndTheButtonsInTheBottomMargin) {
    void* night = create();
    // Help is pressed before Cancel so the Help request can be checked below.
    EXPECT_EQ(openPanel(night, {press("Help"), PanelStep::cancel()}), activateOK);
    EXPECT_EQ(panel().title, nightTitle);
    for (const char* label : {"Multiplier:", "Cutoff:", "User comment:"}) {
        EXPECT_EQ(fieldX(label), 100) << label;
    }
    EXPECT_EQ(control("E", 1).frame.x, 175);
    EXPECT_EQ(control("E", 1).frame.y, control("Multiplier:").frame.y);
    EXPECT_EQ(control("E", 2).frame.x, 175);
    EXPECT_EQ(control("E", 2).frame.y, control("Cutoff:").frame.y);
    EXPECT_EQ(control("User comment:").desc.text.type, descText);
    EXPECT_EQ(control("User comment:").desc.text.width, 50);

    // H is the height the panel had with the comment its last control, and it keeps it.
    const PanelControl& comment = control("User comment:");
    // The panel height is the comment control's bottom edge plus 40, where the Help and About row
    // goes.
    const int h = comment.frame.y + comment.frame.height + 40;
    expectHelpAndAboutRow(h);
    EXPECT_TRUE(helpAskedFor("ref_night.html"));
    destroy(night);
}

TEST_F(NightPanelTest, AboutShowsTheModulesPanelOverItAndTheEditGoesOnAfter) {
    void* night = create();
    // About is pressed during this edit and returns the shown panel's title; the multiplier set
    // before OK is still saved.
    EXPECT_EQ(aboutShownWhile(night, {set("Multiplier:", 5), PanelStep::ok()}), "VelaLight");
    // A fresh instance's defaults are multiplier 3, cutoff 0.03, no envelopes and an empty
    // comment; only the multiplier changed here.
    EXPECT_EQ(saved(night), (std::vector<std::string>{"5 0.03", "0 0", "//"}));
    destroy(night);
}

// ---- Hosts that lack a piece -------------------------------------------------------------------

TEST_F(NightPanelTest, WithoutTheHostsEnvelopesTheButtonsStayOffAndTheRestIsKept) {
    // Without the envelope handler the "E" press opens no editor and both buttons stay off, while
    // the typed multiplier and comment are still saved.
    host.globals.setAbsent(envelopeHandlerGlobal);
    void* night = create();
    EXPECT_EQ(openPanel(night, {editorAnswers(1, {{0, 9}}), press("E", 1), set("Multiplier:", 4),
                                set("User comment:", "kept"), PanelStep::ok()}),
              activateOK);
    EXPECT_EQ(control("E", 1).integer, 0);
    EXPECT_EQ(control("E", 2).integer, 0);
    EXPECT_TRUE(host.envelopes.edits().empty());
    EXPECT_EQ(saved(night), (std::vector<std::string>{"4 0.03", "0 0", "//kept"}));
    destroy(night);
}

TEST_F(NightPanelTest, WhenTheHostGivesNoEnvelopeToEditTheClickCountsAsCancelled) {
    void* night = create();
    // The host's envelope creation answers with nothing, so the press counts as a cancel and the
    // saved block keeps every default.
    host.envelopes.createAnswersNone = true;
    EXPECT_EQ(openPanel(night, {editorAnswers(1, {{0, 9}}), press("E", 2), PanelStep::ok()}),
              activateOK);
    EXPECT_EQ(control("E", 2).integer, 0);
    EXPECT_TRUE(host.envelopes.edits().empty());
    EXPECT_EQ(saved(night), (std::vector<std::string>{"3 0.03", "0 0", "//"}));
    destroy(night);
}

TEST_F(NightPanelTest, AHostWithoutPanelsToGiveLeavesTheInstanceAlone) {
    void* night = instanceWithMultiplierEnvelope();
    host.panels.createAnswersNone = true;
    // The panel cannot be built, yet activation still answers activateOK, and the instance's block
    // and its one envelope stay as they were.
    EXPECT_EQ(module.activate(imageFilterInterfaceClass, "VelaLight_Night", 2,
                             StandInHost::globalFunc(), night),
              activateOK);
    EXPECT_EQ(saved(night), before);
    EXPECT_EQ(envelopesAlive(), 1u);
    destroy(night);
}

}  // namespace
