// The stand-in host's panel services through the seam: the tests' own module builds a panel with
// one control of every kind, and panel scripts play the user.
#include "host/panels.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "host/json_field.h"
#include "host/loader.h"
#include "host/panel_font.h"
#include "host/picture.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "library/image_map.h"
#include "library/settings_io.h"
#include "tests/host/render_test_log.h"
#include "tests/temporary_path.h"

namespace {
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Steps = std::vector<PanelStep>;

// Scripts find controls by their label text; ControlRef::at is the other way, by creation index.
ControlRef named(const char* label) {
    return ControlRef::labelled(label);
}

class PanelTest : public ::testing::Test {
protected:
    // The render-test module's log service hands its shared RenderTestLog back through
    // record.data. The module writes control handles, callback calls and open answers into that
    // log, which the tests then read.
    void SetUp() override {
        GlobalServiceRecord record{renderTestLogGlobal, nullptr};
        module.activate(globalClass, renderTestLogGlobal, 1, StandInHost::globalFunc(), &record);
        log = static_cast<RenderTestLog*>(record.data);
        // Zeroed so that counts such as panelCalls, and the stored answers, start from nothing in
        // every test.
        std::memset(log, 0, sizeof *log);
        ASSERT_EQ(module.activate(shaderHandlerClass, "RenderTest_Shader", 2,
                                  StandInHost::globalFunc(), &shader),
                  activateOK);
        instance = shader.create();
    }
    void TearDown() override { shader.destroy(instance); }

    // Opens the module's panel on the instance with these parts of the script; the panel's
    // blocking open answered what the log says.
    void openPanel(std::vector<PanelScriptPart> parts) {
        // Parts are queued on the host's script before the interface activation, because that
        // activation is what opens the panel. The open blocks until the queued steps close it.
        for (PanelScriptPart& part : parts)
            StandInHost::current().panels.script.add(std::move(part));
        EXPECT_EQ(module.activate(shaderInterfaceClass, "RenderTest_Shader", 2,
                                  StandInHost::globalFunc(), instance),
                  activateOK);
    }
    // The common case: a single part for the render-test panel.
    void openPanel(Steps steps) { openPanel({{renderTestPanelTitle, std::move(steps)}}); }

    PanelRecord& panel() {
        PanelRecord* found = host.panels.titled(renderTestPanelTitle);
        EXPECT_NE(found, nullptr);
        return *found;
    }
    PanelControl& control(const char* label) {
        PanelControl* found = host.panels.control(panel(), named(label));
        EXPECT_NE(found, nullptr) << label;
        return *found;
    }
    // The log holds the handles the module got back from addControl, indexed in creation order, so
    // given(i) is the i-th control the module made.
    HostControl* given(int index) const {
        return reinterpret_cast<HostControl*>(log->panelControl[index]);
    }
    // The instance's state as its save call writes it, which lets a test compare states byte for
    // byte or read fields back.
    std::vector<unsigned char> savedBlock() {
        BinarySaveStream out;
        shader.save(instance, out.record());
        return out.bytes();
    }
    // The callbacks a control's user data reached, as (mode) in order.
    std::vector<int> callbacksOf(int index) const {
        std::vector<int> modes;
        for (int i = 0; i < log->panelCalls; ++i) {
            const RenderTestLog::PanelCallback& call = log->panelCall[i];
            // A call counts only if its data is index + 1, which is the user data this control was
            // given; calls carrying another control's data are left out.
            if (call.control == index && call.data == index + 1) modes.push_back(call.mode);
        }
        return modes;
    }
    std::size_t errorsMatching(const std::string& text) const {
        std::size_t count = 0;
        for (const std::string& error : host.panels.errors()) {
            // Counts the recorded panel errors whose text contains the given fragment.
            count += error.find(text) != std::string::npos;
        }
        return count;
    }

    StandInHost host;
    Module module{"render_test_module"};
    RenderTestLog* log = nullptr;
    ShaderHandler shader{};
    void* instance = nullptr;
};

// ---- Controls ----------------------------------------------------------------------------------

TEST_F(PanelTest, EveryKindIsMadeWithItsDescriptorAsGivenAndStacksInCreationOrder) {
    // Walks the panel's controls through the module-facing table: nextControl starts from null and
    // returns null after the last one.
    std::vector<HostControl*> walked;
    openPanel(Steps{PanelStep::calling([&](PanelServices&, PanelId id) {
                        PanelFuncs* funcs = PanelServices::table();
                        for (HostControl* c = funcs->nextControl(id, nullptr); c != nullptr;
                             c = funcs->nextControl(id, c)) {
                            walked.push_back(c);
                        }
                    }),
                    PanelStep::cancel()});
    ASSERT_TRUE(host.panels.errors().empty()) << host.panels.errors().front();
    const PanelRecord& p = panel();
    ASSERT_EQ(p.controls.size(), 21u) << "one of every kind, then the texture's button";
    // The walk order must match creation order. Only the 20 module-made controls are compared,
    // because the log holds no handle for the texture button.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(walked[i], given(i)) << "control " << i;

    struct Case {
        const char* kind;
        const char* label;
        std::vector<int> words;  // the descriptor's first words, as RangeDesc reads them
    };
    const Case cases[] = {
        {"EditControl", "Edit:", {1, 20}},
        {"FileControl", "File:", {1, 25}},
        {"InfoControl", "Info:", {1, 15}},
        {"ButtonControl", "Nested...", {2}},
        {"NumControl", "Num:", {2}},
        {"FloatControl", "Float:", {3}},
        {"MiniRGBControl", "Colour:", {5}},
        {"FVecControl", "Vector:", {6}},
        {"BoolControl", "Bool:", {8}},
        {"BoolButtonControl", "Toggle", {8}},
        {"ChoiceControl", "Choice:", {9}},
        {"PopupControl", "Popup:", {9}},
        {"PercentControl", "Percent:", {15, 20, 0, 100}},
        {"MiniSliderControl", "Mini slider:", {15, 25, 16, 1024}},
        {"SliderControl", "Slider:", {15, 30, -5, 5}},
        {"LWListControl", "Light:", {16}},
        {"ListBoxControl", "List:", {18, 120, 3}},
        {"CustomPopupControl", "Custom:", {18, 100}},
        {"AreaControl", "Area:", {19, 40, 30}},
        {"OpenGLControl", "GL:", {15, 60, 40}},
    };
    for (int i = 0; i < 20; ++i) {
        const Case& c = cases[i];
        const PanelControl& made = *p.controls[i];
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(made.kindName, c.kind);
        EXPECT_EQ(made.label, c.label);
        // The descriptor's leading words are read through its range view, whatever the kind, so a
        // case's word list compares type, width, minimum and maximum positionally.
        const int words[4] = {made.desc.range.type, made.desc.range.width, made.desc.range.minimum,
                              made.desc.range.maximum};
        // Only as many words as the case lists are checked, so for most kinds just the type word
        // is compared.
        for (std::size_t w = 0; w < c.words.size(); ++w) EXPECT_EQ(words[w], c.words[w]) << w;
        // Stacked at the left margin, each 4 below the one before.
        EXPECT_EQ(made.frame.x, 10);
        // Each frame's top sits 4 pixels below the bottom of the one above it, so the controls
        // never overlap.
        if (i > 0) {
            const PanelRect& above = p.controls[i - 1]->frame;
            EXPECT_EQ(made.frame.y, above.y + above.height + 4);
        }
    }
    const PanelControl& choice = *p.controls[10];
    EXPECT_THAT(choice.items, ElementsAre("One", "Two", "Three"));
    // The descriptor's item pointer is redirected into the record's own text array, so the
    // module's array need not outlive addControl.
    EXPECT_EQ(choice.desc.choice.items, choice.itemTexts.data()) << "the host keeps its own copy";
    EXPECT_EQ(p.controls[15]->desc.itemList.itemType, itemLight);
    EXPECT_NE(p.controls[16]->desc.listBox.count, nullptr);

    // The documented layout, worked by hand from the texts' widths in the panel font: "Edit:" 25
    // pixels, an average character (an "x") 6.5, "Nested..." 49, "One" 23, "Two" 22 and "Three" 35.
    const auto width = [](const char* text) { return PanelPicture::textWidth(text); };
    EXPECT_EQ(width("Edit:"), 25);
    EXPECT_EQ(PanelFont::get().charactersWidth(20), 130);
    // Label width is the text width plus 8, so 25 + 8 = 33.
    EXPECT_EQ(p.controls[0]->labelWidth, 25 + 8);
    // The hot area starts after the label at x 10 + 33 = 43. It is 20 average characters plus 8
    // wide, 130 + 8 = 138, and 16 high.
    EXPECT_EQ(p.controls[0]->hot, (PanelRect{10 + 33, 10, 130 + 8, 16}));
    // The frame spans label and hot area, 33 + 138 = 171 wide, and adds 4 to the height, 16 + 4 =
    // 20. Its top, 8, lies 2 above the hot area's 10.
    EXPECT_EQ(p.controls[0]->frame, (PanelRect{10, 8, 33 + 138, 16 + 4}));
    EXPECT_EQ(p.controls[3]->labelWidth, 0) << "a button's label is on its face";
    EXPECT_EQ(p.controls[3]->hot.width, width("Nested...") + 16);
    // A choice lays its items side by side: each takes its text width plus 22, with 4 between
    // neighbours, so three items add two gaps.
    EXPECT_EQ(p.controls[10]->hot.width,
              (width("One") + 22) + (width("Two") + 22) + (width("Three") + 22) + 2 * 4);
    // The list box's descriptor asks for 3 visible rows: 3 rows of 15 pixels plus 4 gives 49.
    EXPECT_EQ(p.controls[16]->hot.height, 3 * 15 + 4);
    EXPECT_EQ(p.controls[18]->hot.width, 40);
    EXPECT_EQ(p.controls[18]->hot.height, 30);
    const PanelRect& lowest = p.controls.back()->frame;
    // The panel ends 40 pixels below the bottom of its lowest control.
    EXPECT_EQ(p.height(), lowest.y + lowest.height + 40);
}

TEST_F(PanelTest, ValuesRoundTripByTypeAndATextGetStopsInsideItsBuffer) {
    std::string small;
    char spill = 0;
    ControlValue fresh[2] = {};
    char empty[4] = "abc";  // outlives the step, so it can be looked at after the panel closed
    openPanel(Steps{PanelStep::calling([&](PanelServices&, PanelId) {
                        ControlValue v{};
                        char text[] = "typed words";
                        v.text = {valueText, text, 5};  // the size bounds what is taken
                        given(1)->set(given(1), controlValue, &v);
                        v.intValue = {valueInt, 7};
                        given(4)->set(given(4), controlValue, &v);
                        v.floatValue = {valueFloat, 0, 0.125};
                        given(5)->set(given(5), controlValue, &v);
                        v.intTriple = {valueIntTriple, {1, 2, 255}};
                        given(6)->set(given(6), controlValue, &v);
                        v.doubleTriple = {valueDoubleTriple, 0, {0.5, -1, 1e9}};
                        given(7)->set(given(7), controlValue, &v);

                        // Filled with 'x' first, so any byte written past the given size of 4
                        // would show at buffer[4].
                        char buffer[8];
                        std::memset(buffer, 'x', sizeof buffer);
                        v.text = {valueText, buffer, 4};
                        given(1)->get(given(1), controlValue, &v);
                        // The get writes at most size - 1 characters and then a NUL, so the buffer
                        // reads as a C string.
                        small = buffer;
                        spill = buffer[4];
                        // Preset to 99 so that a result of 0 proves the get wrote into it; index
                        // 14 is the Slider:, which nothing here has set.
                        fresh[0].intValue = {valueInt, 99};
                        given(14)->get(given(14), controlValue, &fresh[0]);
                        fresh[1].text = {valueText, empty, 4};
                        given(0)->get(given(0), controlValue, &fresh[1]);
                    }),
                    PanelStep::cancel()});
    EXPECT_TRUE(host.panels.errors().empty());
    EXPECT_EQ(control("File:").text, "typed");
    EXPECT_EQ(control("Num:").integer, 7);
    EXPECT_EQ(control("Float:").floating, 0.125);
    EXPECT_THAT(control("Colour:").ints, ElementsAre(1, 2, 255));
    EXPECT_THAT(control("Vector:").doubles, ElementsAre(0.5, -1, 1e9));
    EXPECT_EQ(small, "typ") << "size - 1 characters and a NUL";
    EXPECT_EQ(spill, 'x') << "nothing written past the size";
    EXPECT_EQ(fresh[0].intValue.value, 0) << "a control the module never set starts at 0";
    EXPECT_STREQ(fresh[1].text.buffer, "") << "and a text control empty";
}

TEST_F(PanelTest, DrawModesReachTheDrawCallbackAndAreKeptInOrder) {
    openPanel(Steps{PanelStep::calling([&](PanelServices&, PanelId) {
                        // Reset so the open's own draw callbacks are not counted; only the four
                        // draws below and the later press remain.
                        log->panelCalls = 0;
                        for (int mode : {drawNormal, drawGhosted, drawRefresh, drawErase}) {
                            given(5)->draw(given(5), mode);
                        }
                    }),
                    PanelStep::pressing(named("Toggle")), PanelStep::cancel()});
    // Control 5 is Float:. Its callback sees three of the four modes, but its record lists all
    // four, and the last one drawn is kept as its state.
    EXPECT_THAT(callbacksOf(5), ElementsAre(1, 2, 3)) << "erasing calls no draw callback";
    EXPECT_THAT(control("Float:").draws, ElementsAre(1, 2, 3, 0));
    EXPECT_EQ(control("Float:").state, drawErase);
    // Only the ghosting at creation is recorded, because this test draws the slider no other way.
    EXPECT_THAT(control("Slider:").draws, ElementsAre(2)) << "ghosted at creation";
    // The press on Toggle, control 9, reaches the module's event callback as mode -1, carrying
    // that control's user data.
    EXPECT_THAT(callbacksOf(9), ElementsAre(-1)) << "the press reached the event with user data";
    EXPECT_EQ(control("Toggle").integer, 1) << "a toggle flips before its event";
}

TEST_F(PanelTest, MisuseIsAnErrorATestSeesAndNeverACrash) {
    struct Case {
        const char* what;
        std::function<void(PanelId)> misuse;
        const char* error;
    };
    // The panel function table, as the module sees it; the misuse cases call into it directly.
    PanelFuncs* funcs = PanelServices::table();
    // Each case misuses one service from inside a scripted step. The call must fail where it can
    // answer at all, record exactly one error and leave the panel running.
    const Case cases[] = {
        {"an unknown kind",
         [&](PanelId id) {
             ControlDesc d{};
             d.type = descPlain;
             EXPECT_EQ(funcs->addControl(id, "KnobControl", &d, "Knob"), nullptr);
         },
         "no kind \"KnobControl\""},
        {"a choice without items",
         [&](PanelId id) {
             ControlDesc d{};
             d.choice = {descChoice, nullptr, 0};
             EXPECT_EQ(funcs->addControl(id, choiceControlKind, &d, "C"), nullptr);
         },
         "no item texts"},
        {"a descriptor of another kind",
         [&](PanelId id) {
             ControlDesc d{};
             d.type = descFloat;
             EXPECT_EQ(funcs->addControl(id, numControlKind, &d, "N"), nullptr);
         },
         "descriptor type 3"},
        {"a slider whose minimum lies above its maximum",
         [&](PanelId id) {
             ControlDesc d{};
             // Width 10, minimum 5 and maximum 1: the minimum lies above the maximum.
             d.range = {descRange, 10, 5, 1};
             EXPECT_EQ(funcs->addControl(id, sliderControlKind, &d, "S"), nullptr);
         },
         "above its maximum"},
        {"an int ControlValue for a float control",
         [&](PanelId) {
             ControlValue v{};
             v.intValue = {valueInt, 123};
             given(5)->get(given(5), controlValue, &v);
             // The mismatched get is refused before anything is written, so the preset 123
             // survives.
             EXPECT_EQ(v.intValue.value, 123) << "nothing written";
         },
         "with a ControlValue of int, where it holds float"},
        {"a text set on a number",
         [&](PanelId) {
             ControlValue v{};
             char text[] = "3";
             v.text = {valueText, text, 2};
             given(4)->set(given(4), controlValue, &v);
         },
         "with a ControlValue of text, where it holds int"},
        {"a text get into no buffer",
         [&](PanelId) {
             ControlValue v{};
             v.text = {valueText, nullptr, 10};
             given(0)->get(given(0), controlValue, &v);
         },
         "with a buffer of 10 bytes at null"},
        {"a geometry tag read as a float",
         [&](PanelId) {
             ControlValue v{};
             v.floatValue = {valueFloat, 0, 0};
             given(0)->get(given(0), controlX, &v);
         },
         "with a ControlValue of float, where it holds int"},
        {"the control's panel set",
         [&](PanelId) {
             ControlValue v{};
             v.intValue = {valueInt, 1};
             given(0)->set(given(0), controlPanelHandle, &v);
         },
         "which the module cannot set"},
        {"the panel's result set",
         [&](PanelId id) {
             int result = 1;
             funcs->set(id, panelResult, &result);
         },
         "which the module cannot set"},
        {"a handle of no panel", [&](PanelId) { funcs->draw(reinterpret_cast<PanelId>(999), 1); },
         "draw of no panel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Logs are cleared, and the count is still taken before the open, so exactly one new error
        // is expected per case.
        host.panels.clearLogs();
        const std::size_t before = host.panels.errors().size();
        openPanel(Steps{PanelStep::calling([&](PanelServices&, PanelId id) { c.misuse(id); }),
                        PanelStep::cancel()});
        ASSERT_EQ(host.panels.errors().size(), before + 1);
        EXPECT_THAT(host.panels.errors().back(), HasSubstr(c.error));
    }

    // The last panel is destroyed: its handle and its controls are dead.
    const PanelId dead = host.panels.panels().back()->id();
    funcs->draw(dead, drawNormal);
    given(0)->draw(given(0), drawNormal);
    ASSERT_GE(host.panels.errors().size(), 2u);
    // end()[-2] is the second-to-last error, the one from the panel draw made just before the
    // control draw.
    EXPECT_THAT(host.panels.errors().end()[-2], HasSubstr("draw of destroyed panel"));
    EXPECT_THAT(host.panels.errors().back(), HasSubstr("which is destroyed"));
}

// ---- Scripts -----------------------------------------------------------------------------------

TEST_F(PanelTest, AScriptSetsValuesByLabelAndOnlyOKKeepsThem) {
    const std::vector<unsigned char> before = savedBlock();
    const Steps edits = {
        PanelStep::setValue(named("Float:"), StepValue::of(2.5)),
        PanelStep::setValue(named("Edit:"), StepValue::of("a comment")),
        PanelStep::setValue(named("Colour:"), StepValue::of(10, 200, 30)),
        PanelStep::setValue(named("Vector:"), StepValue::of(1.5, -2, 0.25)),
        PanelStep::setValue(named("Choice:"), StepValue::of("Three")),
        PanelStep::setValue(named("Percent:"), StepValue::of(40)),
        PanelStep::setValue(ControlRef::at(13), StepValue::of(300)),
        PanelStep::pressing(named("Bool:")),
    };
    // Cancel is played first so the unchanged block can be checked against the baseline; the OK
    // run then stores the same edits.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        Steps steps = edits;
        // A close result of 1 ends the panel as OK and 0 as Cancel, and the module's open answer
        // echoes that result.
        steps.push_back(PanelStep::closing(ok ? 1 : 0));
        openPanel(steps);
        EXPECT_EQ(log->openAnswer, ok ? 1 : 0);
        EXPECT_EQ(panel().result, ok ? 1 : 0) << "tag 19 answers the same";
        EXPECT_TRUE(host.panels.errors().empty());
        if (!ok) {
            EXPECT_EQ(savedBlock(), before) << "Cancel reads nothing back";
        }
    }
    BinaryLoadStream in(savedBlock());
    auto word = [&] { return readInt(in.record()); };
    auto number = [&] { return readFloat(in.record()); };
    // Skips the block's three leading words; the floats follow in the module's own order, not in
    // the panel's order.
    for (int i = 0; i < 3; ++i) word();
    EXPECT_EQ(number(), 2.5f);
    EXPECT_EQ(number(), 40.0f);
    EXPECT_EQ(number(), 0.0f) << "Num: left as it was";
    EXPECT_EQ(number(), 1.0f);
    // A choice is stored as the index of its item, counted from 0, so "Three" is saved as 2.
    EXPECT_EQ(number(), 2.0f) << "Three is item 2";
    // The colour triple, the vector and then the Mini slider's 300, which lies inside its 16 to
    // 1024 range and so is kept as typed.
    for (float expected : {10.0f, 200.0f, 30.0f, 1.5f, -2.0f, 0.25f, 300.0f}) {
        EXPECT_EQ(number(), expected);
    }
    // The comment is read with a 256-byte limit. overran() staying false shows the block held
    // everything that was read from it.
    EXPECT_STREQ(readComment(in.record(), 256).data(), "a comment");
    EXPECT_FALSE(in.overran());
}

// As a host's controls hold what is typed into them; a number beyond any int is held too, not
// cast past its range.
TEST_F(PanelTest, WhatTheUserSetsIsHeldToTheRangeOfItsControl) {
    struct Case {
        const char* label;
        StepValue value;
        std::vector<double> held;
    };
    // Each value is clamped to the range its control holds. Colour channels go to 0..255, so 300,
    // -5 and 1e9 become 255, 0 and 255. The slider's descriptor range is -5..5, the Mini slider's
    // minimum is 16 and the Percent: maximum is 100.
    const Case cases[] = {
        {"Colour:", StepValue::of(300, -5, 1e9), {255, 0, 255}},
        {"Colour:", StepValue::of(1e300, 128, -1e300), {255, 128, 0}},
        {"Slider:", StepValue::of(40), {5}},
        {"Slider:", StepValue::of(-1e300), {-5}},
        {"Mini slider:", StepValue::of(3), {16}},
        {"Percent:", StepValue::of(140), {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + c.value.describe());
        openPanel(Steps{PanelStep::setValue(named(c.label), c.value), PanelStep::cancel()});
        const PanelControl& set = control(c.label);
        std::vector<double> held;
        // The held value is read from whichever field matches the control's value kind, so one
        // comparison covers triples, floats and ints.
        if (set.valueKind == ControlValueKind::intTriple) {
            held.assign(set.ints, set.ints + 3);
        } else if (set.valueKind == ControlValueKind::floating) {
            held = {set.floating};
        } else {
            held = {double(set.integer)};
        }
        EXPECT_EQ(held, c.held);
        EXPECT_TRUE(host.panels.errors().empty());
    }
}

// A preview that paints for over a second says how far it has come, as a render does; one that
// paints at once says nothing. The clock stands in for time: each reading is a step later.
TEST_F(PanelTest, APaintThatTakesOverASecondShowsThePixelsPaintedAndTheTimeLeft) {
    // A step of 0 freezes the clock, so the paint never lasts a second and nothing may be written.
    for (const double step : {0.125, 0.0}) {
        SCOPED_TRACE(step);
        const std::string path = temporaryPath("progress.txt");
        std::FILE* stream = std::fopen(path.c_str(), "w+");
        ASSERT_NE(stream, nullptr);
        double seconds = 0;
        // Every reading of the clock advances it by one step, so the elapsed time depends only on
        // how many readings the paint makes.
        host.panels.showPaintProgress(stream, [&] {
            seconds += step;
            return WorkProgress::Clock::time_point(
                std::chrono::duration_cast<WorkProgress::Clock::duration>(
                    std::chrono::duration<double>(seconds)));
        });
        openPanel(Steps{PanelStep::drawing(named("Area:")), PanelStep::cancel()});
        std::fclose(stream);
        std::ifstream file(path);
        const std::string shown{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
        // The area's 40 x 30 pixels, 64 to a reading: a second has passed at the 7th reading,
        // and the pace of those 448 pixels leaves 752 to go in 1.5 s.
        if (step > 0) {
            EXPECT_THAT(shown, HasSubstr("painting 'Area:' of 'Render Test v1.0': 448 of 1200 "
                                         "pixels, 1 s left\n"));
        } else {
            EXPECT_EQ(shown, "");
        }
    }
    // The last stream is already closed, so reporting is switched off with a null stream before
    // the fixture ends.
    host.panels.showPaintProgress(nullptr);
}

TEST_F(PanelTest, ANestedOpenFromAButtonPlaysItsOwnPart) {
    for (const bool nestedOK : {true, false}) {
        SCOPED_TRACE(nestedOK ? "nested OK" : "nested Cancel");
        // Parts are used in the order the panels open. The press on Nested... opens the nested
        // panel, which plays the second part while the outer panel waits; the outer part then
        // continues with its OK.
        openPanel({{renderTestPanelTitle,
                    {PanelStep::setValue(named("Num:"), StepValue::of(5)),
                     PanelStep::pressing(named("Nested...")), PanelStep::ok()}},
                   {renderTestNestedTitle,
                    {PanelStep::calling([&](PanelServices& panels, PanelId) {
                         EXPECT_EQ(panels.openPanels().size(), 2u) << "the outer panel waits";
                     }),
                     PanelStep::setValue(named("Tag:"), StepValue::of(42)),
                     PanelStep::closing(nestedOK ? 1 : 0)}}});
        EXPECT_TRUE(host.panels.errors().empty());
        EXPECT_EQ(log->nestedAnswer, nestedOK ? 1 : 0);
        EXPECT_EQ(log->openAnswer, 1);
        BinaryLoadStream in(savedBlock());
        // Skips the 3 leading words and the Float: and Percent: values, so the sixth value read is
        // Num:.
        for (int i = 0; i < 5; ++i) readInt(in.record());
        EXPECT_EQ(readFloat(in.record()), nestedOK ? 42.0f : 5.0f) << "Num: after the outer OK";
    }
}

TEST_F(PanelTest, TheTextureButtonOpensTheImageMapPanelNestedOnTheInstancesMap) {
    // The instance's block: 3 words, 12 floats and the comment, then its ImageMap's block.
    constexpr std::size_t texture = 4 * 15 + 256;
    const auto projection = [&] {
        const std::vector<unsigned char> block = savedBlock();
        // The block must reach past the farthest offset read, so the index below stays inside it.
        EXPECT_GT(block.size(), texture + 100);
        return block[texture + 7];
    };
    const auto imageName = [&] {
        const std::vector<unsigned char> block = savedBlock();
        return std::string(reinterpret_cast<const char*>(block.data()) + texture + 96);
    };
    ASSERT_EQ(projection(), projectionPlanar);
    openPanel(
        {{renderTestPanelTitle,
          {PanelStep::pressing(named(renderTestTextureButton)),
           PanelStep::calling([&](PanelServices&, PanelId) {
               // Checked while the outer panel is still open, right after the Image Map's OK: the
               // map was changed at once, not when the outer panel closes.
               EXPECT_EQ(projection(), projectionCubic) << "changed by the Image Map's OK";
               EXPECT_EQ(imageName(), "stripes.png");
           }),
           PanelStep::cancel()}},
         {"Image Map",
          {PanelStep::calling([&](PanelServices& panels, PanelId) {
               EXPECT_EQ(panels.openPanels().size(), 2u) << "the outer panel waits";
           }),
           PanelStep::setValue(named("Texture Type:"), StepValue::of("Cubic")),
           PanelStep::setValue(named("Image:"), StepValue::of("stripes.png")), PanelStep::ok()}}});
    ASSERT_TRUE(host.panels.errors().empty()) << host.panels.errors().front();
    // The outer panel was cancelled, and the module's open answer shows it.
    EXPECT_EQ(log->openAnswer, 0);
    // The Image Map panel was opened exactly once, and opened blocking.
    EXPECT_EQ(host.panels.titled("Image Map")->openFlags, std::vector<int>{panelOpenBlocking});
    EXPECT_EQ(projection(), projectionCubic) << "kept although the outer panel was cancelled";
}

TEST_F(PanelTest, AScriptThatGoesWrongCancelsItsPanelAndIsReported) {
    struct Case {
        const char* what;
        std::vector<PanelScriptPart> parts;
        const char* error;
    };
    const Case cases[] = {
        {"a part without a close step",
         {{renderTestPanelTitle, {PanelStep::setValue(named("Float:"), StepValue::of(9))}}},
         "was never ended"},
        {"a part for another panel",
         {{"Another Panel", {PanelStep::ok()}}},
         "is for 'Another Panel'"},
        {"no part at all", {}, "no part left for panel"},
        {"a label the panel does not have",
         {{renderTestPanelTitle, {PanelStep::pressing(named("Apply")), PanelStep::ok()}}},
         "has no control 'Apply'"},
        {"a value its control does not take",
         {{renderTestPanelTitle,
           {PanelStep::setValue(named("Colour:"), StepValue::of(0.5, 1, 1)), PanelStep::ok()}}},
         "takes three whole numbers, not [0.5, 1, 1]"},
        {"a nested part that never ends",
         {{renderTestPanelTitle, {PanelStep::pressing(named("Nested...")), PanelStep::ok()}},
          {renderTestNestedTitle, {}}},
         "'Render Test Nested v1.0') was never ended"},
    };
    const std::vector<unsigned char> before = savedBlock();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The parts are queued on the current host and the checks read fresh, so this open runs on
        // fresh, and the failure does not carry into the next case.
        StandInHost fresh;  // a failed script fails every later open of its host
        openPanel(c.parts);
        // A failed script cancels its panel: the open answers 0 and the saved state is left as it
        // was.
        EXPECT_EQ(log->openAnswer, 0);
        EXPECT_EQ(savedBlock(), before);
        ASSERT_TRUE(fresh.panels.scriptFailed());
        EXPECT_THAT(fresh.panels.errors().front(), HasSubstr(c.error));
    }
}

TEST(PanelScript, ReadsItsStepsFromJsonAndNamesTheFieldAtFault) {
    const PanelScript script = PanelScript::parse(R"({"panels": [
        {"title": "T", "steps": [
            {"set": "E", "nth": 2, "value": [1, 2, 3]}, {"set": 4, "value": "Red"},
            {"press": "Help", "at": [3, 4]}, {"draw": "panel"}, {"drawControl": "X"},
            {"envelopeEditor": {"answer": 2, "keys": [[0, 1], [1, 5]]}},
            {"close": "Cancel"}]}]})",
                                                  "script.json");
    // take() consumes parts, so a copy is taken from, leaving script itself untouched.
    PanelScript copy = script;
    const std::optional<PanelScriptPart> part = copy.take();
    ASSERT_TRUE(part);
    EXPECT_EQ(part->title, "T");
    ASSERT_EQ(part->steps.size(), 7u);
    // The "nth" count is kept on the control reference beside the label, and a three-number value
    // reads as a triple.
    EXPECT_EQ(part->steps[0].control.nth, 2);
    EXPECT_EQ(part->steps[0].value.kind, StepValue::triple);
    EXPECT_EQ(part->steps[1].control.index, 4);
    EXPECT_EQ(part->steps[2].mouse, (std::array<int, 2>{3, 4}));
    EXPECT_EQ(part->steps[5].editorAnswer.result, 2);
    EXPECT_EQ(part->steps[5].editorAnswer.keys->at(0).size(), 2u);
    // A close given as "Cancel" is read as result 0.
    EXPECT_EQ(part->steps[6].result, 0);

    struct Bad {
        const char* text;
        const char* error;
    };
    const Bad bad[] = {
        {R"({"panels": [{"title": "T", "steps": [{"close": "OK"}, {"draw": "panel"}]}]})",
         "panels[0].steps[1]: expected no step after the panel's close"},
        {R"({"panels": [{"title": "T", "steps": [{"wave": 1}]}]})", "expected a step"},
        {R"({"panels": [{"steps": []}]})", "panels[0].title: expected a non-empty text"},
        {R"({"panels": [{"title": "T", "steps": [{"set": "A"}]}]})", "value: expected a value"},
        // A label, a value or a title with a NUL would end there as the panel takes it.
        {R"({"panels": [{"title": "T", "steps": [{"press": "Bool:\u0000 not"}]}]})",
         "bad.json: panels[0].steps[0].press: a text may not hold a NUL"},
        {R"({"panels": [{"title": "T\u0000 v2", "steps": []}]})",
         "bad.json: panels[0].title: a text may not hold a NUL"},
        // A step plays one action: a second would be dropped unseen.
        {R"({"panels": [{"title": "T", "steps": [{"set": "A", "value": 1, "press": "B"}]}]})",
         "panels[0].steps[0]: expected one action, not both \"set\" and \"press\""},
        // A key misspelt, in a step or a part, would leave its setting silently out.
        {R"({"panels": [{"title": "T", "steps": [{"press": "A", "nht": 2}]}]})",
         "bad.json: panels[0].steps[0].nht: unknown key; did you mean \"nth\"?"},
        {R"({"panels": [{"title": "T", "refuseopen": true, "steps": []}]})",
         "bad.json: panels[0].refuseopen: unknown key; did you mean \"refuseOpen\"?"},
        {R"({"panels": [{"title": "T", "steps": [{"draw": "panel", "value": 3}]}]})",
         "bad.json: panels[0].steps[0].value: unknown key"},
        {R"({"panel": []})", "bad.json: panels: expected an array"},
        {R"({"panels": [], "comment": "x"})", "bad.json: comment: unknown key"},
        {R"({"panels": [{"title": "T", "steps": []}], "panels": []})",
         "bad.json: panels: a key given twice in one object"},
    };
    // Every bad script must throw FieldError, and the message must contain the expected fragment.
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        try {
            PanelScript::parse(b.text, "bad.json");
            ADD_FAILURE() << "read without a fault";
        } catch (const FieldError& fault) {
            EXPECT_THAT(fault.what(), HasSubstr(b.error));
        }
    }
}

// ---- Pictures ----------------------------------------------------------------------------------

TEST_F(PanelTest, ThePictureHoldsTheModulesDrawingAndGreyedControls) {
    openPanel(Steps{PanelStep::calling([&](PanelServices&, PanelId id) {
                        // One pixel is drawn outside the panel; the checks further down find it as
                        // the only clipped call.
                        PanelServices::table()->drawFuncs->pixel(id, 1, 2, 3, -1, 5);
                    }),
                    PanelStep::drawPanel(), PanelStep::cancel()});
    const PanelRecord& p = panel();
    const PanelPicture& picture = p.picture;
    EXPECT_EQ(picture.width(), p.width());
    EXPECT_EQ(picture.height(), p.height());

    // The panel's draw callback drew border(panel, 1, 5, 2, 100, 0): a groove across at y 2.
    for (int x : {5, 60, 104}) EXPECT_EQ(picture.at(x, 2), panelColours::shadow) << x;
    EXPECT_EQ(picture.at(60, 3), panelColours::light);
    EXPECT_EQ(picture.at(4, 2), panelColours::background);
    EXPECT_EQ(picture.at(105, 2), panelColours::background);

    // The area painted its hot rectangle pixel by pixel: (6 dx, 8 dy, 200).
    const PanelRect& area = p.controls[18]->hot;
    // The area's corner pixels show how its colour varies across its rectangle: blue 200
    // throughout, with red and green growing towards the far corner.
    EXPECT_EQ(picture.at(area.x, area.y), (Rgb{0, 0, 200}));
    EXPECT_EQ(picture.at(area.x + 39, area.y + 29), (Rgb{234, 232, 200}));
    std::size_t areaPixels = 0;
    for (const DrawCall& call : host.panels.drawing()) {
        areaPixels += call.kind == DrawCall::pixel && !call.clipped;
    }
    // Every pixel of the 40 by 30 area is counted twice, once for each time the area was painted,
    // and none of them was clipped.
    EXPECT_EQ(areaPixels, 2u * 40 * 30) << "painted at the open and at the draw step";
    const auto outside = std::find_if(host.panels.drawing().begin(), host.panels.drawing().end(),
                                      [](const DrawCall& call) { return call.clipped; });
    ASSERT_NE(outside, host.panels.drawing().end());
    EXPECT_EQ(outside->x, -1) << "only the pixel outside the panel is clipped";
    // The clipped pixel left no mark at the panel's left edge.
    EXPECT_EQ(picture.at(0, 5), panelColours::background);

    // The ghosted slider's label is greyed, the float's above it is not: the letters are blended
    // in by their coverage, so the darkest pixel tells the ink, the ghosted grey at the darkest.
    const auto darkestOfLabel = [&](const PanelControl& c) {
        int darkest = 255;
        for (int y = c.frame.y; y < c.frame.y + c.frame.height; ++y) {
            for (int x = c.frame.x; x < c.hot.x; ++x)
                darkest = std::min<int>(darkest, picture.at(x, y).g);
        }
        return darkest;
    };
    EXPECT_LT(darkestOfLabel(control("Float:")), 64);
    const int ghosted = darkestOfLabel(control("Slider:"));
    // The ghosted label's darkest pixel is no darker than the ghosted text colour, yet clearly
    // darker than the background, so it was drawn and not skipped.
    EXPECT_GE(ghosted, panelColours::ghostedText.g);
    EXPECT_LT(ghosted, panelColours::background.g - 30) << "the greyed label is drawn";

    // The list's callbacks were handed its user data as it was painted.
    const std::vector<int> list = callbacksOf(16);
    EXPECT_NE(std::find(list.begin(), list.end(), -2), list.end());
    EXPECT_NE(std::find(list.begin(), list.end(), -3), list.end());

    const std::string path = temporaryPath("panel.png");
    // The framed picture adds a title strip, which makes the written image 14 pixels taller than
    // the panel.
    writePng(path, picture.framed(p.title));
    const ImageId written = host.images.load(path);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(host.images.find(written)->width, p.width());
    EXPECT_EQ(host.images.find(written)->height, p.height() + 14);
    // The loaded image is released from the host's image store.
    host.images.clear(written);
}

}  // namespace
