// The panels of VelaWorkbench_BumpCapture, VelaWorkbench_WrapAround and VelaWorkbench_Distortion
// through the loaded module: what each shows, OK and Cancel on the saved block, the long comment
// and the Distortion amount's envelope.
#include <string>
#include <vector>

#include "tests/light/effect_panel_fixture.h"

namespace {
using ::testing::ElementsAreArray;

// One control as the panel adds it: kind, label, and the descriptor's words after its type word.
struct ControlShape {
    // The fixture's name for the control's class, such as buttonControlKind or editControlKind.
    std::string kind;
    std::string label;
    // The descriptor's type word (descBool, descText, descChoice, descFloat or descPlain), which
    // decides what shapes() puts into words.
    int type;
    std::vector<int> words;  // a text's width; a choice's orientation
    // The choice's item names in order; every other control in the rows has none.
    std::vector<std::string> items;
    // The defaulted equality compares all five fields, so ElementsAreArray fails on any difference
    // in words or items, not only in kind, label or type.
    bool operator==(const ControlShape&) const = default;
};
// gtest calls this to print a mismatching control; only kind, label and type are printed, so two
// controls that differ only in words or items print alike.
void PrintTo(const ControlShape& c, std::ostream* out) {
    *out << c.kind << " \"" << c.label << "\" " << c.type;
}

// One row of the parameterised suite: the fixture is built from handlerClass, interfaceClass,
// server and title, and the rest are the expectations for that effect.
struct WorkbenchPanel {
    const char* name;  // for the test's name
    const char* handlerClass;
    const char* interfaceClass;
    const char* server;
    const char* title;
    // The page that pressing Help must ask the host for, checked with helpAskedFor.
    const char* helpPage;
    // The controls in the order the panel adds them, ending with Help and About.
    std::vector<ControlShape> shapes;
    std::vector<std::string> newBlock;  // what a new instance saves
    // Every control changed, and the block that OK after them saves.
    std::vector<PanelStep> edits;
    // Also the starting block of the Cancel and no-panel tests, so it must load back cleanly.
    std::vector<std::string> editedBlock;
};

// The spaces are part of the label and are compared exactly.
const ControlShape helpButton = {buttonControlKind, "    Help    ", descPlain, {}, {}};
const ControlShape aboutButton = {buttonControlKind, "    About    ", descPlain, {}, {}};
// The comment field, a text of width 45, is the same on all three panels.
const ControlShape commentField = {editControlKind, "User comment:", descText, {45}, {}};

// Each row's edits flip every boolean from its default, so BumpCapture's "1 0" becomes "0 1".
// Distortion's first line is amount, type index and envelope flag: 2.5, Pin-Cushion at index 1,
// and 1 because the editor answered 1. Its envelope lines follow the comment.
const WorkbenchPanel panels[] = {
    {"BumpCapture",
     imageFilterHandlerClass,
     imageFilterInterfaceClass,
     "VelaWorkbench_BumpCapture",
     "VelaWorkbench Bump Capture v1.0",
     "ref_bumpcapture.html",
     {{boolControlKind, "Modify RGB channels", descBool, {}, {}},
      {boolControlKind, "Modify Alpha channel", descBool, {}, {}},
      commentField,
      helpButton,
      aboutButton},
     {"1 0", "//"},
     {press("Modify RGB channels"), press("Modify Alpha channel"), set("User comment:", "depth")},
     {"0 1", "//depth"}},
    {"WrapAround",
     shaderHandlerClass,
     shaderInterfaceClass,
     "VelaWorkbench_WrapAround",
     "VelaWorkbench WrapAround v1.0",
     "ref_wrap.html",
     {commentField, helpButton, aboutButton},
     {"//"},
     {set("User comment:", "all round")},
     {"//all round"}},
    {"Distortion",
     shaderHandlerClass,
     shaderInterfaceClass,
     "VelaWorkbench_Distortion",
     "VelaWorkbench Distortion v1.0",
     "ref_distort.html",
     {{floatControlKind, "Amount:", descFloat, {}, {}},
      {boolButtonControlKind, "E", descBool, {}, {}},
      {choiceControlKind, "Type:", descChoice, {1}, {"Barrel", "Pin-Cushion"}},
      commentField,
      helpButton,
      aboutButton},
     {"1 0 0", ""},
     {set("Amount:", 2.5), editorAnswers(1, {{0, 1}, {10, 3}}), press("E"),
      set("Type:", "Pin-Cushion"), set("User comment:", "fish-eye")},
     joined({{"2.5 1 1", "fish-eye"}, envelopeLines({{0, 1}, {10, 3}})})},
};

class WorkbenchPanelTest : public EffectPanelFixture,
                           public ::testing::WithParamInterface<WorkbenchPanel> {
protected:
    // GetParam is usable in the constructor, so each row builds a fixture for its own effect.
    WorkbenchPanelTest()
        : EffectPanelFixture(GetParam().handlerClass, GetParam().interfaceClass, GetParam().server,
                             2, GetParam().title, "VelaWorkbench") {}

    // Reads the controls back in panel order. It copies only the word that matters for each type:
    // a text's width, or a choice's vertical flag. Every other type keeps words empty, to match
    // the rows' {}.
    std::vector<ControlShape> shapes() {
        std::vector<ControlShape> shown;
        for (const PanelControl* c : panel().controls) {
            ControlShape shape{c->kindName, c->label, c->desc.type, {}, c->items};
            if (c->desc.type == descText) shape.words = {c->desc.text.width};
            if (c->desc.type == descChoice) shape.words = {c->desc.choice.vertical};
            shown.push_back(shape);
        }
        return shown;
    }
    // Creates an instance and loads the given block into it; the caller destroys it.
    void* instanceFrom(const std::vector<std::string>& block) {
        void* instance = create();
        load(instance, block);
        return instance;
    }
};

// Takes the steps by value, so the row's edits are left unchanged and the same edits can close
// with OK in one test and with Cancel in another.
std::vector<PanelStep> then(std::vector<PanelStep> steps, PanelStep close) {
    steps.push_back(std::move(close));
    return steps;
}

// ---- Every panel -------------------------------------------------------------------------------

TEST_P(WorkbenchPanelTest, ShowsItsControlsInOrderAndEndsWithHelpAndAbout) {
    const WorkbenchPanel& p = GetParam();
    void* instance = create();
    // Cancel after Help leaves a new instance untouched, so its saved block must still be
    // newBlock.
    EXPECT_EQ(openPanel(instance, {press("Help"), PanelStep::cancel()}), activateOK);
    EXPECT_EQ(panel().title, p.title);
    EXPECT_THAT(shapes(), ElementsAreArray(p.shapes));
    EXPECT_TRUE(helpAskedFor(p.helpPage));
    EXPECT_EQ(saved(instance), p.newBlock);

    // H is the height the panel had before the two buttons.
    const PanelControl& last = *panel().controls[panel().controls.size() - 3];
    // The controls before Help and About end at the third from last. For example, a last control
    // at y 60 with height 20 gives h = 120, and a Help hot height of 20 puts Help at y 89.
    const int h = last.frame.y + last.frame.height + 40;
    const PanelControl& help = control("Help");
    // Help sits at x 100 and About 15 pixels past Help's hot width, on the same row.
    EXPECT_EQ(help.frame.x, 100);
    EXPECT_EQ(help.frame.y, h - help.hot.height - 11);
    EXPECT_EQ(control("About").frame.x, help.hot.width + 115);
    EXPECT_EQ(control("About").frame.y, help.frame.y);
    // The buttons fit inside the 40-pixel margin, so the panel is no taller than h.
    EXPECT_EQ(panel().height(), h);
    destroy(instance);
}

TEST_P(WorkbenchPanelTest, OkStoresEveryEditAndCancelLeavesTheBlockByteForByte) {
    const WorkbenchPanel& p = GetParam();
    void* confirmed = create();
    // OK after every edit must save exactly editedBlock.
    EXPECT_EQ(openPanel(confirmed, then(p.edits, PanelStep::ok())), activateOK);
    EXPECT_EQ(saved(confirmed), p.editedBlock);

    // From the edited block, the same edits undone and more, then Cancel.
    void* cancelled = instanceFrom(p.editedBlock);
    // Snapshot of the saved bytes, so Cancel is held to every byte and not only to the text lines.
    const std::vector<std::uint8_t> before = savedBinary(cancelled);
    // Distortion's edits open the envelope editor. Cancel must leave as many live envelopes as
    // before, with no copy left behind and none freed twice.
    const std::size_t envelopes = host.envelopes.alive().size();
    EXPECT_EQ(openPanel(cancelled, then(p.edits, PanelStep::cancel())), activateOK);
    EXPECT_EQ(savedBinary(cancelled), before);
    EXPECT_EQ(host.envelopes.alive().size(), envelopes);
    destroy(confirmed);
    destroy(cancelled);
}

TEST_P(WorkbenchPanelTest, AHostWithoutPanelsToGiveLeavesTheInstanceAlone) {
    void* instance = instanceFrom(GetParam().editedBlock);
    const std::vector<std::uint8_t> before = savedBinary(instance);
    // The host gives no panel. Activation must still report activateOK and leave the saved bytes
    // as they were.
    host.panels.createAnswersNone = true;
    EXPECT_EQ(module.activate(interfaceClass, server, 2, StandInHost::globalFunc(), instance),
              activateOK);
    EXPECT_EQ(savedBinary(instance), before);
    destroy(instance);
}

// The row's name becomes the test's suffix, for example
// Workbench/WorkbenchPanelTest.ShowsItsControlsInOrderAndEndsWithHelpAndAbout/Distortion.
INSTANTIATE_TEST_SUITE_P(Workbench, WorkbenchPanelTest, ::testing::ValuesIn(panels),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Bump Capture ------------------------------------------------------------------------------

class BumpCapturePanelTest : public EffectPanelFixture {
protected:
    BumpCapturePanelTest()
        : EffectPanelFixture(imageFilterHandlerClass, imageFilterInterfaceClass,
                             "VelaWorkbench_BumpCapture", 2, "VelaWorkbench Bump Capture v1.0",
                             "VelaWorkbench") {}
};

TEST_F(BumpCapturePanelTest, ALongCommentIsKeptTo255CharactersAndTheBlockTo253) {
    void* bumpCapture = create();
    // A new instance shows RGB on and Alpha off, the same as its "1 0" line.
    EXPECT_EQ(openPanel(bumpCapture, {PanelStep::cancel()}), activateOK);
    EXPECT_EQ(control("Modify RGB channels").integer, 1);
    EXPECT_EQ(control("Modify Alpha channel").integer, 0);

    EXPECT_EQ(
        openPanel(bumpCapture, {set("User comment:", std::string(300, 'd')), PanelStep::ok()}),
        activateOK);
    // Reopening and cancelling reads the controls as they were loaded from the stored comment,
    // without changing it.
    EXPECT_EQ(openPanel(bumpCapture, {PanelStep::cancel()}), activateOK);
    EXPECT_EQ(control("User comment:").text, std::string(255, 'd'));
    // The field keeps 255 of the 300 characters. The saved line is "//" plus 253 of them, 255
    // characters in all, so the last two characters the field kept are not stored.
    EXPECT_EQ(saved(bumpCapture), (std::vector<std::string>{"1 0", "//" + std::string(253, 'd')}));
    destroy(bumpCapture);
}

// ---- Distortion --------------------------------------------------------------------------------

class DistortionPanelTest : public EffectPanelFixture {
protected:
    DistortionPanelTest()
        : EffectPanelFixture(shaderHandlerClass, shaderInterfaceClass, "VelaWorkbench_Distortion",
                             2, "VelaWorkbench Distortion v1.0", "VelaWorkbench") {}

    void* instanceFrom(const std::vector<std::string>& block) {
        void* instance = create();
        load(instance, block);
        return instance;
    }
};

// Amount 1.5, Pin-Cushion (index 1) and an envelope (flag 1) with keys (0, 2) and (20, 6).
const std::vector<std::string> withEnvelope =
    joined({{"1.5 1 1", "lens"}, envelopeLines({{0, 2}, {20, 6}})});

TEST_F(DistortionPanelTest, TheTypeStoresItsPlaceAmongTheItems) {
    // Each item with the first line it must produce: Pin-Cushion keeps index 1, and Barrel stores
    // 0. Amount and the envelope flag are unchanged.
    for (const auto& [item, stored] :
         {std::pair{"Pin-Cushion", "1.5 1 1"}, {"Barrel", "1.5 0 1"}}) {
        SCOPED_TRACE(item);
        // A fresh instance for each item, so every pass starts from the stored Pin-Cushion.
        void* distortion = instanceFrom(withEnvelope);
        EXPECT_EQ(openPanel(distortion, {set("Type:", item), PanelStep::ok()}), activateOK);
        EXPECT_EQ(saved(distortion)[0], stored);
        destroy(distortion);
    }
}

TEST_F(DistortionPanelTest, TheAmountsEnvelopeIsEditedOnACopyAndTakenOnlyOnOk) {
    const std::vector<std::string> plain = {"1.5 1 0", "lens"};
    struct Case {
        const char* what;
        std::vector<std::string> block;
        std::vector<PanelStep> steps;
        std::vector<std::string> after;  // empty: byte for byte as before
        // The Amount field's draw state when the panel closes. It is ghosted whenever the panel's
        // working copy holds an envelope, even if Cancel then discards it.
        int amountState;
    };
    // editorAnswers(-1) removes the envelope, 1 replaces it with the given keys, and 0 cancels the
    // editor. With 0, the original envelope is kept and the keys (0, 9) are ignored.
    const Case cases[] = {
        {"removed, then OK",
         withEnvelope,
         {editorAnswers(-1), press("E"), PanelStep::ok()},
         plain,
         drawNormal},
        {"removed, then Cancel",
         withEnvelope,
         {editorAnswers(-1), press("E"), PanelStep::cancel()},
         {},
         drawNormal},
        {"edited, then OK",
         withEnvelope,
         {editorAnswers(1, {{0, 4}, {10, 8}}), press("E"), PanelStep::ok()},
         joined({{"1.5 1 1", "lens"}, envelopeLines({{0, 4}, {10, 8}})}),
         drawGhosted},
        {"added, then Cancel",
         plain,
         {editorAnswers(1, {{0, 4}}), press("E"), PanelStep::cancel()},
         {},
         drawGhosted},
        {"the editor cancelled, then OK",
         withEnvelope,
         {editorAnswers(0, {{0, 9}}), press("E"), PanelStep::ok()},
         withEnvelope,
         drawGhosted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* distortion = instanceFrom(c.block);
        const std::vector<std::uint8_t> before = savedBinary(distortion);
        EXPECT_EQ(openPanel(distortion, c.steps), activateOK);
        EXPECT_EQ(control("Amount:").state, c.amountState);
        // edits() gathers requests for the fixture's whole life, so back() is the latest one,
        // which in each case comes from the press of E.
        ASSERT_FALSE(host.envelopes.edits().empty());
        EXPECT_EQ(host.envelopes.edits().back().title, "Distortion Amount Envelope");
        ASSERT_EQ(host.envelopes.edits().back().channels.size(), 1u);
        EXPECT_EQ(host.envelopes.edits().back().channels[0].name, "Amount");
        EXPECT_EQ(host.envelopes.edits().back().channels[0].maximum, 100.0f);
        // An empty after means the block must come back byte for byte.
        if (c.after.empty()) {
            EXPECT_EQ(savedBinary(distortion), before);
        } else {
            EXPECT_EQ(saved(distortion), c.after);
        }
        destroy(distortion);
    }
}

TEST_F(DistortionPanelTest, AStoredEnvelopeOpensGhostedWithItsEOn) {
    void* distortion = instanceFrom(withEnvelope);
    EXPECT_EQ(openPanel(distortion, {PanelStep::drawPanel(), PanelStep::cancel()}), activateOK);
    // Ghosted while the envelope drives it, but it still shows the stored 1.5.
    EXPECT_EQ(control("Amount:").state, drawGhosted);
    EXPECT_EQ(control("Amount:").floating, 1.5);
    EXPECT_EQ(control("E").integer, 1);
    // E stays enabled so that the envelope can be edited or removed.
    EXPECT_EQ(control("E").state, drawNormal);
    // E sits at x 165 on Amount's row, and both Amount and Type start their fields at x 100.
    EXPECT_EQ(control("E").frame.x, 165);
    EXPECT_EQ(control("E").frame.y, control("Amount:").frame.y);
    EXPECT_EQ(fieldX("Amount:"), 100);
    EXPECT_EQ(fieldX("Type:"), 100);
    // Index 1, from the block's second word.
    EXPECT_EQ(control("Type:").integer, 1);
    EXPECT_EQ(control("User comment:").text, "lens");
    destroy(distortion);
}

}  // namespace
