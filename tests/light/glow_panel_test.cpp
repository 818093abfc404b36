// VelaLight_Glow's panel through the loaded module: OK and Cancel on the saved block, the texture
// edited through its own nested panel, the envelopes' ghosting, the preview sphere painted from
// the live fields, the preview's own controls, and the layout.
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/host/shader_sample.h"
#include "tests/image_files.h"
#include "tests/light/effect_panel_fixture.h"
#include "tests/light/glow_block.h"

namespace {
using Bytes = std::vector<std::uint8_t>;
using Channels = std::vector<EnvelopeChannel>;

constexpr char glowTitle[] = "VelaLight Glow v1.0";
// Server name handed to activate for both the handler and the interface class, always at version
// 2.
constexpr char glowServer[] = "VelaLight_Glow";

// Three one-key channels at time 0 holding 255, 128 and 0, a constant colour; envelopeBlock saves
// them, and the panel tests also give them to the editor as its answer.
const Channels colourKeys{{{0, 255}}, {{0, 128}}, {{0, 0}}};
// A single channel rising from 0.25 at time 0 to 0.75 at time 1; the panel tests pass its only
// channel to the editor for the brightness E button.
const Channels brightnessKeys{{{0, 0.25}, {1, 0.75}}};

// The swatch's pixels as one paint left them in the drawing log, by their offset from its centre.
struct SwatchPaint {
    // Keyed by absolute drawing coordinates, not by offset; at() does the translation.
    std::map<std::pair<int, int>, std::array<int, 3>> pixels;
    // Every pixel call counts, repeats included, so 75 * 75 shows the swatch issued exactly that
    // many pixel calls, not merely that it covered the square.
    int calls = 0;
    // Smallest x and y seen among pixel calls; readPaint starts both at 1 << 30 so the first pixel
    // always lowers them.
    int left = 0, top = 0;
    // A 75-pixel square spans offsets 0 to 74 with its centre at 37, so for a swatch whose
    // top-left pixel is (100, 50), at(0, 0) reads (137, 87); map::at throws when the offset falls
    // outside what was painted.
    std::array<int, 3> at(int dx, int dy) const {
        return pixels.at({left + 37 + dx, top + 37 + dy});
    }
};

class GlowPanelTest : public EffectPanelFixture {
protected:
    // The fixture gets both module classes, the server, version 2 and the title to script and find
    // the panel by.
    GlowPanelTest()
        : EffectPanelFixture(shaderHandlerClass, shaderInterfaceClass, glowServer, 2, glowTitle) {}

    // The envelope lives only long enough to be saved, so no handle stays alive in the host;
    // labels are stripped just as savedBytes strips them, so the two sides compare byte for byte.
    Bytes envelopeBlock(const Channels& channels) {
        BinarySaveStream out;
        const EnvelopeHandle envelope = host.envelopes.create(channels);
        host.envelopes.save(envelope, out.record());
        host.envelopes.destroy(envelope);
        return withoutEnvelopeLabels(out.bytes());
    }
    // The round-trip check makes sure any later difference in the saved block comes from the
    // panel, not from loading.
    void* instanceWith(const GlowSettings& s) {
        void* glow = create();
        const Bytes bytes = glowBlock(s);
        loadBinary(glow, bytes);
        EXPECT_EQ(savedBytes(glow), bytes);
        return glow;
    }
    // Same stripping as envelopeBlock, so an expected glowBlock built with envelopeBlock matches
    // what the shader writes.
    Bytes savedBytes(void* instance) { return withoutEnvelopeLabels(savedBinary(instance)); }

    // A step that reads the paint a draw step before it left, then clears the log for the next.
    PanelStep readPaint(SwatchPaint& paint) {
        // The lambda keeps a reference to paint, so the SwatchPaint must outlive the openPanel
        // call that runs this step.
        return PanelStep::calling([this, &paint](PanelServices& services, PanelId) {
            paint = {};
            paint.left = paint.top = 1 << 30;
            for (const DrawCall& call : services.drawing()) {
                // Only pixel calls belong to the swatch; borders such as the divider above the
                // preview are skipped.
                if (call.kind != DrawCall::pixel) continue;
                ++paint.calls;
                // A pixel drawn twice keeps its last colour, while calls still counts both.
                paint.pixels[{call.x, call.y}] = {call.a, call.b, call.c};
                paint.left = std::min(paint.left, call.x);
                paint.top = std::min(paint.top, call.y);
            }
            // Without this the next readPaint would also see this draw's calls and add them to its
            // count.
            services.clearLogs();
        });
    }
};

// ---- OK and Cancel -----------------------------------------------------------------------------

TEST_F(GlowPanelTest, OkStoresTheFieldsAndEnvelopesAndCancelLeavesTheBlockAsItWas) {
    // No envelopes here; the texture names an image file that is never loaded, so the panel only
    // carries its block through.
    const GlowSettings before{.brightness = 0.75f,
                              .red = 10,
                              .green = 20,
                              .blue = 30,
                              .mix = 0,
                              .comment = "warm",
                              .texture = textureBlock("glow.png")};
    GlowSettings withEnvelopes = before;
    withEnvelopes.colourEnvelope = envelopeBlock(colourKeys);
    withEnvelopes.brightnessEnvelope = envelopeBlock(brightnessKeys);
    // What everyField must leave under OK: every field typed, and both envelopes from the editor's
    // answers.
    GlowSettings changed = before;
    changed.brightness = 0.3f;
    changed.red = 255;
    changed.green = 128;
    changed.blue = 1;
    changed.mix = 1;
    changed.comment = "cold";
    changed.colourEnvelope = envelopeBlock(colourKeys);
    changed.brightnessEnvelope = envelopeBlock(brightnessKeys);
    // E 1 belongs to brightness and E 2 to colour, so each press is preceded by the editor answer
    // for that envelope: one channel for brightness, three for colour.
    const std::vector<PanelStep> everyField = {
        set("Brightness:", 0.3),
        set("Glow color:", StepValue::of(255, 128, 1)),
        set("Mix:", "Paint over"),
        set("User comment:", "cold"),
        editorAnswers(1, brightnessKeys[0]),
        press("E", 1),
        PanelStep::editorAnswers(1, colourKeys),
        press("E", 2),
    };
    // Turning off the colour's E under OK drops only the colour envelope; the brightness one
    // stays.
    GlowSettings withoutColourEnvelope = withEnvelopes;
    withoutColourEnvelope.colourEnvelope.clear();
    GlowSettings longComment = before;
    // 300 characters are typed below, and the stored comment comes back cut to 255.
    longComment.comment = std::string(255, 'c');

    struct Case {
        const char* what;
        GlowSettings start;
        std::vector<PanelStep> steps;
        bool ok;
        GlowSettings expected;
    };
    // Each case starts from a freshly loaded block, runs its steps, closes with OK or Cancel, and
    // compares the whole saved block.
    const Case cases[] = {
        {"OK without changes", withEnvelopes, {}, true, withEnvelopes},
        {"every field and both envelopes, then Cancel", before, everyField, false, before},
        {"every field and both envelopes, then OK", before, everyField, true, changed},
        {"the colour's E off, then Cancel",
         withEnvelopes,
         {editorAnswers(-1), press("E", 2)},
         false,
         withEnvelopes},
        {"the colour's E off, then OK",
         withEnvelopes,
         {editorAnswers(-1), press("E", 2)},
         true,
         withoutColourEnvelope},
        {"a comment of 300 characters",
         before,
         {set("User comment:", std::string(300, 'c'))},
         true,
         longComment},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* glow = instanceWith(c.start);
        std::vector<PanelStep> steps = c.steps;
        // Every script ends by closing the panel, so the OK-or-Cancel choice is added here instead
        // of in each case's steps.
        steps.push_back(c.ok ? PanelStep::ok() : PanelStep::cancel());
        // Activation answers activateOK under Cancel as well; only the saved block tells the two
        // closings apart.
        EXPECT_EQ(openPanel(glow, steps), activateOK);
        EXPECT_EQ(savedBytes(glow), glowBlock(c.expected));
        destroy(glow);
        // Checked after each case, so an envelope or image kept by one case cannot hide behind the
        // next.
        expectNothingLeft(host);
    }
}

// The "Image Map" panel edits the instance's own texture: what it confirms stays, whatever the
// Glow panel answers, and its opening gives the texture's images back.
TEST_F(GlowPanelTest, TheTexturesOwnPanelChangesItsNameEvenUnderACancel) {
    // A 2 by 2 image with three bytes per pixel, hence 12 bytes.
    const ImageFile image("glow.png", 2, 2, std::vector<unsigned char>(12, 200));
    GlowSettings s{.brightness = 0.8f, .red = 40, .comment = "kept"};
    s.texture = textureBlock(image.path);
    void* glow = instanceWith(s);
    // init loads the texture's image, which the count of 1 confirms before the panel opens.
    EXPECT_EQ(table.shader.init(glow), 0);
    EXPECT_EQ(host.images.count(), 1u);

    // The Glow panel's script cancels after opening the texture's panel; the Image Map script
    // below, matched by its own title, answers that nested panel with a new image and OK.
    host.panels.script.add(
        {glowTitle, {set("Brightness:", 0.1), press("Glow texture..."), PanelStep::cancel()}});
    host.panels.script.add({"Image Map", {set("Image:", "other.png"), PanelStep::ok()}});
    EXPECT_EQ(module.activate(shaderInterfaceClass, glowServer, 2, StandInHost::globalFunc(), glow),
              activateOK);
    // The nested panel opened exactly once, and blocking.
    EXPECT_EQ(host.panels.titled("Image Map")->openFlags, std::vector<int>{panelOpenBlocking});

    // The expected block keeps brightness 0.8, since the Glow panel was cancelled, but takes the
    // new image name.
    s.texture = textureBlock("other.png");
    EXPECT_EQ(savedBytes(glow), glowBlock(s));
    // Opening the nested panel released the texture's loaded image, leaving none loaded after
    // activation.
    EXPECT_EQ(host.images.count(), 0u);
    EXPECT_TRUE(host.images.leftLoaded().empty());
    // cleanup balances the init above before the instance is destroyed.
    table.shader.cleanup(glow);
    destroy(glow);
}

// ---- Ghosting, and the preview's own controls
// ----------------------------------------------------

TEST_F(GlowPanelTest, AnEnvelopeGhostsItsFieldAtOpening) {
    struct Case {
        const char* what;
        bool colour, brightness;
        int colourMode, brightnessMode;
    };
    const Case cases[] = {
        {"no envelope", false, false, drawNormal, drawNormal},
        {"a colour envelope", true, false, drawGhosted, drawNormal},
        {"a brightness envelope", false, true, drawNormal, drawGhosted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlowSettings s;
        if (c.colour) s.colourEnvelope = envelopeBlock(colourKeys);
        if (c.brightness) s.brightnessEnvelope = envelopeBlock(brightnessKeys);
        void* glow = instanceWith(s);
        EXPECT_EQ(openPanel(glow, {PanelStep::cancel()}), activateOK);
        EXPECT_EQ(control("Glow color:").state, c.colourMode);
        EXPECT_EQ(control("Brightness:").state, c.brightnessMode);
        // E 1 follows the brightness envelope and E 2 the colour envelope, each 1 only when its
        // block was present.
        EXPECT_EQ(control("E", 1).integer, c.brightness ? 1 : 0);
        EXPECT_EQ(control("E", 2).integer, c.colour ? 1 : 0);
        destroy(glow);
    }
}

TEST_F(GlowPanelTest, EveryOpeningShowsSampleSizeOneAndNeverSetsCheckers) {
    void* glow = create();
    // Saved before any opening, so the comparison below can show the preview's controls leave the
    // block alone.
    const Bytes before = savedBytes(glow);
    EXPECT_EQ(openPanel(glow, {set("Sample size:", 3.0), press("Checkers"), PanelStep::ok()}),
              activateOK);
    EXPECT_EQ(savedBytes(glow), before) << "the preview's controls are not saved";
    // Clears the first opening's calls, so the loop below inspects only the second opening.
    host.panels.clearLogs();
    EXPECT_EQ(openPanel(glow, {PanelStep::cancel()}), activateOK);
    // Sample size is back at 1 though 3 was typed during the first opening.
    EXPECT_EQ(control("Sample size:").floating, 1.0);
    const int checkers = control("Checkers").index;
    for (const PanelCall& call : host.panels.calls()) {
        // During the second opening no "control set" call with tag 4 reaches the Checkers control.
        EXPECT_FALSE(call.call == "control set" && call.control == checkers && call.tag == 4)
            << call.describe();
    }
    destroy(glow);
}

// ---- The preview
// ---------------------------------------------------------------------------------

// Brightness 1, white and "Paint over" typed before a draw lift every sphere pixel to white, the
// outermost ring half over the black background. The instance's black texture, loaded, would take
// the glow away in a render, and does once the panel has closed.
TEST_F(GlowPanelTest, ThePreviewPaintsTheLiveFieldsWithoutTheTexture) {
    // An all-zero 2 by 2 texture; once loaded it takes the glow away in a render.
    const ImageFile black("black.png", 2, 2, std::vector<unsigned char>(12, 0));
    GlowSettings s;
    s.texture = textureBlock(black.path);
    void* glow = instanceWith(s);
    EXPECT_EQ(table.shader.init(glow), 0);

    SwatchPaint dark, white;
    std::vector<int> dividers;
    // Counts horizontal borders, those of height 0, drawn one pixel above the Preview control's
    // frame, once per draw.
    const auto countDividers = PanelStep::calling([&](PanelServices& services, PanelId) {
        const int above = control("Preview:").frame.y - 1;
        int found = 0;
        for (const DrawCall& call : services.drawing()) {
            found += call.kind == DrawCall::border && call.height == 0 && call.y == above;
        }
        dividers.push_back(found);
    });
    // The log is cleared first so the dark read sees only the first draw; the three fields are
    // then typed, without OK, before the second draw and read.
    EXPECT_EQ(
        openPanel(
            glow,
            {PanelStep::calling([](PanelServices& services, PanelId) { services.clearLogs(); }),
             PanelStep::drawPanel(), countDividers, readPaint(dark), set("Brightness:", 1.0),
             set("Glow color:", StepValue::of(255, 255, 255)), set("Mix:", "Paint over"),
             PanelStep::drawPanel(), countDividers, readPaint(white), PanelStep::cancel()}),
        activateOK);
    // Each draw issues one pixel call per swatch pixel, 5625 in all.
    EXPECT_EQ(dark.calls, 75 * 75);
    EXPECT_EQ(white.calls, 75 * 75);
    // Each of the two draws drew exactly one divider above the preview.
    EXPECT_THAT(dividers, ::testing::ElementsAre(1, 1));
    EXPECT_EQ(dark.at(30, -15), (std::array<int, 3>{149, 149, 149})) << "the defaults' glow";
    for (auto [dx, dy] : {std::pair{0, 0}, std::pair{-20, 10}, std::pair{30, -15}}) {
        EXPECT_EQ(white.at(dx, dy), (std::array<int, 3>{255, 255, 255})) << dx << ", " << dy;
    }
    // At offset 36 the rim pixel is 127, half of 255 over the black background; at 37 it lies
    // outside the sphere and stays black.
    EXPECT_EQ(white.at(36, 0), (std::array<int, 3>{127, 127, 127}));
    EXPECT_EQ(white.at(37, 0), (std::array<int, 3>{0, 0, 0}));

    // The swatch no longer paints: the texture is sampled again.
    EXPECT_EQ(table.shader.newTime(glow, 1, 0.0), 0);
    RayStubs rays;
    ShadingSample sample = makeSample({.colour = {0.5, 0.5, 0.5}});
    table.shader.evaluate(glow, &sample);
    EXPECT_EQ(sample.luminosity, 0.0);
    table.shader.cleanup(glow);
    destroy(glow);
}

// ---- Layout and the module's lookup
// ----------------------------------------------------------------

TEST_F(GlowPanelTest, TheButtonsAndThePreviewsControlsSitWhereTheyBelong) {
    void* glow = create();
    // The script presses Help and then cancels; the text the helper reports is compared with the
    // module's name.
    EXPECT_EQ(aboutShownWhile(glow, {press("Help"), PanelStep::cancel()}), "VelaLight");
    EXPECT_EQ(panel().title, glowTitle);
    const PanelControl& brightness = control("Brightness:");
    // The brightness E button sits at x 140, on the brightness field's row.
    EXPECT_EQ(control("E", 1).frame.x, 140);
    EXPECT_EQ(control("E", 1).frame.y, brightness.frame.y);
    const PanelControl& colour = control("Glow color:");
    // The colour E button lines up 30 in from the colour control's right edge, on the same row.
    EXPECT_EQ(control("E", 2).frame.x, colour.frame.x + colour.frame.width - 30);
    EXPECT_EQ(control("E", 2).frame.y, colour.frame.y);
    EXPECT_THAT(control("Mix:").items, ::testing::ElementsAre("Mix with underlying", "Paint over"));
    EXPECT_EQ(control("Mix:").desc.choice.vertical, 1);
    EXPECT_EQ(control("User comment:").desc.text.width, 45);

    const PanelControl& preview = control("Preview:");
    EXPECT_EQ(preview.hot.width, 75);
    EXPECT_EQ(preview.hot.height, 75);
    const PanelControl& sampleSize = control("Sample size:");
    // The preview's controls form a column at x 225, beginning level with the preview itself.
    EXPECT_EQ(fieldX("Sample size:"), 225);
    EXPECT_EQ(sampleSize.frame.y, preview.frame.y);
    const PanelControl& checkers = control("Checkers");
    EXPECT_EQ(checkers.frame.x, 225);
    // The host stacks a control 4 below the one before it.
    EXPECT_EQ(checkers.frame.y, sampleSize.frame.y + sampleSize.frame.height + 4 - 8);

    const PanelControl& help = control("Help");
    const PanelControl& about = control("About");
    EXPECT_EQ(help.frame.x, 100);
    // Help sits 11 above the panel's bottom edge, measured from the bottom of its hot area.
    EXPECT_EQ(help.frame.y, panel().height() - help.hot.height - 11);
    // About sits 115 to the right of Help's hot width, on Help's row.
    EXPECT_EQ(about.frame.x, help.hot.width + 115);
    EXPECT_EQ(about.frame.y, help.frame.y);
    EXPECT_TRUE(helpAskedFor("ref_glow.html"));
    destroy(glow);
}

// The stand-in's globals, each lookup counted.
int lookups = 0;
void* countedLookup(const char* name, int use) {
    // Every name asked for counts, so lookups shows whether anything still reaches the host
    // through this function.
    ++lookups;
    return StandInHost::globalFunc()(name, use);
}

TEST_F(GlowPanelTest, ThePanelKeepsItsGlobalFuncForTheModule) {
    void* glow = create();
    host.panels.script.add({glowTitle, {PanelStep::cancel()}});
    EXPECT_EQ(module.activate(shaderInterfaceClass, glowServer, 2, countedLookup, glow),
              activateOK);
    // Reset after activation, so only lookups made while the next instance is created count.
    lookups = 0;
    void* next = create();  // its envelopes and texture reach the host through the module's
    EXPECT_GT(lookups, 0);
    destroy(next);
    destroy(glow);
}

// The stand-in's globals without "EnvelopeHandler": the preview instance cannot be built.
void* withoutEnvelopes(const char* name, int use) {
    if (std::strcmp(name, envelopeHandlerGlobal) == 0) return nullptr;
    return StandInHost::globalFunc()(name, use);
}

TEST_F(GlowPanelTest, APreviewThatCannotBeBuiltEndsTheActivationWithNoPanelLeft) {
    void* glow = instanceWith({.brightness = 0.2f, .red = 9, .comment = "as it was"});
    const Bytes before = savedBytes(glow);
    // The missing envelope handler makes the activation answer activateMissingGlobal instead of
    // activateOK.
    EXPECT_EQ(module.activate(shaderInterfaceClass, glowServer, 2, withoutEnvelopes, glow),
              activateMissingGlobal);
    // Exactly one panel was made; it is destroyed and was never opened.
    ASSERT_EQ(host.panels.panels().size(), 1u);
    EXPECT_TRUE(host.panels.panels().front()->destroyed);
    EXPECT_EQ(host.panels.panels().front()->opens, 0);
    // The failed activation leaves the saved block as it was loaded.
    EXPECT_EQ(savedBytes(glow), before);
    destroy(glow);
}

}  // namespace
