// VelaLight_Translucency through the loaded module: light from in front and from behind on the
// sample fixture, worked by hand; the busy flag against a nested evaluate; its activation at
// versions 3 and above; its binary block; and the demo.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/loader.h"
#include "host/scene.h"
#include "host/scene_services.h"
#include "host/stand_in_host.h"
#include "tests/binary_block.h"
#include "tests/host/shader_sample.h"
#include "tests/light/scene_text.h"
#include "tests/light/swatch_paint.h"
#include "tests/render_example.h"

namespace {
using nlohmann::json;
using Bytes = std::vector<unsigned char>;

// The server name that every LoadedShader here and the activation test ask the module for.
constexpr char server[] = "VelaLight_Translucency";

// The block is the comment in a 256-byte field, then the translucency as a float word, then a word
// that, when set, makes the load read an envelope for it. For example, block(50) is the empty
// comment, 50 and a clear flag.
Bytes block(float translucency, const std::string& comment = "", int present = 0) {
    return BlockWriter().comment(comment, 256).word(translucency).word(present).bytes();
}

// Every light sits at (0, 0, 5); its flags are how a test marks it as one that diffuse effects
// skip.
json light(const std::string& name, int flags = 0) {
    return {{"type", "light"}, {"name", name}, {"position", {0, 0, 5}}, {"flags", flags}};
}

// The sample the tests light: white, facing the camera along -z with a normal of length 2.
ShadingSample cardSample(double diffuse = 0.8, double luminosity = 0) {
    // The normal is left at length 2 so the 0.003 offsets come out at 0.006, which shows the
    // shader offsets along the normal as given rather than a unit normal.
    return makeSample({.worldPosition = {0, 0, 0},
                       .worldNormal = {0, 0, -2},
                       .colour = {1, 1, 1},
                       .luminosity = luminosity,
                       .diffuse = diffuse});
}

// Light arriving from behind the card travels along -z; from in front, along +z.
const Vector fromBehind{0, 0, -1};
const Vector fromFront{0, 0, 1};

// Each test starts with one served lamp. Shaders are locals of the test body, so they are gone
// before TearDown checks that no envelope, global or error is left. served is declared last, so it
// is destroyed before the host it was built on.
struct TranslucencyTest : ::testing::Test {
    void SetUp() override { serve({light("Lamp")}); }
    void TearDown() override {
        EXPECT_TRUE(host.envelopes.alive().empty());
        EXPECT_TRUE(host.globals.unreleased().empty());
        EXPECT_TRUE(host.globals.errors().empty());
    }

    // A shader at the translucency, timed for frame 1.
    std::unique_ptr<LoadedShader> shader(float translucency = 50) {
        // Version 3 is the lowest the server accepts.
        auto loaded = std::make_unique<LoadedShader>(module, server, 3);
        loaded->load(block(translucency));
        // The fraction evaluate uses is taken here, so newTime comes after load and before any
        // evaluate.
        loaded->newTime(1, 0.0);
        return loaded;
    }

    void serve(const std::vector<json>& items, const std::vector<double>& ambient = {0, 0, 0}) {
        // The old scene is torn down before the new one is served to the same host.
        served.reset();
        served.emplace(host, sceneText(items, ambient));
    }

    StandInHost host;
    Module module{"VelaLight"};
    std::optional<ServedScene> served;
};

// ---- The light ----------------------------------------------------------------------------------

TEST_F(TranslucencyTest, LightFromInFrontIsDiffuseAndFromBehindScaledByTheTranslucency) {
    const auto translucency = shader(50);
    struct Case {
        const char* what;
        Vector direction;
        double colour;
    };
    // With diffuse 0.8 and white light, the light from in front gives 0.8. The light from behind
    // gives 0.8 × 50% = 0.4.
    for (const Case& c : {Case{"in front", fromFront, 0.8}, Case{"behind", fromBehind, 0.4}}) {
        SCOPED_TRACE(c.what);
        RayStubs rays;
        rays.script = {.lit = 1, .lightDirection = c.direction, .lightColour = {1, 1, 1}};
        ShadingSample s = cardSample();
        const SampleRun run = translucency->evaluate(s);
        EXPECT_TRUE(run.unannounced.empty());
        for (double channel : s.color) EXPECT_DOUBLE_EQ(channel, c.colour);
        // The result is handed back as luminous colour, with diffuse 0 and luminosity 1, so the
        // host adds no lighting of its own.
        EXPECT_EQ(s.diffuse, 0.0);
        EXPECT_EQ(s.luminosity, 1.0);
        // Front point, then back point, 0.003 of the normal as given to either side.
        ASSERT_EQ(rays.calls.size(), 2u);
        // The front point is 0.003 × (-2) = -0.006 along z, and the back point is the opposite,
        // +0.006.
        EXPECT_DOUBLE_EQ(rays.calls[0].position.z, -0.006);
        EXPECT_DOUBLE_EQ(rays.calls[1].position.z, 0.006);
    }
}

TEST_F(TranslucencyTest, NewTimeTakesThePercentageAsAFloatFraction) {
    struct Case {
        float percent;
        double fraction;
    };
    // With diffuse 1 and white back light the colour equals the fraction. 33% is worked in float,
    // so it is 0.32999998331069946 as a double, and it is compared exactly.
    for (const Case& c : {Case{50, 0.5}, Case{100, 1.0}, Case{33, 0.32999998331069946}}) {
        SCOPED_TRACE(c.percent);
        const auto translucency = shader(c.percent);
        RayStubs rays;
        rays.script = {.lit = 1, .lightDirection = fromBehind, .lightColour = {1, 1, 1}};
        ShadingSample s = cardSample(1);
        translucency->evaluate(s);
        EXPECT_EQ(s.color[0], c.fraction);
    }
    // At 0, or with an envelope at 0, the host's own lighting stays.
    for (bool byEnvelope : {false, true}) {
        SCOPED_TRACE(byEnvelope);
        LoadedShader translucency(module, server, 3);
        // With the envelope flag set, load creates an envelope whose key is 0, so at frame 1 the
        // translucency is 0 whatever the stored 50.
        if (byEnvelope) host.envelopes.supplyOnLoad({{{{0, 0}}}});
        translucency.load(block(byEnvelope ? 50 : 0, "", byEnvelope ? 1 : 0));
        translucency.newTime(1, 0.0);
        RayStubs rays;
        ShadingSample s = cardSample();
        EXPECT_TRUE(translucency.evaluate(s).changed.empty());
        // Nothing is traced at all: zero translucency ends evaluate before any illumination call.
        EXPECT_TRUE(rays.calls.empty());
    }
}

TEST_F(TranslucencyTest, ShadowsSkippedLightsAndDirectionsWithoutLengthAddNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        int flags;
        Vector direction;
        bool backLit;
    };
    // In each case the back point adds nothing: it is shadowed, its light is skipped, or the
    // direction has no usable length. Both points are still traced each time.
    const Case cases[] = {
        {"the back point in shadow", 0, fromBehind, false},
        {"a light diffuse effects skip", lightSkippedByDiffuse, fromBehind, true},
        {"a light at the point", 0, {0, 0, 0}, true},
        {"a direction that is no number", 0, {nan, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serve({light("Lamp", c.flags)});
        const auto translucency = shader(100);
        RayStubs rays;
        rays.script.illumination = [&](ItemId, const Vector& at, Vector& direction,
                                       Vector& colour) {
            direction = c.direction;
            // The front point is the one at z = -0.006.
            const bool lit = at.z < 0 || c.backLit;  // the front point always sees the light
            colour = lit ? Vector(1, 1, 1) : Vector();
            return lit ? 1 : 0;
        };
        ShadingSample s = cardSample();
        translucency->evaluate(s);
        EXPECT_EQ(rays.calls.size(), 2u);
        // The light travels from behind, so the lit front point adds nothing either, and every
        // channel is exactly 0.
        for (double channel : s.color) EXPECT_EQ(channel, 0.0);
    }
}

TEST_F(TranslucencyTest, WithoutLightsTheAmbientAndLuminosityRemainAndWithoutTablesNothingChanges) {
    // No lights, and an ambient of 0.5 in each channel.
    serve({}, {0.5, 0.5, 0.5});
    const auto translucency = shader(50);
    {
        RayStubs rays;
        ShadingSample s = cardSample(0.8, 0.25);
        translucency->evaluate(s);
        // Ambient times diffuse plus luminosity: 0.5 × 0.8 + 0.25 = 0.65.
        for (double channel : s.color) EXPECT_DOUBLE_EQ(channel, 0.5 * 0.8 + 0.25);
    }
    // If either of the two globals is absent, evaluate leaves the sample untouched.
    for (const char* missing : {itemInfo2Global, lightInfo2Global}) {
        SCOPED_TRACE(missing);
        host.globals.setAbsent(missing);
        RayStubs rays;
        ShadingSample s = cardSample();
        EXPECT_TRUE(translucency->evaluate(s).changed.empty());
        // The global is made present again, so the next pass has only its own global missing.
        host.globals.setAbsent(missing, false);
    }
}

// A swatch's sphere is lit by the swatch's own light, answered for each scene light the shader
// asks about: of two lamps only the first counts. At the centre, facing the viewer, the light's
// cosine is 0.57735 and the default grey 0.78431: 0.45282 from the light, nothing from the ambient,
// and the default shading's highlight of 0.0005 on top: 115.6.
TEST_F(TranslucencyTest, ASwatchTakesOnlyTheScenesFirstLight) {
    serve({light("Lamp"), light("Second lamp")});
    const Module swatches("swatch_module");
    LoadedShader translucency(swatches, server, 3);
    translucency.load(block(50));
    // The swatch paints through this instance, using the swatch module's answers for the scene's
    // lights.
    const SwatchPaint swatch(host, swatches, server, translucency.instance());
    EXPECT_EQ(swatch.at(0, 0), (SwatchPixel{115, 115, 115}));
}

// ---- The busy flag ------------------------------------------------------------------------------

TEST_F(TranslucencyTest, ANestedEvaluateLeavesItsSampleAloneAndTheFlagClearsAfter) {
    const auto translucency = shader(50);
    RayStubs rays;
    std::optional<SampleRun> nested;
    rays.script.illumination = [&](ItemId, const Vector&, Vector& direction, Vector& colour) {
        // Only the first illumination call nests an evaluate, which keeps the test from recursing.
        if (!nested) {
            ShadingSample inner = cardSample();
            nested = translucency->evaluate(inner);
        }
        direction = fromFront;
        colour = {1, 1, 1};
        return 1;
    };
    ShadingSample outer = cardSample();
    translucency->evaluate(outer);
    ASSERT_TRUE(nested.has_value());
    // The nested call finds the busy flag set and changes nothing.
    EXPECT_TRUE(nested->changed.empty());
    // Both outer calls answer white light from in front, giving diffuse 0.8.
    EXPECT_DOUBLE_EQ(outer.color[0], 0.8) << "the outer evaluate completes";
}

TEST_F(TranslucencyTest, AHostCallThatThrowsEndsAtTheCallbackAndTheFlagIsClearAgain) {
#if defined(_WIN32) && !defined(_WIN64)
    // Each 32-bit Windows module links its own unwinder, which knows only that module's frames:
    // an exception from the test's code cannot pass through the module's, as none from a host's
    // ever has to.
    GTEST_SKIP() << "no exception crosses from one 32-bit Windows module into another";
#endif
    const auto translucency = shader(50);
    RayStubs rays;
    rays.script.illumination = [](ItemId, const Vector&, Vector&, Vector&) -> int {
        throw std::runtime_error("the host failed");
    };
    ShadingSample failed = cardSample();
    // The exception ends inside the callback. This evaluate must not throw, and it must clear the
    // busy flag.
    translucency->evaluate(failed);
    // The throwing callback is dropped so the scripted answer below is used.
    rays.script.illumination = nullptr;
    rays.script = {.lit = 1, .lightDirection = fromFront, .lightColour = {1, 1, 1}};
    ShadingSample after = cardSample();
    translucency->evaluate(after);
    // A full result here shows the flag was cleared after the throw.
    EXPECT_DOUBLE_EQ(after.color[0], 0.8);
}

// ---- Activation and the block
// ---------------------------------------------------------------------

TEST_F(TranslucencyTest, TakesVersionThreeAndAboveAndWritesElevenSlots) {
    struct Case {
        int version;
        int answer;
    };
    for (const Case& c : {Case{2, activateRefused}, Case{3, activateOK}, Case{4, activateOK}}) {
        SCOPED_TRACE(c.version);
        HandlerTable table;
        // Both the table and the reference are filled with 0xAB, so any byte activation writes
        // shows as a difference.
        std::memset(&table, 0xAB, sizeof table);
        ShaderHandler3 untouched;
        std::memset(&untouched, 0xAB, sizeof untouched);
        EXPECT_EQ(module.activate(shaderHandlerClass, server, c.version, StandInHost::globalFunc(),
                                  &table),
                  c.answer);
        const bool written = c.answer == activateOK;
        // The ShaderHandler part is written only when activation is accepted.
        EXPECT_EQ(std::memcmp(&table.shader3.shader, &untouched.shader, sizeof(ShaderHandler)) != 0,
                  written);
        // The part of ShaderHandler3 from slot11 on stays as filled, even at version 4.
        EXPECT_EQ(std::memcmp(&table.shader3.slot11, &untouched.slot11,
                              sizeof(ShaderHandler3) - sizeof(ShaderHandler)),
                  0);
        if (!written) continue;
        EXPECT_EQ(table.shader3.shader.flags(nullptr), 0x4E);
        EXPECT_STREQ(table.shader3.shader.description(nullptr), "VelaLight Translucency");
    }
}

TEST_F(TranslucencyTest, TheBlockIsTheCommentThenTheTranslucencyAndItsEnvelope) {
    // The log is cleared so the acquire and release counts at the end cover only this test.
    host.globals.clearLog();
    {
        LoadedShader translucency(module, server, 3);
        // A fresh instance saves an empty comment, its default translucency and a clear envelope
        // flag.
        EXPECT_EQ(translucency.save(),
                  BlockWriter().comment("", 256).word(0x42480000).word(0).bytes());

        host.envelopes.supplyOnLoad({{{{0, 30}}}});
        // The comment is 300 characters long; only 255 of them and a terminator fit the field.
        translucency.load(block(70, std::string(300, 'n'), 1));
        const Bytes saved = translucency.save();
        EXPECT_EQ(saved[254], 'n');
        EXPECT_EQ(saved[255], 0) << "the comment is cut to 255 characters";
        LoadedShader copy(module, server, 3);
        copy.load(saved);
        // Loading a saved block and saving again gives the same bytes.
        EXPECT_EQ(copy.save(), saved);

        // A clear flag keeps the envelope; a block cut short keeps what it lacks.
        copy.load(block(20, "again"));
        const Bytes kept = copy.save();
        // Byte 263 is the last byte of the flag word, which follows the 256-byte comment and the
        // 4-byte translucency.
        EXPECT_EQ(kept[263], 1) << "the envelope stays";
        EXPECT_EQ(kept.size(), saved.size());
        // Both instances hold an envelope: the original and the copy.
        EXPECT_EQ(host.envelopes.alive().size(), 2u);
        // This block holds the comment only, so the translucency stays the 20 from the previous
        // load and the envelope flag stays set.
        copy.load(BlockWriter().comment("short", 256).bytes());
        const Bytes cut = copy.save();
        EXPECT_EQ(Bytes(cut.begin() + 256, cut.begin() + 260), BlockWriter().word(20.f).bytes());
        EXPECT_EQ(cut[263], 1);
    }
    // One acquire and one release for each of the two instances, counted after both are gone at
    // the end of the block.
    EXPECT_EQ(host.globals.acquires(envelopeHandlerGlobal), 2);
    EXPECT_EQ(host.globals.releases(envelopeHandlerGlobal), 2);
}

// ---- The demo
// -------------------------------------------------------------------------------------

TEST_F(TranslucencyTest, TheDemoLeavesLetMoreLightThroughAsTheirTranslucencyRises) {
    RenderLog log;
    const FrameBuffers frame = renderExample("translucency.json", log);
    EXPECT_TRUE(log.errors.empty());
    // Green is read at three leaves in a row, left to right.
    const int none = frame.pixel(180, 140)[1];
    const int half = frame.pixel(320, 140)[1];
    const int all = frame.pixel(460, 140)[1];
    EXPECT_GT(half, none + 40);
    EXPECT_GT(all, half + 15);
    // Red is read below, where the lantern is.
    EXPECT_GT(frame.pixel(320, 250)[0], 200) << "the lantern glows from its light inside";
}

}  // namespace
