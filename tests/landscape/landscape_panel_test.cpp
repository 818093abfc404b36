// VelaLandscape_Landscape's panel through the loaded module, the stand-in's panel services and
// panel scripts: what each section ghosts as the panel opens and as its toggle changes, what OK
// and Cancel leave in the instance's block, and the layout the host is asked for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/panels.h"
#include "library/module_frame.h"
#include "library/panel_helpers.h"
#include "tests/host/shader_sample.h"
#include "tests/landscape/landscape_settings.h"
#include "tests/loaded_handler.h"

namespace {
using Indices = std::set<int>;
using Steps = std::vector<PanelStep>;

// The server name picks the instance that LoadedShader creates and that activate opens. The title
// is the key the panel script is filed under and the name panel() looks the record up by, so a
// panel with another title would neither play its steps nor be found.
constexpr char server[] = "VelaLandscape_Landscape";
constexpr char title[] = "VelaLandscape Landscape v1.0";

// The controls by creation index. A section's controls follow its "Active" toggle.
enum Control : int {
    // Values are creation indices. The explicit values at each heading restate where a section
    // starts, and each "After" set below is a contiguous run between them. Each heading's next
    // index is the control on its row: world for the overall heading and the "Active" toggle for
    // every other section.
    overallHeading = 0,
    world,
    blur,
    blurE,
    imageHeading = 4,
    imageActive,
    imageInfluence,
    imageE,
    alphaPick,
    redPick,
    greenPick,
    bluePick,
    heightHeading = 12,
    heightActive,
    heightButton,
    heightInfluence,
    heightField,
    heightUpsideDown,
    spread,
    slopeHeading = 19,
    slopeActive,
    slopeButton,
    slopeInfluence,
    angle,
    slopeUpsideDown,
    stainHeading = 25,
    stainActive,
    stainButton,
    stainInfluence,
    thickness,
    positionalHeading = 30,
    positionalActive,
    positionalButton,
    positionalInfluence,
    positionalScale,
    positionalRoughness,
    positionalCoverage,
    positionalYScale,
    shapeHeading = 38,
    shapeActive,
    shapeButton,
    shapeInfluence,
    shapeScale,
    shapeRoughness,
    shapeCoverage,
    shapeYScale,
    // controlCount comes out as 49, the number of controls the layout test requires the panel to
    // hold.
    comment = 46,
    help,
    about,
    controlCount
};

// Settings::present, in the block's order of the envelopes.
enum Present : int {
    // These index Settings::present. make() supplies one envelope for each nonzero entry in this
    // order, so the order has to match the order in which the block's envelopes are loaded.
    blurPresent,
    stainPresent,
    shapePresent,
    positionalPresent,
    imagePresent,
    heightPresent,
    slopePresent
};

// Both ends are inclusive. For example, range(imageInfluence, bluePick) gives {6, 7, 8, 9, 10,
// 11}, and a first past last gives an empty set.
Indices range(int first, int last) {
    Indices indices;
    for (int i = first; i <= last; ++i) indices.insert(i);
    return indices;
}
// This is a set union, so an index named in two sets is counted once.
Indices joined(std::initializer_list<Indices> sets) {
    Indices all;
    for (const Indices& s : sets) all.insert(s.begin(), s.end());
    return all;
}

// Each set holds the controls after a section's toggle up to the section's end: all of them show
// ghosted while the section is inactive.
const Indices imageAfter = range(imageInfluence, bluePick);
const Indices heightAfter = range(heightButton, spread);
const Indices slopeAfter = range(slopeButton, slopeUpsideDown);
const Indices stainAfter = range(stainButton, thickness);
const Indices positionalAfter = range(positionalButton, positionalYScale);
const Indices shapeAfter = range(shapeButton, shapeYScale);

// Every section active unless a case says otherwise.
Settings allActive() {
    // Only the six sections with a toggle are switched on. Blur and world in the overall section
    // have no toggle to set.
    Settings s;
    s.imageActive = s.heightActive = s.slopeActive = s.stainActive = 1;
    s.positional.active = s.shape.active = 1;
    return s;
}

// An envelope's keys as the host supplies them on load.
std::vector<EnvelopeChannel> keysOf(int channels, double value) {
    // This builds `channels` copies of one channel holding a single key made from 0 and value.
    // make() asks for five channels at 0.25, and the OK test asks for one channel keyed with the
    // button's index.
    return std::vector<EnvelopeChannel>(channels, EnvelopeChannel{{0, value}});
}

class LandscapePanelTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The shader goes first so that whatever the instance holds in the host is released before
        // expectNothingLeft counts leftovers. Reversed, the live instance's envelopes and panels
        // would be reported.
        shader.reset();
        expectNothingLeft(host);
    }

    // An instance loaded from the settings; present[i] envelopes get one key each.
    void make(const Settings& settings) {
        // Each call replaces, and so destroys, the instance of the previous case, so every case
        // starts from a fresh load.
        shader = std::make_unique<LoadedShader>(landscape, server);
        std::vector<std::vector<EnvelopeChannel>> keys;
        for (int p : settings.present) {
            if (p != 0) keys.push_back(keysOf(5, 0.25));
        }
        // The supplies queue up in present order, one for each envelope the block declares.
        // Asserting that none went unused checks that loading consumed exactly as many as were
        // supplied.
        host.envelopes.supplyOnLoad(std::move(keys));
        shader->load(settings.block());
        ASSERT_EQ(host.envelopes.dropUnusedSupplies(), 0u);
        // This snapshot is what Cancel, and any run that changes nothing, must leave the block
        // equal to.
        before = shader->save();
    }

    // The panel on the instance, played by these steps; the activation's answer.
    int edit(Steps steps) {
        // The steps are filed under the title and played once the module opens a panel with that
        // title during activate.
        host.panels.script.add({title, std::move(steps)});
        const int answer = landscape.activate(shaderInterfaceClass, server, 2,
                                              StandInHost::globalFunc(), shader->instance());
        // The streamed front() is evaluated only when the expectation fails, that is, when
        // errors() holds at least one entry.
        EXPECT_TRUE(host.panels.errors().empty()) << host.panels.errors().front();
        return answer;
    }
    // Call this only after edit: it dereferences the record found by title without checking.
    PanelRecord& panel() { return *host.panels.titled(title); }
    // The controls the panel shows ghosted right now.
    Indices ghosted() {
        Indices indices;
        for (const PanelControl* c : panel().controls) {
            if (c->state == drawGhosted) indices.insert(c->index);
        }
        return indices;
    }
    // The check is wrapped as a step so it runs at that point in the script, while the panel is
    // still open. expected and when are captured by value because the step is played after this
    // call has returned.
    PanelStep expectGhosted(Indices expected, std::string when) {
        return PanelStep::calling([this, expected, when](PanelServices&, PanelId) {
            EXPECT_EQ(ghosted(), expected) << when;
        });
    }

    StandInHost host;
    Module landscape{"VelaLandscape"};
    std::unique_ptr<LoadedShader> shader;
    std::vector<unsigned char> before;
};

// ---- Ghosting ---------------------------------------------------------------------------------

TEST_F(LandscapePanelTest, EachSectionOpensGhostedAsItsToggleAndItsEnvelopeSay) {
    struct Case {
        const char* what;
        std::function<void(Settings&)> change;
        Indices ghosted;
    };
    // An inactive section ghosts everything after its toggle, whether or not it has an envelope.
    // An active section with an envelope ghosts only its value fields, and keeps its button and
    // upside-down toggle. Blur with an envelope ghosts the blur field but not blurE.
    const Case cases[] = {
        {"every section inactive, no envelopes", [](Settings& s) { s = Settings{}; },
         joined({imageAfter, heightAfter, slopeAfter, stainAfter, positionalAfter, shapeAfter})},
        {"slope inactive with its envelope",
         [](Settings& s) {
             s.slopeActive = 0;
             s.present[slopePresent] = 1;
         },
         slopeAfter},
        {"height active with its envelope",
         [](Settings& s) { s.present[heightPresent] = 1; },
         {heightInfluence, heightField, spread}},
        {"image active without an envelope", [](Settings&) {}, {}},
        {"blur with its envelope", [](Settings& s) { s.present[blurPresent] = 1; }, {blur}},
    };
    // Every case reloads from allActive plus its change and then cancels. Opening alone must leave
    // the block byte for byte as loaded, and activate answers activateOK even on Cancel.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings settings = allActive();
        c.change(settings);
        make(settings);
        EXPECT_EQ(edit({expectGhosted(c.ghosted, "as it opens"), PanelStep::cancel()}), activateOK);
        EXPECT_EQ(shader->save(), before);
    }
}

TEST_F(LandscapePanelTest, EachToggleShowsOrGhostsTheControlsOfItsOwnSection) {
    struct Case {
        const char* what;
        std::function<void(Settings&)> change;
        int toggle;
        Indices ghosted;  // after the click
    };
    const Case cases[] = {
        {"slope switched on with its envelope",
         [](Settings& s) {
             s.slopeActive = 0;
             s.present[slopePresent] = 1;
         },
         slopeActive,
         {slopeInfluence, angle}},
        {"stain switched off", [](Settings&) {}, stainActive, stainAfter},
        {"positional noise switched on without an envelope",
         [](Settings& s) { s.positional.active = s.shape.active = 0; }, positionalActive,
         shapeAfter},
        {"shape noise switched on without an envelope",
         [](Settings& s) { s.positional.active = s.shape.active = 0; }, shapeActive,
         positionalAfter},
        {"image switched off", [](Settings&) {}, imageActive, imageAfter},
        {"height switched on with its envelope",
         [](Settings& s) {
             s.heightActive = 0;
             s.present[heightPresent] = 1;
         },
         heightActive,
         {heightInfluence, heightField, spread}},
    };
    // One click on the toggle flips that section. The other noise section stays ghosted in the
    // noise cases, which shows that a click on one shared event updates only the section that was
    // clicked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings settings = allActive();
        c.change(settings);
        make(settings);
        edit({PanelStep::pressing(ControlRef::at(c.toggle)),
              expectGhosted(c.ghosted, "after the click"), PanelStep::cancel()});
        EXPECT_EQ(shader->save(), before);
    }
    // The loop has already run, so this inspects the record that panel() finds by title once every
    // case has been played.
    const PanelRecord& p = panel();
    EXPECT_EQ(p.controls[positionalActive]->eventCallback, p.controls[shapeActive]->eventCallback)
        << "one event for both noises";
}

TEST_F(LandscapePanelTest, RemovingAnEnvelopeShowsItsValuesAndCancelKeepsIt) {
    Settings settings = allActive();
    settings.present[heightPresent] = 1;
    make(settings);
    // The editor's answer is queued before the press so that the envelope button receives -1,
    // which removes the height envelope inside the panel. With the section active, none of its
    // fields stay ghosted afterwards.
    edit({PanelStep::editorAnswers(-1), PanelStep::pressing(ControlRef::at(heightButton)),
          expectGhosted({}, "the envelope removed"), PanelStep::cancel()});
    // Cancel drops the panel's change, so the envelope loaded from the block is still saved.
    EXPECT_EQ(shader->save(), before) << "the envelope still in the block";
}

// ---- OK and Cancel ----------------------------------------------------------------------------

TEST_F(LandscapePanelTest, OKStoresEveryValueAtItsPlaceAndCancelNone) {
    const Settings settings = allActive();
    // Each value typed, the place it lands in the expected block.
    struct Typed {
        int control;
        double value;
        // Typed values go through float before they are compared, matching the precision the block
        // holds. For example, 0.1 is expected as 0.1f.
        std::function<void(Settings&, float)> into;
    };
    const Typed typed[] = {
        {blur, 0.75, [](Settings& s, float v) { s.blur = v; }},
        {imageInfluence, 0.1, [](Settings& s, float v) { s.imageInfluence = v; }},
        {heightInfluence, 0.2, [](Settings& s, float v) { s.heightInfluence = v; }},
        {heightField, 4, [](Settings& s, float v) { s.height = v; }},
        {spread, 3, [](Settings& s, float v) { s.spread = v; }},
        {slopeInfluence, 0.3, [](Settings& s, float v) { s.slopeInfluence = v; }},
        {angle, 45, [](Settings& s, float v) { s.angle = v; }},
        {stainInfluence, 0.4, [](Settings& s, float v) { s.stainInfluence = v; }},
        {thickness, 2, [](Settings& s, float v) { s.thickness = v; }},
        {positionalInfluence, 0.6, [](Settings& s, float v) { s.positional.influence = v; }},
        {positionalScale, 7, [](Settings& s, float v) { s.positional.scale = v; }},
        {positionalRoughness, 0.9, [](Settings& s, float v) { s.positional.roughness = v; }},
        {positionalCoverage, -3, [](Settings& s, float v) { s.positional.coverage = v; }},
        {positionalYScale, 10, [](Settings& s, float v) { s.positional.yScale = v; }},
        {shapeInfluence, 0.7, [](Settings& s, float v) { s.shape.influence = v; }},
        {shapeScale, 30, [](Settings& s, float v) { s.shape.scale = v; }},
        {shapeRoughness, 0.05, [](Settings& s, float v) { s.shape.roughness = v; }},
        {shapeCoverage, 0.5, [](Settings& s, float v) { s.shape.coverage = v; }},
        {shapeYScale, 2, [](Settings& s, float v) { s.shape.yScale = v; }},
    };
    // Each of these controls is pressed once. The block is then expected to hold world and alpha
    // at 0, red, green and blue at 1, and both upside-down toggles at 1.
    const int pressed[] = {world,    alphaPick,        redPick,        greenPick,
                           bluePick, heightUpsideDown, slopeUpsideDown};
    const int buttons[] = {blurE,       imageE,           heightButton, slopeButton,
                           stainButton, positionalButton, shapeButton};
    // The comment is typed 300 characters long. After OK only the first 255 are expected in the
    // block.
    const std::string longComment(300, 'c');

    // Cancel runs first and OK second, each on a fresh load, so the OK run does not start from
    // Cancel's result.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        make(settings);
        Steps steps;
        for (const Typed& t : typed) {
            steps.push_back(PanelStep::setValue(ControlRef::at(t.control), StepValue::of(t.value)));
        }
        for (int control : pressed) steps.push_back(PanelStep::pressing(ControlRef::at(control)));
        // Every envelope made in the editor, with one key of its button's number.
        for (int button : buttons) {
            // Every button gets an editor answer of 1 with one key valued at the button's own
            // index, for example 2 for blurE. All seven present entries are therefore expected as
            // 1.
            steps.push_back(PanelStep::editorAnswers(1, keysOf(1, button)));
            steps.push_back(PanelStep::pressing(ControlRef::at(button)));
        }
        steps.push_back(PanelStep::setValue(ControlRef::at(comment), StepValue::of(longComment)));
        // Closing with 1 is OK and closing with 0 is Cancel.
        steps.push_back(PanelStep::closing(ok ? 1 : 0));
        EXPECT_EQ(edit(steps), activateOK);

        if (!ok) {
            EXPECT_EQ(shader->save(), before) << "Cancel reads nothing back";
            continue;
        }
        Settings expected = settings;
        for (const Typed& t : typed) t.into(expected, static_cast<float>(t.value));
        expected.world = 0;
        expected.alpha = 0;
        expected.red = expected.green = expected.blue = 1;
        expected.heightUpsideDown = expected.slopeUpsideDown = 1;
        expected.comment = std::string(255, 'c');
        for (int& p : expected.present) p = 1;
        const std::vector<unsigned char> block = shader->save();
        const std::vector<unsigned char> words = expected.block();
        // The saved block runs longer than the expected settings words. Only its leading
        // words.size() bytes are compared, and nothing after them is checked here.
        ASSERT_GT(block.size(), words.size());
        EXPECT_EQ(std::vector<unsigned char>(block.begin(), block.begin() + words.size()), words);
    }
}

// ---- Activation -------------------------------------------------------------------------------

TEST_F(LandscapePanelTest, AFailedHostCheckAnswers1AndAHostWithoutPanelsLeavesAllAsItWas) {
    Settings settings = allActive();
    settings.present[heightPresent] = 1;
    make(settings);
    const auto activate = [&] {
        return landscape.activate(shaderInterfaceClass, server, 2, StandInHost::globalFunc(),
                                  shader->instance());
    };
    // With productInfoGlobal absent, activation answers activateRefused before any panel is asked
    // for. The global is restored before the second half.
    host.globals.setAbsent(productInfoGlobal);
    EXPECT_EQ(activate(), activateRefused);
    EXPECT_THAT(host.panels.calls(), ::testing::IsEmpty()) << "no panel created";
    host.globals.setAbsent(productInfoGlobal, false);

    // Here the host answers panel creation with no panel. Activation still answers activateOK,
    // after exactly one create call under the title.
    host.panels.createAnswersNone = true;
    EXPECT_EQ(activate(), activateOK);
    ASSERT_EQ(host.panels.calls().size(), 1u);
    EXPECT_EQ(host.panels.calls()[0].text, title);
    EXPECT_EQ(shader->save(), before);
    // One envelope was loaded (height). Only it remains alive, so the working copies made for the
    // panel were released by the end of the activation.
    EXPECT_EQ(host.envelopes.alive().size(), 1u) << "the working copies went with the activation";
}

// ---- Layout -----------------------------------------------------------------------------------

TEST_F(LandscapePanelTest, TheControlsInTheirColumnsRowsTightUnderTheirHeadings) {
    make(allActive());
    edit({PanelStep::drawPanel(), PanelStep::pressing(ControlRef::at(help)), PanelStep::cancel()});
    const PanelRecord& p = panel();
    // A count other than 49 would make the fixed indices below point at the wrong controls, so the
    // test stops here.
    ASSERT_EQ(p.controls.size(), static_cast<std::size_t>(controlCount));

    // The dividers the module drew: a line just above every heading but the first, and above
    // the comment, at both paints (the open's and the step's).
    std::multiset<int> lines;
    for (const DrawCall& call : host.panels.drawing()) {
        // A border of height 0 is a horizontal line, inset 5 on each side: it starts at x 5 and is
        // the panel's width minus 10 wide.
        if (call.kind == DrawCall::border) {
            EXPECT_EQ(call.x, 5);
            EXPECT_EQ(call.width, p.width() - 10);
            EXPECT_EQ(call.height, 0);
            lines.insert(call.y);
        }
    }
    std::multiset<int> expectedLines;
    const int dividedControls[] = {imageHeading,      heightHeading, slopeHeading, stainHeading,
                                   positionalHeading, shapeHeading,  comment};
    // Each divider sits one pixel above its control's frame and is expected twice, once for each
    // paint. A multiset makes a missing or extra paint fail.
    for (int above : dividedControls) {
        expectedLines.insert(p.controls[above]->frame.y - 1);
        expectedLines.insert(p.controls[above]->frame.y - 1);
    }
    EXPECT_EQ(lines, expectedLines);

    // Help asks for its page; the stand-in has none to open.
    ASSERT_EQ(host.messages.messages().size(), 1u);
    // Pressing Help produced exactly one message, and it names the page.
    EXPECT_THAT(host.messages.messages()[0].text, ::testing::HasSubstr("ref_landscape.html"));

    const int headings[] = {overallHeading, imageHeading,      heightHeading, slopeHeading,
                            stainHeading,   positionalHeading, shapeHeading};
    const char* const texts[] = {
        "Overall:",      "Image Effect:",     "Height Effect:", "Slope Effect:",
        "Stain Effect:", "Positional Noise:", "Shape Noise:"};
    // Each of the seven headings is an InfoControl with no label, a text width of 15 and its own
    // text. The control at the heading's index plus one sits on the same row at x 115.
    for (int i = 0; i < 7; ++i) {
        const PanelControl& h = *p.controls[headings[i]];
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(h.kindName, "InfoControl");
        EXPECT_EQ(h.label, "");
        EXPECT_EQ(h.desc.text.width, 15);
        EXPECT_EQ(h.text, texts[i]);
        // The controls on its row share its y.
        EXPECT_EQ(p.controls[headings[i] + 1]->frame.y, h.frame.y);
        EXPECT_EQ(p.controls[headings[i] + 1]->frame.x, 115) << "the toggle";
    }
    EXPECT_EQ(p.controls[comment]->desc.text.width, 45);
    // frame.x plus labelWidth puts where the comment's field itself starts, after its label, at
    // 115.
    EXPECT_EQ(p.controls[comment]->frame.x + p.controls[comment]->labelWidth, 115);

    // Fields by column; a new row is raised 8 from the host's place under the control before.
    struct Field {
        int control;
        int column;
        bool newRow;
    };
    const Field fields[] = {
        {blur, 300, false},
        {imageInfluence, 300, false},
        {heightInfluence, 115, true},
        {heightField, 300, false},
        {spread, 300, false},
        {slopeInfluence, 115, true},
        {angle, 300, false},
        {stainInfluence, 115, true},
        {thickness, 300, false},
        {positionalInfluence, 115, true},
        {positionalScale, 300, false},
        {positionalRoughness, 115, true},
        {positionalCoverage, 300, false},
        {positionalYScale, 115, true},
        {shapeYScale, 115, true},
    };
    // A field's start, frame.x + labelWidth, must equal its column, 115 or 300. The previous
    // control is the one at index minus one, for example heightButton before heightInfluence.
    for (const Field& f : fields) {
        const PanelControl& c = *p.controls[f.control];
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.frame.x + c.labelWidth, f.column);
        const PanelControl& previous = *p.controls[f.control - 1];
        if (f.newRow) {
            // A new row is placed 4 below the previous frame and raised 8. For example, a previous
            // frame at y 100 with height 20 gives 100 + 20 + 4 - 8 = 116.
            EXPECT_EQ(c.frame.y, previous.frame.y + previous.frame.height + 4 - 8);
        } else {
            EXPECT_EQ(c.frame.y, previous.frame.y);
        }
    }
    for (int toggle : {heightUpsideDown, slopeUpsideDown}) {
        EXPECT_EQ(p.controls[toggle]->frame.x, 115);
    }
    EXPECT_EQ(p.controls[alphaPick]->frame.x, 115);
    // Red, green and blue each start 5 to the right of the control before them on alpha's row. For
    // example, alpha at x 115 and 40 wide puts red at 160.
    for (int pick : {redPick, greenPick, bluePick}) {
        const PanelRect& left = p.controls[pick - 1]->frame;
        EXPECT_EQ(p.controls[pick]->frame.x, left.x + left.width + 5);
        EXPECT_EQ(p.controls[pick]->frame.y, left.y);
    }
    const PanelRect& blurFrame = p.controls[blur]->frame;
    // blurE starts 2 to the right of the blur field's frame.
    EXPECT_EQ(p.controls[blurE]->frame.x, blurFrame.x + blurFrame.width + 2);
    for (int button : {heightButton, slopeButton, stainButton, positionalButton, shapeButton}) {
        EXPECT_EQ(p.controls[button]->frame.x, 300);
        EXPECT_EQ(p.controls[button]->label, "Envelope");
    }

    // The Help and About row inside the panel, its height kept.
    const PanelControl& helpButton = *p.controls[help];
    const PanelControl& aboutButton = *p.controls[about];
    EXPECT_EQ(helpButton.frame.x, 100);
    // Help's y is the panel height less the button's hot height less 11, which keeps the whole row
    // inside the panel.
    EXPECT_EQ(helpButton.frame.y, p.height() - helpButton.hot.height - 11);
    // About's x is derived from Help's hot width, not from Help's frame: hot.width + 115.
    EXPECT_EQ(aboutButton.frame.x, helpButton.hot.width + 115);
    EXPECT_EQ(aboutButton.frame.y, helpButton.frame.y);
}

}  // namespace
