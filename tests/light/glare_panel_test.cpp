// VelaLight_Glare's panel through the loaded module: what it opens with, the streak controls
// that follow "Streaks" and the envelopes, OK and Cancel on the saved block, layout and Help.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/light/effect_panel_fixture.h"

namespace {
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr char glareTitle[] = "VelaLight Glare v1.0";
// "Scale:", its "E", "Contrast:", its "E", "Image:": the controls "Streaks" shows and ghosts.
struct StreakControl {
    const char* label;
    // The nth control carrying that label, counted from 1. "E" 1 to 3 are the envelope buttons
    // beside Spread, Scale and Contrast.
    int nth;
};
const StreakControl streakControls[] = {
    {"Scale:", 1}, {"E", 2}, {"Contrast:", 1}, {"E", 3}, {"Image:", 1}};

class GlarePanelTest : public EffectPanelFixture {
protected:
    // The glare panel is opened as an image filter at version 2.
    GlarePanelTest()
        : EffectPanelFixture(imageFilterHandlerClass, imageFilterInterfaceClass, "VelaLight_Glare",
                             2, glareTitle) {}

    // The block must save back unchanged, so each case starts from exactly the settings written in
    // it.
    void* instanceFrom(const std::vector<std::string>& block) {
        void* glare = create();
        load(glare, block);
        EXPECT_EQ(saved(glare), block);
        return glare;
    }
    // Returns the draw state of the five streak controls in table order, read from the panel as it
    // was when it closed.
    std::vector<int> streakModes() {
        std::vector<int> modes;
        for (const StreakControl& c : streakControls)
            modes.push_back(control(c.label, c.nth).state);
        return modes;
    }
    // What the instances hold of "EnvelopeHandler" and of the host's envelopes.
    std::pair<int, std::size_t> held() const {
        return {host.globals.acquires(envelopeHandlerGlobal) -
                    host.globals.releases(envelopeHandlerGlobal),
                host.envelopes.alive().size()};
    }
};

// The first record holds quality, overlay only, specified surfaces, streaks, spread, scale and
// contrast. The comment and the image name follow, and the last record holds the spread, scale and
// contrast envelope flags. Each flag that is 1 has an envelope block appended in that order.
const std::vector<std::string> plainBlock = {"2 0 0 0 1 1 0.75", "//", "//", "0 0 0"};
const std::vector<std::string> scaleEnvelopeBlock =
    joined({{"2 0 0 0 1 1 0.75", "//", "//", "0 1 0"}, envelopeLines({{0, 1}, {1, 2}})});
const std::vector<std::string> spreadAndScaleBlock =
    joined({{"3 1 0 1 4 2 0.5", "//lamps", "//rays.png", "1 1 0"},
            envelopeLines({{0, 1}}),
            envelopeLines({{0, 2}})});

// ---- Opening -----------------------------------------------------------------------------------

TEST_F(GlarePanelTest, ANewInstanceOpensWithItsDefaultsAndTheStreakControlsGhosted) {
    void* glare = create();
    EXPECT_EQ(openPanel(glare, {PanelStep::cancel()}), activateOK);
    // Quality 2 is the item "Average".
    EXPECT_EQ(control("Quality:").integer, 2);
    EXPECT_EQ(control("Quality:").items[2], "Average");
    EXPECT_EQ(control("Spread:").floating, 1.0);
    EXPECT_EQ(control("Scale:").floating, 1.0);
    EXPECT_EQ(control("Contrast:").floating, 0.75);
    EXPECT_EQ(control("Overlay only").integer, 0);
    EXPECT_EQ(control("Specified surfaces").integer, 0);
    EXPECT_EQ(control("Streaks").integer, 0);
    EXPECT_EQ(control("Spread:").state, drawNormal);
    EXPECT_THAT(streakModes(),
                ElementsAre(drawGhosted, drawGhosted, drawGhosted, drawGhosted, drawGhosted));
    destroy(glare);

    // Here the spread and scale envelopes are on and streaks is 1.
    void* withSpread = instanceFrom(spreadAndScaleBlock);
    EXPECT_EQ(openPanel(withSpread, {PanelStep::cancel()}), activateOK);
    // A field with an envelope is ghosted, since the envelope supplies its value.
    EXPECT_EQ(control("Spread:").state, drawGhosted);
    EXPECT_EQ(control("E", 1).integer, 1);
    EXPECT_EQ(control("Image:").text, "rays.png");
    // Streaks on: the scale field stays ghosted under its envelope, the rest is live.
    EXPECT_THAT(streakModes(),
                ElementsAre(drawGhosted, drawNormal, drawNormal, drawNormal, drawNormal));
    destroy(withSpread);
}

// ---- Streaks -----------------------------------------------------------------------------------

TEST_F(GlarePanelTest, StreaksShowsTheFiveControlsAfterItExceptAFieldUnderItsEnvelope) {
    struct Case {
        const char* what;
        std::vector<std::string> block;
        int presses;
        std::vector<int> modes;
    };
    // Each case gives the number of Streaks presses and the five modes expected afterwards.
    const int n = drawNormal, g = drawGhosted;
    const Case cases[] = {
        {"on, no envelopes", plainBlock, 1, {n, n, n, n, n}},
        {"on, a scale envelope", scaleEnvelopeBlock, 1, {g, n, n, n, n}},
        {"on and off again", plainBlock, 2, {g, g, g, g, g}},
        {"on and off with a scale envelope", scaleEnvelopeBlock, 2, {g, g, g, g, g}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* glare = instanceFrom(c.block);
        // An odd number of presses turns streaks on from the blocks' 0, and an even number turns
        // them back off. When off, every control is ghosted, even one whose field has an envelope.
        std::vector<PanelStep> steps(c.presses, press("Streaks"));
        steps.push_back(PanelStep::cancel());
        EXPECT_EQ(openPanel(glare, steps), activateOK);
        EXPECT_THAT(streakModes(), ElementsAreArray(c.modes));
        // The walk draws nothing beyond the five.
        EXPECT_EQ(control("User comment:").draws.size(), 0u);
        destroy(glare);
    }
}

// ---- OK and Cancel -----------------------------------------------------------------------------

TEST_F(GlarePanelTest, OkReadsEveryControlBackAndCancelLeavesTheBlockAsItWas) {
    // Each editorAnswers step comes before the "E" press it answers, setting the keys the envelope
    // editor returns for that button.
    const std::vector<PanelStep> changeEverything = {
        set("Quality:", "Best"),
        set("Spread:", 2.5),
        editorAnswers(1, {{0, 3}}),
        press("E", 1),
        press("Overlay only"),
        press("Specified surfaces"),
        press("Streaks"),
        set("Scale:", 3),
        editorAnswers(1, {{0, 4}}),
        press("E", 2),
        set("Contrast:", 0.5),
        editorAnswers(1, {{0, 0.25}}),
        press("E", 3),
        set("Image:", "streaks.png"),
        set("User comment:", "brighter"),
    };
    const auto then = [](std::vector<PanelStep> steps, PanelStep close) {
        steps.push_back(std::move(close));
        return steps;
    };
    struct Case {
        const char* what;
        std::vector<std::string> before;
        std::vector<PanelStep> steps;
        std::vector<std::string> after;
    };
    // Cancel keeps the loaded block. OK writes quality "Best" as 4, sets every flag and appends
    // the three envelopes in spread, scale, contrast order. An editor answer of -1 drops the
    // spread's envelope, and a negative spread is kept as typed.
    const Case cases[] = {
        {"everything changed, then Cancel", plainBlock, then(changeEverything, PanelStep::cancel()),
         plainBlock},
        {"everything changed, then OK", plainBlock, then(changeEverything, PanelStep::ok()),
         joined({{"4 1 1 1 2.5 3 0.5", "//brighter", "//streaks.png", "1 1 1"},
                 envelopeLines({{0, 3}}),
                 envelopeLines({{0, 4}}),
                 envelopeLines({{0, 0.25}})})},
        {"the spread's envelope removed",
         spreadAndScaleBlock,
         {editorAnswers(-1), press("E", 1), PanelStep::ok()},
         joined({{"3 1 0 1 4 2 0.5", "//lamps", "//rays.png", "0 1 0"}, envelopeLines({{0, 2}})})},
        {"a negative spread",
         plainBlock,
         {set("Spread:", -2), PanelStep::ok()},
         {"2 0 0 0 -2 1 0.75", "//", "//", "0 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* glare = instanceFrom(c.before);
        const auto before = held();
        EXPECT_EQ(openPanel(glare, c.steps), activateOK);
        EXPECT_EQ(saved(glare), c.after);
        // The working copies went with the panel, and with them their acquires.
        EXPECT_EQ(held().first, before.first);
        // Each 1 among the envelope flags in the fourth record stands for one live envelope.
        EXPECT_EQ(held().second,
                  static_cast<std::size_t>(std::count(c.after[3].begin(), c.after[3].end(), '1')));
        destroy(glare);
    }
}

TEST_F(GlarePanelTest, ALongImageNameAndCommentComeBackCutTo255Characters) {
    void* glare = create();
    // 300 characters are typed into both text fields.
    const std::string typed(300, 'n');
    EXPECT_EQ(openPanel(glare, {set("Image:", typed.c_str()), set("User comment:", typed.c_str()),
                                PanelStep::ok()}),
              activateOK);
    // A second panel opened with Cancel shows what OK stored in the first.
    EXPECT_EQ(openPanel(glare, {PanelStep::cancel()}), activateOK);
    EXPECT_EQ(control("Image:").text, std::string(255, 'n'));
    EXPECT_EQ(control("User comment:").text, std::string(255, 'n'));
    destroy(glare);
}

// ---- Layout, Help ------------------------------------------------------------------------------

TEST_F(GlarePanelTest, TwoColumnsEachEBesideItsFieldAndTwoDividers) {
    void* glare = create();
    // The About panel opens with the title "VelaLight". The glare panel is then painted, Help is
    // pressed and the panel is cancelled.
    EXPECT_EQ(aboutShownWhile(glare, {PanelStep::drawPanel(), press("Help"), PanelStep::cancel()}),
              "VelaLight");
    EXPECT_EQ(panel().title, glareTitle);
    // The left column's fields start at x 100 and the right column's at 300, with paired fields
    // sharing a row.
    EXPECT_EQ(fieldX("Quality:"), 100);
    EXPECT_EQ(fieldX("Spread:"), 300);
    EXPECT_EQ(control("Spread:").frame.y, control("Quality:").frame.y);
    EXPECT_EQ(control("Overlay only").frame.x, 100);
    EXPECT_EQ(control("Specified surfaces").frame.x, 300);
    EXPECT_EQ(control("Specified surfaces").frame.y, control("Overlay only").frame.y);
    EXPECT_EQ(control("Streaks").frame.x, 100);
    EXPECT_EQ(fieldX("Scale:"), 100);
    EXPECT_EQ(fieldX("Contrast:"), 300);
    EXPECT_EQ(control("Contrast:").frame.y, control("Scale:").frame.y);
    EXPECT_EQ(fieldX("Image:"), 100);
    EXPECT_EQ(fieldX("User comment:"), 100);
    EXPECT_EQ(control("Image:").desc.text.width, 45);
    for (const auto& [field, nth] : {std::pair{"Spread:", 1}, {"Scale:", 2}, {"Contrast:", 3}}) {
        SCOPED_TRACE(field);
        const PanelControl& value = control(field);
        // Each "E" sits 2 pixels right of its field's frame, on the same row.
        EXPECT_EQ(control("E", nth).frame.x, value.frame.x + value.frame.width + 2);
        EXPECT_EQ(control("E", nth).frame.y, value.frame.y);
    }

    // Lines across the panel, however often it was painted.
    std::set<int> dividers;
    for (const DrawCall& call : host.panels.drawing()) {
        // A zero-height border is a horizontal line. Collecting y values in a set keeps repeated
        // paints of the same divider from counting twice.
        if (call.kind == DrawCall::border && call.height == 0) dividers.insert(call.y);
    }
    EXPECT_THAT(dividers,
                ElementsAre(control("Streaks").frame.y - 1, control("User comment:").frame.y - 1));

    const PanelControl& comment = control("User comment:");
    // The panel's height is the comment field's bottom plus 40, and the Help and About row sits
    // within that margin.
    const int h = comment.frame.y + comment.frame.height + 40;
    EXPECT_EQ(control("Help").frame.x, 100);
    EXPECT_EQ(control("Help").frame.y, h - control("Help").hot.height - 11);
    EXPECT_EQ(control("About").frame.x, control("Help").hot.width + 115);
    EXPECT_EQ(control("About").frame.y, control("Help").frame.y);
    EXPECT_EQ(panel().height(), h);
    // The Help button asked for the page "ref_glare.html".
    EXPECT_TRUE(helpAskedFor("ref_glare.html"));
    destroy(glare);
}

}  // namespace
