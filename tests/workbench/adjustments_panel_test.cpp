// VelaWorkbench_Adjustments' panel through the loaded module: where the ten fields and their "E"
// buttons sit, which envelope each "E" edits, OK and Cancel on the saved block, and the mini
// sliders' truncated values.
#include <string>
#include <vector>

#include "tests/light/effect_panel_fixture.h"

namespace {

constexpr char adjustmentsTitle[] = "VelaWorkbench Adjustments v1.0";
constexpr char limitLabel[] = "Limit by special buffer (specific surfaces)";
const std::vector<std::string> defaultBlock = {"0 0 0 0 0 1 0 255 0 255 0", "//",
                                               "0 0 0 0 0 0 0 0 0 0"};
const std::vector<std::string> hueEnvelopeBlock =
    joined({{"0 0 30 0 0 1 0 255 0 255 0", "//", "0 0 1 0 0 0 0 0 0 0"},
            envelopeLines({{0, 10}, {20, 40}})});

// The value fields in creation order; each one's "E" is the control right after it.
const char* const fieldLabels[] = {
    "Brightness:", "Contrast:",    "Hue:",        "Saturation:", "Lightness:",
    "Input Low:",  "Input Shift:", "Input High:", "Output Low:", "Output High:"};
// Value fields take the even control indices and each "E" the odd index after them, so field 2
// (Hue) maps to control 5; the layout test checks field.index == 2 * i to keep this pairing true.
ControlRef envelopeButtonOf(int field) {
    return ControlRef::at(2 * field + 1);
}

// Builds on the shared panel fixture with the image-filter handler and interface classes, the
// filter's name at version 2, the expected panel title and the module name.
class AdjustmentsPanelTest : public EffectPanelFixture {
protected:
    AdjustmentsPanelTest()
        : EffectPanelFixture(imageFilterHandlerClass, imageFilterInterfaceClass,
                             "VelaWorkbench_Adjustments", 2, adjustmentsTitle, "VelaWorkbench") {}

    // Creates a fresh instance and loads the given text block into it; the caller owns the result
    // and must destroy it.
    void* instanceFrom(const std::vector<std::string>& block) {
        void* adjustments = create();
        load(adjustments, block);
        return adjustments;
    }
    // A missing button records a failure and hands back one static default control, so the checks
    // that follow fail on its fields instead of dereferencing null; every such call shares that
    // one object.
    PanelControl& buttonOf(int field) {
        PanelControl* button = host.panels.control(panel(), envelopeButtonOf(field));
        EXPECT_NE(button, nullptr);
        static PanelControl none{};
        return button != nullptr ? *button : none;
    }
    // What the instances hold of "EnvelopeHandler" and of the host's envelopes.
    std::pair<int, std::size_t> held() const {
        // Net acquires minus releases of the envelope handler global, paired with the count of
        // live host envelopes; a test compares the pair before and after a panel to show nothing
        // was gained or lost.
        return {host.globals.acquires(envelopeHandlerGlobal) -
                    host.globals.releases(envelopeHandlerGlobal),
                host.envelopes.alive().size()};
    }
};

// ---- Layout ------------------------------------------------------------------------------------

TEST_F(AdjustmentsPanelTest, EveryFieldSitsInItsColumnWithItsEOnItsRow) {
    struct Case {
        const char* kind;
        int width, minimum, maximum;  // the slider's descriptor
        int column;
        bool besideTheOneBefore;
        int buttonX;
    };
    const char* mini = miniSliderControlKind;
    const char* slider = sliderControlKind;
    // One row per field in creation order; for example Contrast is a mini slider in column 260 on
    // Brightness's row with its "E" at 330, and Input Shift is a float control whose width of 0
    // means there is no range descriptor to check.
    const Case cases[] = {
        {mini, 25, -100, 100, 100, false, 170},       {mini, 25, -100, 100, 260, true, 330},
        {mini, 25, -180, 180, 100, false, 170},       {mini, 25, -100, 100, 260, true, 330},
        {mini, 25, -100, 100, 100, false, 170},       {slider, 200, 0, 255, 100, false, 355},
        {floatControlKind, 0, 0, 0, 100, false, 165}, {slider, 200, 0, 255, 100, false, 355},
        {slider, 200, 0, 255, 100, false, 355},       {slider, 200, 0, 255, 100, false, 355},
    };
    void* adjustments = create();
    // Pressing Help and then cancelling still reports activateOK; the press also drives the help
    // check at the end.
    EXPECT_EQ(openPanel(adjustments, {press("Help"), PanelStep::cancel()}), activateOK);
    EXPECT_EQ(panel().title, adjustmentsTitle);
    for (int i = 0; i < 10; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(fieldLabels[i]);
        const PanelControl& field = control(fieldLabels[i]);
        EXPECT_EQ(field.index, 2 * i);
        EXPECT_EQ(field.kindName, c.kind);
        if (c.width != 0) {
            EXPECT_EQ(field.desc.range.type, descRange);
            EXPECT_EQ(field.desc.range.width, c.width);
            EXPECT_EQ(field.desc.range.minimum, c.minimum);
            EXPECT_EQ(field.desc.range.maximum, c.maximum);
        }
        EXPECT_EQ(fieldX(fieldLabels[i]), c.column);
        // Only Contrast and Saturation share the row of the field before them; every other field
        // starts a lower row.
        if (i > 0) {
            const PanelControl& before = control(fieldLabels[i - 1]);
            if (c.besideTheOneBefore) {
                EXPECT_EQ(field.frame.y, before.frame.y);
            } else {
                EXPECT_GT(field.frame.y, before.frame.y);
            }
        }
        const PanelControl& button = buttonOf(i);
        EXPECT_EQ(button.label, "E");
        EXPECT_EQ(button.kindName, boolButtonControlKind);
        EXPECT_EQ(button.frame.x, c.buttonX);
        EXPECT_EQ(button.frame.y, field.frame.y);
        EXPECT_EQ(button.integer, 0);
        EXPECT_EQ(button.state, drawNormal);
    }
    EXPECT_EQ(control(limitLabel).frame.x, 100);
    EXPECT_EQ(fieldX("User comment:"), 100);
    EXPECT_EQ(control("User comment:").desc.text.width, 50);

    const PanelControl& comment = control("User comment:");
    // The panel's height is the comment field's bottom plus 40; Help sits 11 above that bottom
    // minus its hot height, and About starts 15 past Help's hot width from x 100.
    const int h = comment.frame.y + comment.frame.height + 40;
    const PanelControl& help = control("Help");
    EXPECT_EQ(help.frame.x, 100);
    EXPECT_EQ(help.frame.y, h - help.hot.height - 11);
    EXPECT_EQ(control("About").frame.x, help.hot.width + 115);
    EXPECT_EQ(control("About").frame.y, help.frame.y);
    EXPECT_EQ(panel().height(), h);
    // Ten fields, ten "E" buttons, the limit, the comment, Help and About make 24.
    EXPECT_EQ(panel().controls.size(), 24u);
    EXPECT_TRUE(helpAskedFor("ref_adjust.html"));
    destroy(adjustments);
}

// ---- Envelopes ---------------------------------------------------------------------------------

TEST_F(AdjustmentsPanelTest, EachEEditsItsOwnFieldsEnvelope) {
    struct Case {
        int blockPlace;  // of its flag among the block's ten
        const char* channel;
        float minimum, maximum;
    };
    // The block lists the levels low before high, as the panel shows them; the record keeps
    // them the other way round.
    const Case cases[] = {
        {0, "Amount", -100, 100}, {1, "Amount", -100, 100}, {2, "Hue", -180, 180},
        {3, "Amount", -100, 100}, {4, "Amount", -100, 100}, {6, "Amount", 0, 255},
        {5, "Input Shift", 0, 2}, {7, "Amount", 0, 255},    {8, "Amount", 0, 255},
        {9, "Amount", 0, 255},
    };
    for (int i = 0; i < 10; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(fieldLabels[i]);
        void* adjustments = create();
        // The editor is primed to accept with keys (0, 7) and (10, 9); the field's "E" is pressed,
        // then OK closes the panel.
        EXPECT_EQ(
            openPanel(adjustments, {editorAnswers(1, {{0, 7}, {10, 9}}),
                                    PanelStep::pressing(envelopeButtonOf(i)), PanelStep::ok()}),
            activateOK);
        // Only the field whose envelope was made is ghosted; all the others stay normal.
        for (int j = 0; j < 10; ++j) {
            EXPECT_EQ(control(fieldLabels[j]).state, j == i ? drawGhosted : drawNormal)
                << fieldLabels[j];
        }
        EXPECT_EQ(buttonOf(i).integer, 1);
        ASSERT_FALSE(host.envelopes.edits().empty());
        const auto& edit = host.envelopes.edits().back();
        EXPECT_EQ(edit.title, "Envelope");
        EXPECT_EQ(edit.panelFuncs, PanelServices::table());
        ASSERT_EQ(edit.channels.size(), 1u);
        EXPECT_EQ(edit.channels[0].name, c.channel);
        EXPECT_EQ(edit.channels[0].minimum, c.minimum);
        EXPECT_EQ(edit.channels[0].maximum, c.maximum);

        // Flags are single digits at even positions, so block place 2 sets character 4: "0 0 1 0 0
        // 0 0 0 0 0".
        std::string flags = "0 0 0 0 0 0 0 0 0 0";
        flags[2 * c.blockPlace] = '1';
        // The default values and empty comment are kept; only the one flag changes, followed by
        // the envelope's own lines.
        EXPECT_EQ(saved(adjustments), joined({{defaultBlock[0], defaultBlock[1], flags},
                                              envelopeLines({{0, 7}, {10, 9}})}));
        // The instance's envelope alone is left.
        EXPECT_EQ(host.envelopes.alive().size(), 1u);
        EXPECT_TRUE(panel().destroyed);
        destroy(adjustments);
    }
}

TEST_F(AdjustmentsPanelTest, CancelKeepsTheEnvelopesAndOkAfterARemovalClearsOne) {
    struct Case {
        const char* what;
        std::vector<std::string> block;
        std::vector<PanelStep> steps;
        std::vector<std::string> after;  // empty: byte for byte as before
        // The Hue field's expected state after the panel closes: ghosted while an envelope is
        // held, normal once it has been removed.
        int hueState;
    };
    const Case cases[] = {
        {"a hue envelope made, then Cancel",
         defaultBlock,
         {editorAnswers(1, {{0, 5}}), PanelStep::pressing(envelopeButtonOf(2)),
          PanelStep::cancel()},
         {},
         drawGhosted},
        {"the hue envelope edited, then Cancel",
         hueEnvelopeBlock,
         {editorAnswers(1, {{0, 90}}), PanelStep::pressing(envelopeButtonOf(2)),
          PanelStep::cancel()},
         {},
         drawGhosted},
        {"the hue envelope removed, then Cancel",
         hueEnvelopeBlock,
         {editorAnswers(-1), PanelStep::pressing(envelopeButtonOf(2)), PanelStep::cancel()},
         {},
         drawNormal},
        {"the hue envelope removed, then OK",
         hueEnvelopeBlock,
         {editorAnswers(-1), PanelStep::pressing(envelopeButtonOf(2)), PanelStep::ok()},
         {"0 0 30 0 0 1 0 255 0 255 0", "//", "0 0 0 0 0 0 0 0 0 0"},
         drawNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* adjustments = instanceFrom(c.block);
        // A byte snapshot and the holdings are taken before the panel opens, so Cancel can be
        // checked byte for byte against them.
        const std::vector<std::uint8_t> before = savedBinary(adjustments);
        const auto held = this->held();
        EXPECT_EQ(openPanel(adjustments, c.steps), activateOK);
        EXPECT_EQ(control("Hue:").state, c.hueState);
        if (c.after.empty()) {
            EXPECT_EQ(savedBinary(adjustments), before);
            EXPECT_EQ(this->held(), held);
        } else {
            EXPECT_EQ(saved(adjustments), c.after);
            // An OK after the removal frees one host envelope and clears Hue's flag in the saved
            // block.
            EXPECT_EQ(this->held().second, held.second - 1);
        }
        destroy(adjustments);
    }
}

// ---- Values ------------------------------------------------------------------------------------

TEST_F(AdjustmentsPanelTest, OkReadsEveryControlBackAndCancelLeavesTheBlockAsItWas) {
    // 300 characters are typed, but only 255 come back after the "//", so the comment is cut to
    // 255.
    const std::string typed(300, 'c');
    // Every stored value differs from what the steps will set, so a control that is not read back
    // would show up.
    const std::vector<std::string> before = {"1 2 3 4 5 0.5 1 254 2 253 1", "//old",
                                             "0 0 0 0 0 0 0 0 0 0"};
    // The same edits end in either OK or Cancel, so the two outcomes compare identical input.
    const auto editedThen = [&](PanelStep close) {
        return std::vector<PanelStep>{set("Brightness:", 10),
                                      set("Contrast:", -20),
                                      set("Hue:", 45),
                                      set("Saturation:", 30),
                                      set("Lightness:", -5),
                                      set("Input Low:", 16),
                                      set("Input Shift:", 1.5),
                                      set("Input High:", 240),
                                      set("Output Low:", 8),
                                      set("Output High:", 250),
                                      press(limitLabel),
                                      set("User comment:", typed),
                                      close};
    };
    void* confirmed = instanceFrom(before);
    EXPECT_EQ(openPanel(confirmed, editedThen(PanelStep::ok())), activateOK);
    // Input Shift 1.5 is saved at block place 5, ahead of Input Low 16; pressing the limit turns
    // the stored 1 into 0.
    EXPECT_EQ(saved(confirmed),
              (std::vector<std::string>{"10 -20 45 30 -5 1.5 16 240 8 250 0",
                                        "//" + std::string(255, 'c'), "0 0 0 0 0 0 0 0 0 0"}));
    destroy(confirmed);

    void* cancelled = instanceFrom(before);
    const std::vector<std::uint8_t> block = savedBinary(cancelled);
    EXPECT_EQ(openPanel(cancelled, editedThen(PanelStep::cancel())), activateOK);
    EXPECT_EQ(savedBinary(cancelled), block);
    destroy(cancelled);
}

TEST_F(AdjustmentsPanelTest, MiniSlidersShowTheirValuesTruncatedAndHeldToTheIntRange) {
    struct Case {
        const char* brightness;
        std::intptr_t shown;
        const char* afterOk;
    };
    const Case cases[] = {
        {"12.7", 12, "12"},
        {"-12.7", -12, "-12"},
        // The reader holds a number to the float range; an int cannot hold it.
        {"1e30", 2147483647, "2.14748e+009"},
        {"-1e30", -2147483647 - 1, "-2.14748e+009"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brightness);
        const std::vector<std::string> block = {
            std::string(c.brightness) + " 0 0 0 0 1 0 255 0 255 0", "//", "0 0 0 0 0 0 0 0 0 0"};
        void* adjustments = instanceFrom(block);
        const std::vector<std::uint8_t> before = savedBinary(adjustments);
        // Cancel alone shows the loaded value and leaves the block byte for byte unchanged.
        EXPECT_EQ(openPanel(adjustments, {PanelStep::cancel()}), activateOK);
        EXPECT_EQ(control("Brightness:").integer, c.shown);
        EXPECT_EQ(savedBinary(adjustments), before);

        // OK stores the shown integer, so 1e30 comes back as 2147483647 written in the float
        // format.
        EXPECT_EQ(openPanel(adjustments, {PanelStep::ok()}), activateOK);
        EXPECT_EQ(saved(adjustments)[0], std::string(c.afterOk) + " 0 0 0 0 1 0 255 0 255 0");
        destroy(adjustments);
    }
}

TEST_F(AdjustmentsPanelTest, AHostWithoutPanelsToGiveLeavesTheInstanceAlone) {
    void* adjustments = instanceFrom(hueEnvelopeBlock);
    const std::vector<std::uint8_t> before = savedBinary(adjustments);
    // Panel creation answers nothing; activation still returns activateOK, and the block and its
    // one envelope are left as loaded.
    host.panels.createAnswersNone = true;
    EXPECT_EQ(module.activate(imageFilterInterfaceClass, "VelaWorkbench_Adjustments", 2,
                              StandInHost::globalFunc(), adjustments),
              activateOK);
    EXPECT_EQ(savedBinary(adjustments), before);
    EXPECT_EQ(host.envelopes.alive().size(), 1u);
    destroy(adjustments);
}

}  // namespace
