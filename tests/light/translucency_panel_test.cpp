// VelaLight_Translucency's panel through the loaded module, over a small scene of lights: the two
// preview settings the module keeps between openings, OK and Cancel on the saved block, the
// preview sphere painted from the live field, ghosting, layout and Help.
#include <array>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/binary_block.h"
#include "tests/host/shader_sample.h"
#include "tests/light/effect_panel_fixture.h"
#include "tests/light/scene_text.h"

namespace {
using ::testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;

constexpr char translucencyTitle[] = "VelaLight Translucency v1.0";
constexpr char translucencyServer[] = "VelaLight_Translucency";

nlohmann::json lamp(const char* name) {
    return {{"type", "light"}, {"name", name}, {"position", {0, 0, 5}}};
}

using Pixel = std::array<int, 3>;

// One paint of the panel, from the drawing log: the pixels by panel position, and the rows the
// divider lines were drawn at.
struct Paint {
    std::map<std::pair<int, int>, Pixel> pixels;
    std::size_t pixelCalls = 0;
    std::vector<int> dividerRows;
};

class TranslucencyPanelTest : public EffectPanelFixture {
protected:
    TranslucencyPanelTest()
        : EffectPanelFixture(shaderHandlerClass, shaderInterfaceClass, translucencyServer, 3,
                             translucencyTitle) {}

    void SetUp() override {
        EffectPanelFixture::SetUp();
        served.emplace(host, sceneText({lamp("Lamp")}));
    }

    // The shader's block; an envelope of one channel when keys are given.
    Bytes block(float translucency, const std::string& comment,
                const std::vector<EnvelopeKey>& keys = {}) {
        BlockWriter out;
        out.comment(comment, 256).word(translucency).word(keys.empty() ? 0 : 1);
        if (!keys.empty()) {
            BinarySaveStream envelope;
            const EnvelopeHandle handle = host.envelopes.create({keys});
            host.envelopes.save(handle, envelope.record());
            host.envelopes.destroy(handle);
            out.append(envelope.bytes());
        }
        return withoutEnvelopeLabels(out.bytes());
    }
    void* instanceWith(const Bytes& bytes) {
        void* translucency = create();
        loadBinary(translucency, bytes);
        EXPECT_EQ(savedBytes(translucency), bytes);
        return translucency;
    }
    Bytes savedBytes(void* instance) { return withoutEnvelopeLabels(savedBinary(instance)); }

    // A step that takes the panel's paint since the step before it into paint.
    PanelStep notePaint(Paint& paint) {
        return PanelStep::calling([&paint](PanelServices& services, PanelId) {
            for (const DrawCall& call : services.drawing()) {
                if (call.kind == DrawCall::pixel) {
                    ++paint.pixelCalls;
                    paint.pixels[{call.x, call.y}] = {call.a, call.b, call.c};
                } else if (call.kind == DrawCall::border) {
                    paint.dividerRows.push_back(call.y);
                }
            }
            services.clearLogs();
        });
    }
    PanelStep forgetDrawing() {
        return PanelStep::calling([](PanelServices& services, PanelId) { services.clearLogs(); });
    }
    // The swatch's centre pixel in a paint of the panel opened last.
    Pixel centreOf(const Paint& paint) {
        const PanelRect& hot = control("Preview:").hot;
        return paint.pixels.at({hot.x + hot.width / 2, hot.y + hot.height / 2});
    }

    std::optional<ServedScene> served;
};

// ---- The preview settings ----------------------------------------------------------------------

TEST_F(TranslucencyPanelTest, ThePreviewSettingsPassFromOneOpeningToTheNextOnlyThroughOk) {
    const Bytes first = block(50, "first");
    const Bytes second = block(20, "second");
    void* one = instanceWith(first);
    void* other = instanceWith(second);
    struct Opening {
        const char* what;
        void* instance;
        std::vector<PanelStep> steps;
        double transparencyShown;
        std::intptr_t checkersShown;
    };
    const Opening openings[] = {
        {"the first since the module loaded",
         one,
         {set("Transparency:", 30), press("Checkers"), PanelStep::ok()},
         0,
         0},
        {"another instance's, changed and cancelled",
         other,
         {set("Transparency:", 70), press("Checkers"), PanelStep::cancel()},
         30,
         1},
        // Back to the state of a freshly loaded module, for the tests after this one.
        {"the one after the cancel",
         other,
         {set("Transparency:", 0), press("Checkers"), PanelStep::ok()},
         30,
         1},
        {"the one after they were set back", one, {PanelStep::cancel()}, 0, 0},
    };
    for (const Opening& o : openings) {
        SCOPED_TRACE(o.what);
        double transparency = -1;
        std::intptr_t checkers = -1;
        std::vector<PanelStep> steps = {PanelStep::calling([&](PanelServices&, PanelId) {
            transparency = control("Transparency:").floating;
            checkers = control("Checkers").integer;
        })};
        steps.insert(steps.end(), o.steps.begin(), o.steps.end());
        EXPECT_EQ(openPanel(o.instance, steps), activateOK);
        EXPECT_EQ(transparency, o.transparencyShown);
        EXPECT_EQ(checkers, o.checkersShown);
    }
    // Never saved with an instance.
    EXPECT_EQ(savedBytes(one), first);
    EXPECT_EQ(savedBytes(other), second);
    destroy(one);
    destroy(other);
}

// ---- OK and Cancel -----------------------------------------------------------------------------

TEST_F(TranslucencyPanelTest, OkReadsBackInCreationOrderAndCancelLeavesTheBlockAsItWas) {
    const Bytes before = block(50, "a leaf", {{0, 40}});
    const std::vector<PanelStep> changeEverything = {
        set("Translucency:", 75),
        set("User comment:", "paper"),
        editorAnswers(1, {{0, 10}, {5, 90}}),
        press("E"),
    };
    struct Case {
        const char* what;
        std::vector<PanelStep> steps;
        Bytes after;
        std::size_t envelopesAfter;
    };
    const Case cases[] = {
        {"everything changed, then Cancel", thenClosing(changeEverything, PanelStep::cancel()),
         before, 1},
        {"everything changed, then OK", thenClosing(changeEverything, PanelStep::ok()),
         block(75, "paper", {{0, 10}, {5, 90}}), 1},
        {"the envelope removed",
         {editorAnswers(-1), press("E"), PanelStep::ok()},
         block(50, "a leaf"),
         0},
        {"a comment past 255 characters",
         {set("User comment:", std::string(300, 'c')), PanelStep::ok()},
         block(50, std::string(255, 'c'), {{0, 40}}),
         1},
        // The host's percent field holds what is typed to its range; the module adds no check.
        {"a translucency beyond 100",
         {set("Translucency:", 140), PanelStep::ok()},
         block(100, "a leaf", {{0, 40}}),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* translucency = instanceWith(before);
        EXPECT_EQ(openPanel(translucency, c.steps), activateOK);
        EXPECT_EQ(savedBytes(translucency), c.after);
        // The working copy and the preview instance went with the panel.
        EXPECT_EQ(host.envelopes.alive().size(), c.envelopesAfter);
        destroy(translucency);
    }
    // The editor saw the envelope's own description.
    ASSERT_FALSE(host.envelopes.edits().empty());
    const auto& edit = host.envelopes.edits().front();
    EXPECT_EQ(edit.title, "Translucency envelope");
    ASSERT_EQ(edit.channels.size(), 1u);
    EXPECT_EQ(edit.channels[0].name, "Translucency");
    EXPECT_EQ(edit.channels[0].minimum, 0.0f);
    EXPECT_EQ(edit.channels[0].maximum, 100.0f);
}

TEST_F(TranslucencyPanelTest, AHostWithoutAPieceShowsNoPanelAndLeavesTheInstanceAlone) {
    struct Case {
        const char* what;
        const char* absent;
        bool noPanel;
        int answer;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"no Info Messages", infoMessagesGlobal, false, activateMissingGlobal, {}},
        {"no panel services",
         panelServicesGlobal,
         false,
         activateMissingGlobal,
         {"Unable to activate global LWPanelServices", "     please add plugin lwpanels.p"}},
        {"no panel from create", nullptr, true, activateOK, {}},
    };
    const Bytes before = block(30, "kept", {{0, 40}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* translucency = instanceWith(before);
        if (c.absent != nullptr) host.globals.setAbsent(c.absent);
        host.panels.createAnswersNone = c.noPanel;
        host.messages.clear();
        EXPECT_EQ(module.activate(shaderInterfaceClass, server, 2, StandInHost::globalFunc(),
                                  translucency),
                  c.answer);
        std::vector<std::string> errors;
        for (const auto& message : host.messages.messages()) {
            errors.push_back(message.text);
            errors.push_back(message.second);
        }
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(host.panels.titled(translucencyTitle), nullptr);
        EXPECT_EQ(savedBytes(translucency), before);
        EXPECT_EQ(host.envelopes.alive().size(), 1u);
        if (c.absent != nullptr) host.globals.setAbsent(c.absent, false);
        host.panels.createAnswersNone = false;
        destroy(translucency);
    }
}

// ---- The preview -------------------------------------------------------------------------------

// At the centre the sphere faces the viewer and the swatch's light: the shader, when it lights at
// all, adds 0.78431 x 0.57735 from the front and leaves luminosity 1 and diffuse 0, so the default
// shading keeps that and its highlight of 0.0005 (115.6, painted 115), where the default shading
// alone makes 165.
TEST_F(TranslucencyPanelTest, TheSwatchPaintsTheFieldAsItStandsBeforeAnyOk) {
    // A second lamp, which the preview leaves out and an evaluate outside a paint does not.
    served.emplace(host, sceneText({lamp("Lamp"), lamp("Second lamp")}));
    const Bytes before = block(50, "");
    void* translucency = instanceWith(before);
    LoadedShader outside(module, server, 3);
    outside.load(block(50, ""));
    outside.newTime(0, 0.0);
    std::vector<std::size_t> lampsLitOutside;
    const PanelStep evaluateOutside = PanelStep::calling([&](PanelServices&, PanelId) {
        RayStubs rays;
        rays.script = {.lit = 1, .lightDirection = {0, 0, 1}, .lightColour = {1, 1, 1}};
        ShadingSample sample = makeSample({.worldNormal = {0, 0, -1}});
        outside.evaluate(sample);
        lampsLitOutside.push_back(rays.calls.size() / 2);
    });

    Paint none, full, checkers;
    EXPECT_EQ(openPanel(translucency,
                        {forgetDrawing(), set("Translucency:", 0), PanelStep::drawPanel(),
                         notePaint(none), evaluateOutside, set("Translucency:", 100),
                         PanelStep::drawPanel(), notePaint(full), evaluateOutside,
                         press("Checkers"), set("Transparency:", 100), PanelStep::drawPanel(),
                         notePaint(checkers), evaluateOutside, PanelStep::cancel()}),
              activateOK);

    const PanelRect hot = control("Preview:").hot;
    const int dividerRow = control("Preview:").frame.y - 1;
    for (const Paint* paint : {&none, &full, &checkers}) {
        EXPECT_EQ(paint->pixelCalls, 75u * 75u);
        EXPECT_EQ(paint->pixels.size(), 75u * 75u);
        for (const auto& [at, pixel] : paint->pixels) {
            EXPECT_TRUE(at.first >= hot.x && at.first < hot.x + hot.width && at.second >= hot.y &&
                        at.second < hot.y + hot.height)
                << at.first << ", " << at.second;
        }
        EXPECT_THAT(paint->dividerRows, ElementsAre(dividerRow));
    }
    EXPECT_EQ(centreOf(none), (Pixel{165, 165, 165}));
    EXPECT_EQ(centreOf(full), (Pixel{115, 115, 115}));
    EXPECT_NE(none.pixels, full.pixels);
    // The sphere gone: the checkerboard of 5-pixel squares in greys 100 and 200.
    for (const auto& [at, pixel] : checkers.pixels) {
        const int grey = (at.first / 5 + at.second / 5) % 2 != 0 ? 100 : 200;
        ASSERT_EQ(pixel, (Pixel{grey, grey, grey})) << at.first << ", " << at.second;
    }
    // The preview flag came down after every paint.
    EXPECT_THAT(lampsLitOutside, ElementsAre(2u, 2u, 2u));
    EXPECT_EQ(savedBytes(translucency), before);
    destroy(translucency);
}

TEST_F(TranslucencyPanelTest, UnderAnEnvelopeTheFieldIsGhostedAndThePreviewStillFollowsIt) {
    // The envelope holds 0, which would leave the default shading alone; the field holds 100.
    const Bytes before = block(100, "", {{0, 0}});
    void* translucency = instanceWith(before);
    Paint paint;
    EXPECT_EQ(openPanel(translucency, {forgetDrawing(), PanelStep::drawPanel(), notePaint(paint),
                                       PanelStep::cancel()}),
              activateOK);
    EXPECT_THAT(control("Translucency:").draws, ElementsAre(drawGhosted));
    EXPECT_EQ(control("E").integer, 1);
    EXPECT_EQ(centreOf(paint), (Pixel{115, 115, 115}));
    EXPECT_EQ(savedBytes(translucency), before);
    destroy(translucency);
}

// ---- Layout, Help ------------------------------------------------------------------------------

TEST_F(TranslucencyPanelTest, TheSwatchSitsUnderTheFieldsWithItsTwoControlsBesideIt) {
    void* translucency = create();
    EXPECT_EQ(aboutShownWhile(translucency, {press("Help"), PanelStep::cancel()}), "VelaLight");
    EXPECT_EQ(panel().title, translucencyTitle);
    const PanelControl& field = control("Translucency:");
    EXPECT_EQ(fieldX("Translucency:"), 100);
    EXPECT_EQ(fieldX("User comment:"), 100);
    EXPECT_EQ(control("E").frame.x, 200);
    EXPECT_EQ(control("E").frame.y, field.frame.y);
    const PanelControl& area = control("Preview:");
    EXPECT_EQ(area.kindName, areaControlKind);
    EXPECT_EQ(area.hot.width, 75);
    EXPECT_EQ(area.hot.height, 75);
    EXPECT_GT(area.frame.y, control("User comment:").frame.y);
    EXPECT_EQ(control("Transparency:").frame.x, 225);
    EXPECT_EQ(control("Transparency:").frame.y, area.frame.y);
    EXPECT_EQ(control("Checkers").frame.x, 225);
    for (const char* label : {"Translucency:", "Transparency:"}) {
        const ControlDesc& desc = control(label).desc;
        EXPECT_EQ(desc.range.type, descRange) << label;
        EXPECT_EQ(desc.range.width, 10) << label;
        EXPECT_EQ(desc.range.minimum, 0) << label;
        EXPECT_EQ(desc.range.maximum, 100) << label;
    }

    // H is the height the panel had with "Checkers" its last control: the swatch reaches lowest.
    const int h = area.frame.y + area.frame.height + 40;
    expectHelpAndAboutRow(h);
    EXPECT_TRUE(helpAskedFor("ref_trans.html"));
    destroy(translucency);
}

}  // namespace
