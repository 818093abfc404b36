// VelaLandscape_Mist's panel through the loaded module, the stand-in's panel services and panel
// scripts: what the colour mode, the Layering toggle and the falloff choice ghost as the panel
// opens and as they change, what OK and Cancel leave in the instance's block, both interface
// servers, the hosts that lack a piece, and the layout the host is asked for.
#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "library/module_frame.h"
#include "tests/image_files.h"
#include "tests/light/effect_panel_fixture.h"

namespace {
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Lines = std::vector<std::string>;
using Channels = std::vector<EnvelopeChannel>;

// Server name used to activate both Mist handler classes; the fixture and the shader-handler test
// activate under it.
constexpr char mistServer[] = "VelaLandscape_Mist";
// Panel title; the panel script is keyed on it, so a scripted answer only reaches a panel that
// carries this exact title.
constexpr char mistTitle[] = "VelaLandscape Mist v1.0";

// The controls by creation index.
enum Control : int {
    // Values follow the order in which the panel creates its controls, so at() can index the
    // record's control list directly. Inserting a control in the panel shifts every later index.
    overallHeading,
    transparencyField,
    transparencyButton,
    affectAlpha,
    colourHeading,
    colourMode,
    colourField,
    colourButton,
    fileName,
    layeringHeading,
    layeringToggle,
    baseline,
    height,
    layeringButton,
    falloffHeading,
    falloffChoice,
    density,
    densityButton,
    linearStart,
    linearEnd,
    linearButton,
    customStart,
    customMid,
    customEnd,
    customButton,
    comment,
    help,
    about,
    // Must equal the number of controls the panel creates; the layout test asserts this against
    // panel().controls.size().
    controlCount
};

// ---- The settings block ------------------------------------------------------------------------

// The seventeen numbers of the block's third line, by place.
enum Number : int {
    // Positions in the space-separated third line of the block. Settings::numbers is sized and
    // ordered by these values.
    transparency,
    alpha,
    mode,
    red,
    green,
    blue,
    // Colour scale flag: "1" means red, green and blue are on the 0..255 scale, "0" means the 0..1
    // scale, as the colour test shows.
    scale,
    layering,
    baselineNumber,
    heightNumber,
    // Falloff code: 0 Realistic, 1 Linear, 2 Custom, in the order of the choice's items. Any other
    // code leaves all three groups ghosted.
    falloff,
    densityNumber,
    linearStartNumber,
    linearEndNumber,
    customStartNumber,
    customMidNumber,
    customEndNumber,
    // Seventeen, which is the size of Settings::numbers.
    numberCount
};
// Envelope order in both the flags line and the envelope blocks that follow it.
enum Envelope : int {
    transparencyEnvelope,
    colourEnvelope,
    layeringEnvelope,
    densityEnvelope,
    linearEnvelope,
    customEnvelope,
    envelopeCount
};
// Marks a case with no envelope. It is only compared and never used as an array index.
constexpr Envelope noEnvelope = envelopeCount;

// The Mist text block as plain strings, so a test can compare saved lines exactly, without parsing
// numbers.
struct Settings {
    // Written as the first line, after "//".
    std::string comment;
    // Image file name, written as the second line after "//".
    std::string file;
    // Defaults as the effect writes them, e.g. colour 200 200 200 in byte scale (scale "1"),
    // height 10, density 1, linear end 100, custom 0/25/100.
    std::array<std::string, numberCount> numbers = {"0", "1",   "0", "200", "200", "200",
                                                    "1", "0",   "0", "10",  "0",   "1",
                                                    "0", "100", "0", "25",  "100"};
    // An empty vector means the envelope is absent: its flag is "0" and it writes no block.
    std::array<Channels, envelopeCount> envelopes;

    // The block as the effect saves it, envelope labels left out.
    Lines block() const {
        // Numbers are joined by single spaces, with no trailing space, into one line.
        std::string line = numbers[0];
        for (int i = 1; i < numberCount; ++i) line += " " + numbers[i];
        // One "0" or "1" per envelope in enum order, space separated; e.g. only the density
        // envelope gives "0 0 0 1 0 0".
        std::string flags;
        for (const Channels& channels : envelopes) {
            flags += std::string(flags.empty() ? "" : " ") + (channels.empty() ? "0" : "1");
        }
        // Comment, file, numbers and flags are always the first four lines; envelope blocks come
        // after them.
        Lines lines{"//" + comment, "//" + file, line, flags};
        for (const Channels& channels : envelopes) {
            // Absent envelopes leave no gap, so present blocks follow one another in enum order
            // and match the flags line.
            if (channels.empty()) continue;
            // Header holding the channel count; threeChannels gives "VelaEnvelope # 3".
            lines.push_back("VelaEnvelope # " + std::to_string(channels.size()));
            for (const EnvelopeChannel& keys : channels) {
                // Each channel writes its key count, then one line per key.
                lines.push_back(std::to_string(keys.size()));
                for (const EnvelopeKey& key : keys) {
                    char text[64];
                    // %.17g prints each double so it reads back exactly; key {0, 5} becomes "0 5".
                    std::snprintf(text, sizeof text, "%.17g %.17g", key.time, key.value);
                    lines.push_back(text);
                }
            }
        }
        return lines;
    }
};

// Starts from the defaults and overrides only the listed places and envelopes. If a place is
// listed twice, the later value wins.
Settings with(std::initializer_list<std::pair<Number, const char*>> numbers,
              std::initializer_list<std::pair<Envelope, Channels>> envelopes = {}) {
    Settings s;
    for (const auto& [place, value] : numbers) s.numbers[place] = value;
    for (const auto& [envelope, channels] : envelopes) s.envelopes[envelope] = channels;
    return s;
}

// Channel counts match what each editor shows in the envelope-description test: one for density,
// two for linear and layering, three for colour and custom.
const Channels oneKey{{{0, 5}}};
const Channels twoChannels{{{0, 1}}, {{0, 9}}};
const Channels threeChannels{{{0, 10}}, {{0, 20}}, {{0, 30}}};

class MistPanelTest : public EffectPanelFixture {
protected:
    // The pixel-filter classes, server and title set what the fixture activates; "VelaLandscape"
    // is the text the layout test expects from aboutShownWhile.
    MistPanelTest()
        : EffectPanelFixture(pixelFilterHandlerClass, pixelFilterInterfaceClass, mistServer, 3,
                             mistTitle, "VelaLandscape") {}

    // An instance holding the block, which it saves back as it was.
    void* instanceWith(const Settings& s) {
        // Checks that the block round-trips before any test relies on it, so a later mismatch
        // comes from the panel and not from loading.
        void* mist = create();
        load(mist, s.block());
        EXPECT_EQ(saved(mist), s.block());
        return mist;
    }
    // A control of the panel opened last, by creation index.
    PanelControl& at(int index) {
        // Reads the record of the last panel opened, which stays available after the panel closes.
        PanelRecord& record = panel();
        // An index past the created controls records a failure and returns one shared,
        // default-built control, so the caller can go on reading fields.
        if (index >= static_cast<int>(record.controls.size())) {
            ADD_FAILURE() << "no control #" << index;
            static PanelControl none{};
            return none;
        }
        return *record.controls[static_cast<std::size_t>(index)];
    }
    // The modes the controls showed as the panel closed: 'n' normal, 'g' ghosted, a blank
    // where a group ends.
    std::string modes(std::initializer_list<int> controls) {
        std::string shown;
        for (int index : controls) {
            // A negative index inserts a blank, so a result like "nn ggg gggg" shows where each
            // group ends.
            if (index < 0) {
                shown += ' ';
                continue;
            }
            const int state = at(index).state;
            // Any other state shows as '?', so an unexpected state makes the string mismatch
            // visibly.
            shown += state == drawNormal ? 'n' : state == drawGhosted ? 'g' : '?';
        }
        return shown;
    }
    // The panel opened on an instance holding the block, the user's steps played, then Cancel,
    // which leaves the block as it was.
    void openThenCancel(const Settings& s, std::vector<PanelStep> steps) {
        // The caller's steps are followed by Cancel, and the saved block must come back unchanged.
        // Control states are read afterwards from the closed panel's record.
        void* mist = instanceWith(s);
        steps.push_back(PanelStep::cancel());
        EXPECT_EQ(openPanel(mist, steps), activateOK);
        EXPECT_EQ(saved(mist), s.block());
        destroy(mist);
    }
};

// Selects a control by creation index; used where the label does not single one out, such as the
// colour mode and the falloff choice.
PanelStep setAt(int index, StepValue value) {
    return PanelStep::setValue(ControlRef::at(index), std::move(value));
}
// Presses a control by creation index; used for the envelope buttons.
PanelStep pressAt(int index) {
    return PanelStep::pressing(ControlRef::at(index));
}

// ---- Ghosting ----------------------------------------------------------------------------------

TEST_F(MistPanelTest, TheColourModeGhostsTheFieldOrTheFileName) {
    struct Case {
        const char* what;
        const char* openingMode;
        bool colourEnvelope;
        const char* switchTo;  // null: left as it opened
        // One character each for the colour field, its envelope button and the file name.
        const char* fieldButtonFile;
    };
    // From Image ghosts the field and the button and leaves the file name live. Solid ghosts the
    // file name and leaves the button live; its field is ghosted only while a colour envelope
    // exists.
    const Case cases[] = {
        {"From Image", "1", false, nullptr, "ggn"},
        {"From Image under a colour envelope", "1", true, nullptr, "ggn"},
        {"From Image switched to Solid", "1", false, "Solid", "nng"},
        {"From Image switched to Solid under an envelope", "1", true, "Solid", "gng"},
        {"Solid", "0", false, nullptr, "nng"},
        {"Solid under a colour envelope", "0", true, nullptr, "gng"},
        {"Solid switched to From Image", "0", false, "From Image", "ggn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Mode "1" opens on From Image, "0" on Solid.
        Settings s = with({{mode, c.openingMode}});
        if (c.colourEnvelope) s.envelopes[colourEnvelope] = threeChannels;
        std::vector<PanelStep> steps;
        // Switching mode while the panel is open must regroup the controls just as opening in that
        // mode does.
        if (c.switchTo != nullptr) steps.push_back(setAt(colourMode, StepValue::of(c.switchTo)));
        openThenCancel(s, steps);
        EXPECT_EQ(modes({colourField, colourButton, fileName}), c.fieldButtonFile);
    }
}

TEST_F(MistPanelTest, LayeringOffGhostsItsRowAndAnEnvelopeKeepsTheFieldsGhosted) {
    struct Case {
        const char* what;
        const char* opening;
        bool layeringEnvelope;
        bool toggled;
        // States of the baseline field, the height field and the layering envelope button, in that
        // order.
        const char* baselineHeightButton;
    };
    // Layering off ghosts the whole row. When it is on, an envelope ghosts baseline and height but
    // leaves the button live, so the envelope stays editable.
    const Case cases[] = {
        {"off", "0", false, false, "ggg"},
        {"off under an envelope", "0", true, false, "ggg"},
        {"on", "1", false, false, "nnn"},
        {"on under an envelope", "1", true, false, "ggn"},
        {"switched on", "0", false, true, "nnn"},
        {"switched on under an envelope", "0", true, true, "ggn"},
        {"switched off", "1", true, true, "ggg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings s = with({{layering, c.opening}});
        if (c.layeringEnvelope) s.envelopes[layeringEnvelope] = twoChannels;
        openThenCancel(
            s, c.toggled ? std::vector<PanelStep>{press("Layering")} : std::vector<PanelStep>{});
        EXPECT_EQ(modes({baseline, height, layeringButton}), c.baselineHeightButton);
    }
}

TEST_F(MistPanelTest, OnlyTheChosenFalloffsGroupIsLiveAndItsEnvelopeGhostsItsFields) {
    struct Case {
        const char* what;
        const char* opening;
        const char* switchTo;  // null: as it opened
        Envelope envelope;     // the block's one envelope, or none
        // Group states for density and its button, the linear three and the custom four, separated
        // by blanks.
        const char* groups;    // density and its button, linear's three, custom's four
    };
    // Only the chosen falloff's envelope ghosts fields: a custom envelope under Realistic leaves
    // density live. Code 7 matches no group and ghosts all of them.
    const Case cases[] = {
        {"Realistic", "0", nullptr, noEnvelope, "nn ggg gggg"},
        {"Realistic under its envelope", "0", nullptr, densityEnvelope, "gn ggg gggg"},
        {"Linear", "1", nullptr, noEnvelope, "gg nnn gggg"},
        {"Linear under its envelope", "1", nullptr, linearEnvelope, "gg ggn gggg"},
        {"Custom", "2", nullptr, noEnvelope, "gg ggg nnnn"},
        {"Custom under its envelope", "2", nullptr, customEnvelope, "gg ggg gggn"},
        {"to Realistic", "2", "Realistic", noEnvelope, "nn ggg gggg"},
        {"to Realistic under its envelope", "1", "Realistic", densityEnvelope, "gn ggg gggg"},
        {"to Linear", "0", "Linear", noEnvelope, "gg nnn gggg"},
        {"to Linear under its envelope", "2", "Linear", linearEnvelope, "gg ggn gggg"},
        {"to Custom", "1", "Custom", noEnvelope, "gg ggg nnnn"},
        {"to Custom under its envelope", "0", "Custom", customEnvelope, "gg ggg gggn"},
        {"Realistic under the custom envelope", "0", nullptr, customEnvelope, "nn ggg gggg"},
        {"a code no falloff has", "7", nullptr, noEnvelope, "gg ggg gggg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings s = with({{falloff, c.opening}});
        // Each group's envelope gets the channel count its editor uses.
        if (c.envelope == densityEnvelope) s.envelopes[c.envelope] = oneKey;
        if (c.envelope == linearEnvelope) s.envelopes[c.envelope] = twoChannels;
        if (c.envelope == customEnvelope) s.envelopes[c.envelope] = threeChannels;
        std::vector<PanelStep> steps;
        if (c.switchTo != nullptr) steps.push_back(setAt(falloffChoice, StepValue::of(c.switchTo)));
        openThenCancel(s, steps);
        EXPECT_EQ(modes({density, densityButton, -1, linearStart, linearEnd, linearButton, -1,
                         customStart, customMid, customEnd, customButton}),
                  c.groups);
    }
}

// ---- OK and Cancel -----------------------------------------------------------------------------

TEST_F(MistPanelTest, OkReadsEveryControlBackAndCancelLeavesTheBlockAsItWas) {
    // Only the density envelope is present at first, so after Cancel exactly one envelope stays
    // alive.
    const Settings before = with({}, {{densityEnvelope, oneKey}});
    // In the order a user could: each control changed while its section shows it live.
    const std::vector<PanelStep> changeEverything = {
        set("Transparency:", 40),
        editorAnswers(1, {{0, 60}}),
        pressAt(transparencyButton),
        press("Affect alpha channel"),
        setAt(colourField, StepValue::of(10, 20, 30)),
        PanelStep::editorAnswers(1, threeChannels),
        pressAt(colourButton),
        setAt(colourMode, StepValue::of("From Image")),
        set("Filename:", "sky.png"),
        press("Layering"),
        set("Baseline:", 1.5),
        set("Height:", 4),
        PanelStep::editorAnswers(1, twoChannels),
        pressAt(layeringButton),
        editorAnswers(-1),
        pressAt(densityButton),  // the editor's answer removes the envelope
        set("Density:", 3),
        setAt(falloffChoice, StepValue::of("Linear")),
        set("Start:", 50, 1),
        set("End:", 20, 1),  // below its start: stored as typed
        setAt(falloffChoice, StepValue::of("Custom")),
        set("Start:", 5, 2),
        set("Mid:", 6),
        set("End:", 7, 2),
        PanelStep::editorAnswers(1, threeChannels),
        pressAt(customButton),
        set("User comment:", "thick"),
    };
    // Affect alpha was pressed from its default "1", so it reads "0". Falloff is the last choice
    // made, Custom ("2"), but the linear values typed earlier are kept. The scale flag is not
    // listed, so it stays "1".
    Settings after = with({{transparency, "40"},
                           {alpha, "0"},
                           {mode, "1"},
                           {red, "10"},
                           {green, "20"},
                           {blue, "30"},
                           {layering, "1"},
                           {baselineNumber, "1.5"},
                           {heightNumber, "4"},
                           {falloff, "2"},
                           {densityNumber, "3"},
                           {linearStartNumber, "50"},
                           {linearEndNumber, "20"},
                           {customStartNumber, "5"},
                           {customMidNumber, "6"},
                           {customEndNumber, "7"}},
                          {{transparencyEnvelope, {{{0, 60}}}},
                           {colourEnvelope, threeChannels},
                           {layeringEnvelope, twoChannels},
                           {customEnvelope, threeChannels}});
    after.comment = "thick";
    after.file = "sky.png";
    struct Case {
        const char* what;
        PanelStep close;
        Lines block;
        std::size_t envelopes;
    };
    // The last field is the number of envelopes left alive once the panel's working copies are
    // gone.
    const Case cases[] = {{"Cancel", PanelStep::cancel(), before.block(), 1},
                          {"OK", PanelStep::ok(), after.block(), 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh instance for each case, so OK's changes cannot leak into the Cancel case.
        void* mist = instanceWith(before);
        std::vector<PanelStep> steps = changeEverything;
        steps.push_back(c.close);
        EXPECT_EQ(openPanel(mist, steps), activateOK);
        EXPECT_EQ(saved(mist), c.block);
        // The working copies went with the panel: only the instance's own are left.
        EXPECT_EQ(host.envelopes.alive().size(), c.envelopes);
        destroy(mist);
    }
}

TEST_F(MistPanelTest, TheColourShowsAndComesBackInByteScale) {
    struct Case {
        const char* what;
        const char* r;
        const char* scaleFlag;
        int shown;
        const char* stored;
    };
    // Byte scale truncates 200.7 to 200. Unit scale multiplies by 255: 0.5 gives 127.5, truncated
    // to 127, and 2 gives 510, capped at 255. Either way the block comes back in byte scale with
    // the flag at its default of "1".
    const Case cases[] = {
        {"byte scale, truncated", "200.7", "1", 200, "200"},
        {"unit scale, shown and kept in byte scale", "0.5", "0", 127, "127"},
        {"unit scale out of what the field holds", "2", "0", 255, "255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* mist =
            instanceWith(with({{red, c.r}, {green, "0"}, {blue, "0"}, {scale, c.scaleFlag}}));
        // OK with no steps still writes every control back, which is what converts the colour.
        EXPECT_EQ(openPanel(mist, {PanelStep::ok()}), activateOK);
        // First of the colour field's integers, which is red.
        EXPECT_EQ(at(colourField).ints[0], c.shown);
        EXPECT_EQ(saved(mist), with({{red, c.stored}, {green, "0"}, {blue, "0"}}).block());
        destroy(mist);
    }
}

TEST_F(MistPanelTest, ANewFileNameReplacesTheLoadedImageAndTheCommentIsCutTo255) {
    // A 2 by 2 image with twelve bytes, three per pixel.
    const ImageFile image("mist_sky.png", 2, 2, std::vector<unsigned char>(12, 90),
                          ImageFormat::png);
    Settings s = with({{mode, "1"}});
    s.file = image.path;
    void* mist = instanceWith(s);
    // init loads the file named in the block, leaving one image held by the host.
    table.pixelFilter.init(mist);
    EXPECT_EQ(host.images.leftLoaded().size(), 1u);
    const std::string longComment(300, 'c');
    EXPECT_EQ(openPanel(mist, {set("Filename:", "other.png"), set("User comment:", longComment),
                               PanelStep::ok()}),
              activateOK);
    EXPECT_EQ(at(fileName).text, "other.png");
    // After OK with a new name, the image loaded for the old file has been released.
    EXPECT_TRUE(host.images.leftLoaded().empty());
    s.file = "other.png";
    // The 300-character comment is stored cut to its first 255 characters.
    s.comment = longComment.substr(0, 255);
    EXPECT_EQ(saved(mist), s.block());
    table.pixelFilter.cleanup(mist);
    destroy(mist);
}

// ---- Both servers, and hosts that lack a piece -------------------------------------------------

TEST_F(MistPanelTest, BothInterfacesEditTheirOwnInstanceWithoutProductInfo) {
    HandlerTable shaderTable{};
    // Activates the Mist shader handler beside the pixel filter from the fixture, giving a second
    // kind of instance.
    ASSERT_NO_FATAL_FAILURE(
        activateLoadedHandler(module, shaderHandlerClass, mistServer, 3, shaderTable));
    void* filterMist = create();
    void* shaderMist = shaderTable.shader.create();
    ASSERT_NE(shaderMist, nullptr);
    // Product Info is absent for both activations below, and each must still answer activateOK.
    host.globals.setAbsent(productInfoGlobal);
    struct Case {
        const char* interfaceClass;
        void* instance;
        const char* comment;
    };
    const Case cases[] = {{pixelFilterInterfaceClass, filterMist, "filter"},
                          {shaderInterfaceClass, shaderMist, "shader"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interfaceClass);
        // Queues one script per activation; each opens a panel titled mistTitle, sets its own
        // comment and presses OK.
        host.panels.script.add({mistTitle, {set("User comment:", c.comment), PanelStep::ok()}});
        EXPECT_EQ(
            module.activate(c.interfaceClass, mistServer, 2, StandInHost::globalFunc(), c.instance),
            activateOK);
    }
    Settings s;
    s.comment = "filter";
    EXPECT_EQ(saved(filterMist), s.block());
    TextSaveStream shaderBlock;
    // The shader instance is saved through a text stream so its lines can be compared with the
    // same block layout.
    shaderTable.shader.save(shaderMist, shaderBlock.record());
    s.comment = "shader";
    EXPECT_EQ(shaderBlock.lines(), s.block());
    destroy(filterMist);
    shaderTable.shader.destroy(shaderMist);
}

TEST_F(MistPanelTest, AHostWithoutAPieceGetsItsAnswerAndTheInstanceIsKept) {
    // Falloff Linear with a two-channel linear envelope, so a single envelope must stay alive
    // through every case.
    const Settings s = with({{falloff, "1"}}, {{linearEnvelope, twoChannels}});
    struct Case {
        const char* what;
        const char* absent;  // null: every global there
        bool noPanel;
        int answer;
        std::vector<std::string> messages;
    };
    // Without Info Messages the activation fails silently. Without panel services it fails and
    // shows two lines. When the host returns no panel, activation still answers activateOK and
    // shows nothing.
    const Case cases[] = {
        {"no Info Messages", infoMessagesGlobal, false, activateMissingGlobal, {}},
        {"no panel services",
         panelServicesGlobal,
         false,
         activateMissingGlobal,
         {"Unable to activate LWPanelServices", "Please add plug-in LWPanels.p"}},
        {"no panel to give", nullptr, true, activateOK, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* mist = instanceWith(s);
        // Clears messages so that each case sees only its own.
        host.messages.clear();
        if (c.absent != nullptr) host.globals.setAbsent(c.absent);
        host.panels.createAnswersNone = c.noPanel;
        EXPECT_EQ(module.activate(interfaceClass, mistServer, 2, StandInHost::globalFunc(), mist),
                  c.answer);
        std::vector<std::string> texts;
        for (const auto& message : host.messages.messages()) {
            texts.push_back(message.text);
            // The second text is added only when the host received one.
            if (!message.secondWasNull) texts.push_back(message.second);
        }
        EXPECT_EQ(texts, c.messages);
        // The missing piece is restored inside the loop so the next case starts with every global
        // present.
        if (c.absent != nullptr) host.globals.setAbsent(c.absent, false);
        host.panels.createAnswersNone = false;
        EXPECT_EQ(saved(mist), s.block());
        EXPECT_EQ(host.envelopes.alive().size(), 1u);
        destroy(mist);
    }
}

// ---- Layout, Help ------------------------------------------------------------------------------

TEST_F(MistPanelTest, SectionsUnderTheirHeadingsWithDividersAndTheButtonsInTheBottomMargin) {
    void* mist = create();
    // The panel is drawn first, so its border lines are recorded before Help is pressed.
    EXPECT_EQ(aboutShownWhile(mist, {PanelStep::drawPanel(), press("Help"), PanelStep::cancel()}),
              "VelaLandscape");
    ASSERT_EQ(panel().controls.size(), static_cast<std::size_t>(controlCount));

    // Headings: no label, ten characters of text, each giving its row to its section.
    const std::pair<int, const char*> headings[] = {{overallHeading, "Overall"},
                                                    {colourHeading, "Color"},
                                                    {layeringHeading, "Layering"},
                                                    {falloffHeading, "Falloff"}};
    // Each heading is an info control with an empty label, a text description ten characters wide,
    // and its section name as text.
    for (const auto& [index, text] : headings) {
        SCOPED_TRACE(text);
        EXPECT_EQ(at(index).kindName, infoControlKind);
        EXPECT_EQ(at(index).label, "");
        EXPECT_EQ(at(index).desc.text.type, descText);
        EXPECT_EQ(at(index).desc.text.width, 10);
        EXPECT_EQ(at(index).text, text);
    }
    const auto rowOf = [&](int index) { return at(index).frame.y; };
    const auto xOf = [&](int index) { return at(index).frame.x; };
    const auto rightOf = [&](int index) { return at(index).frame.x + at(index).frame.width; };
    // Adds the label width, so column checks compare where the field itself starts.
    const auto fieldXOf = [&](int index) { return at(index).frame.x + at(index).labelWidth; };

    // A divider line just above "Color", "Layering", "Falloff" and the comment, none above
    // "Overall".
    // The host paints the whole panel more than once; each paint draws the same lines.
    std::set<int> lines;
    for (const DrawCall& call : host.panels.drawing()) {
        if (call.kind == DrawCall::border) lines.insert(call.y);
    }
    EXPECT_THAT(lines, ElementsAre(rowOf(colourHeading) - 1, rowOf(layeringHeading) - 1,
                                   rowOf(falloffHeading) - 1, rowOf(comment) - 1));

    struct Place {
        int index;
        int x, y;
    };
    // Controls on heading rows start at x 90, and rows of their own (the colour field and file
    // name) start at 105. Envelope buttons sit 5 past their field, except the colour button, which
    // starts 30 before the field's right edge.
    const Place places[] = {
        {transparencyField, 90, rowOf(overallHeading)},
        {transparencyButton, rightOf(transparencyField) + 5, rowOf(overallHeading)},
        {affectAlpha, rightOf(transparencyButton), rowOf(overallHeading)},
        {colourMode, 90, rowOf(colourHeading)},
        {colourField, 105, rowOf(colourField)},
        {colourButton, rightOf(colourField) - 30, rowOf(colourField)},
        {fileName, 105, rowOf(fileName)},
        {layeringToggle, 90, rowOf(layeringHeading)},
        {baseline, at(layeringToggle).frame.width + 95, rowOf(layeringHeading)},
        {height, rightOf(baseline) + 5, rowOf(layeringHeading)},
        {layeringButton, rightOf(height) + 5, rowOf(layeringHeading)},
        {falloffChoice, 90, rowOf(falloffHeading)},
        {densityButton, 90, rowOf(linearEnd)},
        {linearButton, 210, rowOf(customEnd)},
        {customButton, 330, rowOf(customEnd) + at(customEnd).frame.height + 4},
    };
    for (const Place& p : places) {
        EXPECT_EQ(xOf(p.index), p.x) << "control #" << p.index;
        EXPECT_EQ(rowOf(p.index), p.y) << "control #" << p.index;
    }
    EXPECT_GT(rowOf(colourField), rowOf(colourHeading));
    EXPECT_GT(rowOf(fileName), rowOf(colourField));
    // The three falloff columns, their first fields on the row under the choice.
    const int secondRow = rowOf(density);
    EXPECT_GT(secondRow, rowOf(falloffHeading));
    struct Column {
        int index;
        int x;
        int row;
    };
    // Columns start at field x 90, 210 and 330. Each column's later fields move down to the row of
    // the previous column's next control.
    const Column columns[] = {{density, 90, secondRow},
                              {linearStart, 210, secondRow},
                              {linearEnd, 210, rowOf(densityButton)},
                              {customStart, 330, secondRow},
                              {customMid, 330, rowOf(linearEnd)},
                              {customEnd, 330, rowOf(linearButton)}};
    for (const Column& c : columns) {
        EXPECT_EQ(fieldXOf(c.index), c.x) << "control #" << c.index;
        EXPECT_EQ(rowOf(c.index), c.row) << "control #" << c.index;
    }
    EXPECT_GT(rowOf(densityButton), secondRow);
    EXPECT_EQ(at(comment).desc.text.width, 45);
    EXPECT_THAT(at(falloffChoice).items, ElementsAre("Realistic", "Linear", "Custom"));
    EXPECT_THAT(at(colourMode).items, ElementsAre("Solid", "From Image"));
    EXPECT_EQ(at(transparencyField).desc.range.width, 10);
    EXPECT_EQ(at(transparencyField).desc.range.maximum, 100);
    EXPECT_EQ(at(fileName).desc.text.width, 25);

    // H is the height the panel had with the comment its last control, and it keeps it.
    const int h = rowOf(comment) + at(comment).frame.height + 40;
    EXPECT_EQ(xOf(help), 100);
    // Help sits 11 above the panel's bottom edge, measured from its hot area.
    EXPECT_EQ(rowOf(help), h - at(help).hot.height - 11);
    // With Help at x 100, About starts 15 past Help's hot width.
    EXPECT_EQ(xOf(about), at(help).hot.width + 115);
    EXPECT_EQ(rowOf(about), rowOf(help));
    // The panel height stays h: placing the two buttons does not enlarge the panel.
    EXPECT_EQ(panel().height(), h);
    EXPECT_TRUE(helpAskedFor("ref_mist.html"));

    destroy(mist);
}

TEST_F(MistPanelTest, EachEnvelopeButtonHandsTheEditorItsDescription) {
    // Layering is on, so its envelope button is live to press.
    void* mist = instanceWith(with({{layering, "1"}}));
    // Each group's button pressed while its falloff is chosen; every edit cancelled.
    const std::vector<PanelStep> steps = {editorAnswers(0),
                                          pressAt(transparencyButton),
                                          editorAnswers(0),
                                          pressAt(colourButton),
                                          editorAnswers(0),
                                          pressAt(layeringButton),
                                          editorAnswers(0),
                                          pressAt(densityButton),
                                          setAt(falloffChoice, StepValue::of("Linear")),
                                          editorAnswers(0),
                                          pressAt(linearButton),
                                          setAt(falloffChoice, StepValue::of("Custom")),
                                          editorAnswers(0),
                                          pressAt(customButton),
                                          PanelStep::cancel()};
    EXPECT_EQ(openPanel(mist, steps), activateOK);
    struct Seen {
        std::string title;
        std::vector<std::string> names;
        std::vector<float> maxima;
    };
    std::vector<Seen> seen;
    for (const auto& edit : host.envelopes.edits()) {
        Seen s{edit.title, {}, {}};
        for (const auto& channel : edit.channels) {
            s.names.push_back(channel.name);
            s.maxima.push_back(channel.maximum);
            EXPECT_EQ(channel.minimum, 0.0f);
        }
        seen.push_back(s);
    }
    // One edit per button press, recorded in press order.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].title, "Mist Transparency");
    EXPECT_THAT(seen[0].names, ElementsAre("Transparency"));
    EXPECT_THAT(seen[0].maxima, ElementsAre(100));
    EXPECT_EQ(seen[1].title, "Mist Color");
    EXPECT_THAT(seen[1].names, ElementsAre("Red", "Green", "Blue"));
    EXPECT_THAT(seen[1].maxima, ElementsAre(255, 255, 255));
    EXPECT_EQ(seen[2].title, "Mist Layering");
    EXPECT_THAT(seen[2].names, ElementsAre("Baseline", "Height"));
    // All three falloff editors share one title and differ only by channel names; linear and
    // layering maxima are left unchecked.
    EXPECT_EQ(seen[3].title, "Mist Falloff");
    EXPECT_THAT(seen[3].names, ElementsAre("Density"));
    EXPECT_THAT(seen[3].maxima, ElementsAre(1));
    EXPECT_EQ(seen[4].title, "Mist Falloff");
    EXPECT_THAT(seen[4].names, ElementsAre("Linear Start", "Linear End"));
    EXPECT_EQ(seen[5].title, "Mist Falloff");
    EXPECT_THAT(seen[5].names, ElementsAre("Custom Start", "Custom Middle", "Custom End"));
    EXPECT_THAT(seen[5].maxima, ElementsAre(100, 100, 100));
    destroy(mist);
}

}  // namespace
