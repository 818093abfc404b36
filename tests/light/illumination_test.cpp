// VelaLight_Illumination through the loaded module: its binary settings block, its falloffs and
// one sample worked by hand on the sample fixture, what it does without the host's tables or
// inside another shader's probe, and its demo.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/loader.h"
#include "host/scene.h"
#include "host/scene_services.h"
#include "host/stand_in_host.h"
#include "landscape/probe_service.h"
#include "tests/binary_block.h"
#include "tests/host/shader_sample.h"
#include "tests/light/scene_text.h"
#include "tests/render_example.h"

namespace {
using nlohmann::json;
using Bytes = std::vector<unsigned char>;

constexpr char server[] = "VelaLight_Illumination";
// Seven four-byte words (brightness, falloff, five distances), a 512-byte comment, then three
// envelope flag words, the first for the brightness: 28 + 512 + 12 = 552 bytes.
constexpr int blockLength = 7 * 4 + 512 + 3 * 4;

// The fields of a block before its comment, in block order.
struct Settings {
    // Every default equals the value in a fresh instance's saved block, so a Settings with only
    // some fields named differs from the default block in just those fields.
    float brightness = 1;
    // Written as a raw integer word: 0 "None", 1 "Realistic", 2 "Linear", 3 "Custom", as the
    // falloff cases name them; larger words are read as "Custom".
    int falloff = 0;
    float linearStart = 0, linearEnd = 100;
    float customStart = 0, customMiddle = 2, customEnd = 100;
};

// A block without envelopes.
Bytes block(const Settings& s, const std::string& comment = "") {
    // Fields go out one word each in declaration order, the comment fills the 512-byte field, and
    // the three flags are written clear, so loading this block takes no envelope from the host.
    BlockWriter out;
    out.word(s.brightness).word(s.falloff);
    for (float distance : {s.linearStart, s.linearEnd, s.customStart, s.customMiddle, s.customEnd})
        out.word(distance);
    return out.comment(comment, 512).word(0).word(0).word(0).bytes();
}

json light(const std::string& name, std::vector<double> at, int flags = 0, double range = 0,
           const char* kind = "point") {
    // Every light is white; kind is the host's light type, "point" unless a case asks for
    // "distant".
    return {{"type", "light"}, {"name", name},   {"light", kind},      {"position", at},
            {"flags", flags},  {"range", range}, {"colour", {1, 1, 1}}};
}

struct IlluminationTest : ::testing::Test {
    // Runs after the test body, when the tests' own LoadedShader locals are already destroyed, so
    // every envelope and global they took must have been given back by then.
    void TearDown() override {
        EXPECT_TRUE(host.envelopes.alive().empty());
        EXPECT_TRUE(host.globals.unreleased().empty());
        EXPECT_TRUE(host.globals.errors().empty());
    }

    // The colour a white sample at P' = origin, facing up, gets from a white light straight
    // above at distance d (or at the origin itself for 0), with the block's settings.
    double factorAt(const Settings& settings, double d, int flags = 0, const char* kind = "point") {
        // With a white light, white colour, diffuse 1, luminosity 0 and a cosine of 1, the red
        // channel is just brightness times falloff factor. The sample sits 0.001 below the origin
        // so that its probe point, offset 0.001 along the upward normal, lands on the origin and
        // the light is exactly d away.
        serve({light("Lamp", {0, d, 0}, flags, 0, kind)});
        LoadedShader shader(module, server);
        shader.load(block(settings));
        shader.newTime(1, 0.0);
        RayStubs rays;
        rays.script = {.lit = 1, .lightDirection = {0, -1, 0}, .lightColour = {1, 1, 1}};
        ShadingSample sample = makeSample(
            {.worldPosition = {0, -0.001, 0}, .colour = {1, 1, 1}, .luminosity = 0, .diffuse = 1});
        shader.evaluate(sample);
        return sample.color[0];
    }

    void serve(const std::vector<json>& items, const std::vector<double>& ambient = {0, 0, 0}) {
        // The previous scene is dropped before the new one is built, so each call, and each
        // falloff case, sees only the lights it passes.
        served.reset();
        served.emplace(host, sceneText(items, ambient));
    }

    // Declared first so it is destroyed last, after the module and the served scene built on it.
    StandInHost host;
    Module module{"VelaLight"};
    std::optional<ServedScene> served;
};

// ---- The server and its block -------------------------------------------------------------------

TEST_F(IlluminationTest, AnswersItsFlagsAndNameAtVersionTwoOnly) {
    LoadedShader shader(module, server);
    EXPECT_EQ(shader.flags(), 0x0E);
    EXPECT_STREQ(shader.callbacks().description(shader.instance()), "VelaLight Illumination");
    HandlerTable table{};
    // Asking for this shader at version 3 is refused.
    EXPECT_EQ(module.activate(shaderHandlerClass, server, 3, StandInHost::globalFunc(), &table),
              activateRefused);
}

TEST_F(IlluminationTest, TheDefaultBlockIsItsWordsTheCommentAndThreeClearFlags) {
    LoadedShader shader(module, server);
    const Bytes expected = BlockWriter()
                               .word(0x3F800000)  // brightness 1
                               .word(0)           // "None"
                               .word(0)
                               .word(0x42C80000)  // linear 0 to 100
                               .word(0)
                               .word(0x40000000)  // custom 0, 2, 100
                               .word(0x42C80000)
                               .comment("", 512)
                               .word(0)
                               .word(0)
                               .word(0)
                               .bytes();
    // The expected bytes are also checked against blockLength, so the layout and that constant
    // must change together.
    EXPECT_EQ(shader.save(), expected);
    ASSERT_EQ(expected.size(), std::size_t(blockLength));
}

TEST_F(IlluminationTest, ABlockReadsBackWithItsThreeEnvelopes) {
    Bytes withEnvelopes;
    {
        LoadedShader shader(module, server);
        BlockWriter out;
        out.word(0.75f).word(3);
        for (float distance : {1.f, 9.f, 2.f, 4.f, 20.f}) out.word(distance);
        // 600 characters are offered for a 512-byte field and all three flags are set, so loading
        // asks the host for three envelopes.
        out.comment(std::string(600, 'c'), 512).word(1).word(1).word(1);
        // Three envelopes, with one, two and three keys, are queued for the load to take.
        host.envelopes.supplyOnLoad(
            {{{{0, 0.5}}}, {{{0, 1}}, {{0, 8}}}, {{{0, 3}}, {{0, 5}}, {{0, 7}}}});
        shader.load(out.bytes());
        // Zero left over means the load took every queued envelope, one for each set flag.
        EXPECT_EQ(host.envelopes.dropUnusedSupplies(), 0u);
        withEnvelopes = shader.save();
        // The comment is cut to 511 characters and a NUL.
        EXPECT_EQ(withEnvelopes[28 + 510], 'c');
        EXPECT_EQ(withEnvelopes[28 + 511], 0);
    }
    LoadedShader copy(module, server);
    // The copy reads the saved bytes, envelopes included, and must write them out again byte for
    // byte.
    copy.load(withEnvelopes);
    EXPECT_EQ(copy.save(), withEnvelopes);
    // The first shader was destroyed at the end of its scope, so the three live envelopes belong
    // to the copy.
    EXPECT_EQ(host.envelopes.alive().size(), 3u);
}

TEST_F(IlluminationTest, AClearFlagKeepsAnEnvelopeAndAShortBlockKeepsWhatItLacks) {
    LoadedShader shader(module, server);
    BlockWriter withBrightness;
    withBrightness.word(1.f).word(0);
    for (int i = 0; i < 5; ++i) withBrightness.word(0.f);
    withBrightness.comment("", 512).word(1).word(0).word(0);
    // One envelope is queued for the only set flag, the first, which belongs to the brightness.
    host.envelopes.supplyOnLoad({{{{0, 0.5}}}});
    shader.load(withBrightness.bytes());

    // This block has all three flags clear, yet the brightness envelope from the load above
    // survives it.
    shader.load(block({.brightness = 2, .falloff = 2}, "kept"));
    Bytes saved = shader.save();
    // blockLength - 12 is where the first flag word starts; its last byte holds the 1.
    EXPECT_EQ(saved[blockLength - 12 + 3], 1) << "the brightness envelope stays";

    // Only the brightness and half a falloff word: the rest stays as it was.
    shader.load(Bytes{0x40, 0x40, 0x00, 0x00, 0x00, 0x00});
    const Bytes after = shader.save();
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 4), (Bytes{0x40, 0x40, 0, 0}));
    EXPECT_EQ(Bytes(after.begin() + 4, after.end()), Bytes(saved.begin() + 4, saved.end()));
}

// ---- The falloffs -------------------------------------------------------------------------------

TEST_F(IlluminationTest, EachFalloffGivesItsFactorWithDistance) {
    // 0.68 rounded to float, the exponent the "Realistic" cases expect.
    const double gamma = 0.68f;
    struct Case {
        const char* what;
        Settings settings;
        double d;
        const char* kind;
        int flags;
        double factor;
    };
    // Worked values: "Realistic" gives 1 at 3, and at 6, twice as far, the inverse square gives
    // 0.25, encoded as 0.25^0.68 ≈ 0.39. "Linear" 0..100 at 50 gives 1 - 50/100 = 0.5. In the
    // "Custom" cases 0.02 is where the default middle 2 sits within 0..100.
    const Case cases[] = {
        {"\"None\" gives the brightness far off", {.brightness = 0.5}, 500, "point", 0, 0.5},
        {"a distant light gives it whatever the falloff, without the range division",
         {.brightness = 0.5, .falloff = 2},
         500,
         "distant",
         1,
         0.5},
        {"\"Realistic\" at 3 is gammaEncode(1)", {.falloff = 1}, 3, "point", 0, 1},
        {"\"Realistic\" at 6 is gammaEncode(0.25)",
         {.falloff = 1},
         6,
         "point",
         0,
         std::pow(0.25, gamma)},
        {"\"Linear\" at its start", {.falloff = 2}, 0, "point", 0, 1},
        {"\"Linear\" half way", {.falloff = 2}, 50, "point", 0, 0.5},
        {"\"Linear\" beyond its end", {.falloff = 2}, 150, "point", 0, 0},
        {"\"Custom\" at its start", {.falloff = 3}, 0, "point", 0, 1},
        // 1 - biasCurve(0.5, 0.02): the bias maps 0.5 to its parameter.
        {"\"Custom\" half way", {.falloff = 3}, 50, "point", 0, 0.98},
        {"\"Custom\" at its end", {.falloff = 3}, 100, "point", 0, 0},
        {"a falloff word above 3 is \"Custom\"", {.falloff = 0x10003}, 50, "point", 0, 0.98},
    };
    // Each case gets a fresh scene and instance from factorAt; the trace names a failing case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(factorAt(c.settings, c.d, c.flags, c.kind), c.factor, 1e-7);
    }
}

TEST_F(IlluminationTest, FalloffsStayFiniteWhereTheirFormulasBreak) {
    // A middle outside start..end, as the panel lets through, would ask for the log of a
    // negative number or light below zero.
    for (const Settings& settings :
         {Settings{.falloff = 3, .customStart = 5, .customMiddle = 2, .customEnd = 100},
          Settings{.falloff = 3, .customStart = 0, .customMiddle = 150, .customEnd = 100}}) {
        // Distance 50 lies between start and end in both settings, and the factor must still stay
        // within 0..1.
        const double f = factorAt(settings, 50);
        EXPECT_GE(f, 0);
        EXPECT_LE(f, 1);
    }
    // A light exactly at the probe point: a saturated highlight, not an infinity.
    const double atTheLight = factorAt({.falloff = 1}, 0);
    EXPECT_TRUE(std::isfinite(atTheLight));
    // A point 0.01 from the light must get less than the light's own position, so the saturated
    // value remains the largest.
    EXPECT_GT(atTheLight, factorAt({.falloff = 1}, 0.01));
}

TEST_F(IlluminationTest, ALimitedRangeOfZeroDividesTheColourByOneLessTheDistanceOverATinyRange) {
    // 1 - 1 / 0.00001: the light turns negative, as it always has.
    EXPECT_NEAR(factorAt({}, 1, lightLimitedRange), 1 / (1 - 1 / 0.00001), 1e-15);
}

// ---- One sample, worked by hand -----------------------------------------------------------------

TEST_F(IlluminationTest, ASampleIsLitByItsLightsTheAmbientAndItsOwnLuminosity) {
    serve({light("Lamp", {0, 10, 0})}, {0.1, 0.2, 0.3});
    LoadedShader shader(module, server);
    shader.load(block({.falloff = 2}));
    shader.newTime(1, 0.0);
    // A normal of length 2 shows it is used as given: it doubles both the 0.001 probe offset and
    // the cosine.
    for (double normalLength : {1.0, 2.0}) {
        SCOPED_TRACE(normalLength);
        RayStubs rays;
        rays.script = {.lit = 1, .lightDirection = {0, -1, 0}, .lightColour = {1, 0.8, 0.6}};
        ShadingSample sample = makeSample({.worldPosition = {0, 0, 0},
                                           .worldNormal = {0, normalLength, 0},
                                           .colour = {0.5, 0.25, 1},
                                           .luminosity = 0.25,
                                           .diffuse = 0.8});
        const SampleRun run = shader.evaluate(sample);
        EXPECT_TRUE(run.unannounced.empty());

        // Exactly one illuminate call for the one light, made from the sample moved 0.001 along
        // its normal.
        ASSERT_EQ(rays.calls.size(), 1u);
        EXPECT_EQ(rays.calls[0].function, RayCall::illuminate);
        EXPECT_DOUBLE_EQ(rays.calls[0].position.y, 0.001 * normalLength);
        // d = 10 - 0.001 N as a float; "Linear" 0 to 100 gives 1 - d / 100; the cosine is the
        // normal's length.
        const double d = static_cast<float>(10 - 0.001 * normalLength);
        const double lit = (1 - d / 100) * 0.8 * normalLength;
        const double k[3] = {0.5, 0.25, 1}, lc[3] = {1, 0.8, 0.6}, a[3] = {0.1, 0.2, 0.3};
        for (int i = 0; i < 3; ++i) {
            // For normal length 1, d ≈ 9.999 and lit = 0.90001 × 0.8 = 0.720008, so red = 0.5 ×
            // 0.720008 + 0.8 × 0.1 × 0.5 + 0.5 × 0.25 ≈ 0.525: light, plus ambient scaled by
            // diffuse, plus luminosity.
            EXPECT_NEAR(sample.color[i], k[i] * lc[i] * lit + 0.8 * a[i] * k[i] + k[i] * 0.25,
                        1e-12);
        }
        // The lighting now lives in the colour; the sample leaves with diffuse 0 and luminosity 1.
        EXPECT_EQ(sample.diffuse, 0.0);
        EXPECT_EQ(sample.luminosity, 1.0);
    }
}

TEST_F(IlluminationTest, SkippedLightsAndLightsBehindAddNothingYetAreIlluminated) {
    // Both lights get an illuminate call, but the one flagged lightSkippedByDiffuse adds nothing:
    // with no block loaded, "None" at brightness 1 and one white light at cosine 1 give exactly 1.
    serve({light("Skipped", {0, 5, 0}, lightSkippedByDiffuse), light("Lamp", {0, 5, 0})});
    LoadedShader shader(module, server);
    shader.newTime(1, 0.0);
    RayStubs rays;
    rays.script = {.lit = 1, .lightDirection = {0, -1, 0}, .lightColour = {1, 1, 1}};
    ShadingSample lit = makeSample({.colour = {1, 1, 1}, .luminosity = 0, .diffuse = 1});
    shader.evaluate(lit);
    EXPECT_EQ(rays.calls.size(), 2u);
    EXPECT_DOUBLE_EQ(lit.color[0], 1.0) << "one light's worth";

    // With the light below the surface the colour stays exactly 0 rather than going negative.
    rays.script.lightDirection = {0, 1, 0};  // from below the surface
    ShadingSample behind = makeSample({.colour = {1, 1, 1}, .luminosity = 0, .diffuse = 1});
    shader.evaluate(behind);
    EXPECT_EQ(behind.color[0], 0.0);
}

TEST_F(IlluminationTest, WithoutTheHostsTablesOnlyTheLuminosityRemains) {
    // Each pass hides one of the two tables while the other stays available.
    for (const char* missing : {lightInfoGlobal, itemInfoGlobal}) {
        SCOPED_TRACE(missing);
        serve({light("Lamp", {0, 5, 0})}, {0.5, 0.5, 0.5});
        host.globals.setAbsent(missing);
        const char* const tables[] = {lightInfoGlobal, itemInfoGlobal};
        // Counts are taken before the instances exist, so the checks below measure only their own
        // acquires and releases.
        int acquired[2], released[2];
        for (int i = 0; i < 2; ++i) {
            acquired[i] = host.globals.acquires(tables[i]);
            released[i] = host.globals.releases(tables[i]);
        }
        {
            LoadedShader shader(module, server);
            LoadedShader other(module, server);
            // Copying one instance into another must not take the tables again.
            shader.callbacks().copy(shader.instance(), other.instance());
            shader.newTime(1, 0.0);
            RayStubs rays;
            rays.script = {.lit = 1, .lightDirection = {0, -1, 0}, .lightColour = {1, 1, 1}};
            ShadingSample sample = makeSample({.colour = {0.5, 0.5, 0.5}, .luminosity = 0.5});
            shader.evaluate(sample);
            EXPECT_TRUE(rays.calls.empty());
            // Only the luminosity term is left: 0.5 colour × 0.5 luminosity = 0.25.
            EXPECT_DOUBLE_EQ(sample.color[0], 0.25);
        }
        // Each of the two instances holds what the host gave; destroy gives back only that.
        for (int i = 0; i < 2; ++i) {
            // A present table was taken once per instance, two in all, and given back as often;
            // the absent one was neither.
            const int given = tables[i] == missing ? 0 : 2;
            EXPECT_EQ(host.globals.acquires(tables[i]) - acquired[i], given) << tables[i];
            EXPECT_EQ(host.globals.releases(tables[i]) - released[i], given) << tables[i];
        }
        // Made available again, so the next pass and TearDown see a complete host.
        host.globals.setAbsent(missing, false);
    }
}

TEST_F(IlluminationTest, CreateAcquiresBothTablesOnceAndWithoutEnvelopesMakesNoInstance) {
    serve({});
    // The log is cleared so the counts below are only those of these two instances.
    host.globals.clearLog();
    {
        LoadedShader shader(module, server);
        LoadedShader other(module, server);
        shader.callbacks().copy(shader.instance(), other.instance());
        EXPECT_EQ(host.globals.acquires(lightInfoGlobal), 2);
        EXPECT_EQ(host.globals.acquires(itemInfoGlobal), 2);
        // Six envelope handler acquires, three for each of the two instances.
        EXPECT_EQ(host.globals.acquires(envelopeHandlerGlobal), 6);
    }
    host.globals.setAbsent(envelopeHandlerGlobal);
    HandlerTable table{};
    module.activate(shaderHandlerClass, server, 2, StandInHost::globalFunc(), &table);
    // With the envelope handler absent, create returns no instance at all.
    EXPECT_EQ(table.shader.create(), nullptr);
    host.globals.setAbsent(envelopeHandlerGlobal, false);
}

// ---- Inside another shader's probe
// ----------------------------------------------------------------

TEST_F(IlluminationTest, WhileAProbeIsInFlightTheSampleIsLeftAsItIs) {
    serve({light("Lamp", {0, 5, 0})});
    Module landscape("VelaLandscape");
    // Serving the landscape module's globals makes the probe service reachable through the
    // transient services global.
    host.serveGlobalsOf(landscape);
    const auto* probes = static_cast<const ProbeService*>(
        StandInHost::globalFunc()(velaServicesGlobal, globalTransient));
    ASSERT_NE(probes, nullptr);
    LoadedShader shader(module, server);
    shader.newTime(1, 0.0);

    RayStubs rays;
    std::optional<SampleRun> inside;
    rays.script.shadeDistance = 1;
    // The stubs run this callback during the probe's ray, so the shader evaluates a sample of its
    // own while the probe has not yet returned.
    rays.script.shading = [&](ShadingSample&) {
        ShadingSample probed = makeSample({.colour = {0.5, 0.5, 0.5}, .luminosity = 0.25});
        inside = shader.evaluate(probed);
    };
    ShadingSample prober = makeSample({});
    const double from[3] = {0, 0, 0}, to[3] = {0, 5, 0};
    probes->probe(from, prober.shade, to, nullptr);
    ASSERT_TRUE(inside.has_value());
    // Inside the probe the shader neither changes the sample nor makes any illuminate call.
    EXPECT_TRUE(inside->changed.empty());
    for (const RayCall& call : rays.calls) EXPECT_NE(call.function, RayCall::illuminate);
    host.withdrawGlobalsOf(landscape);
}

// ---- The demo
// -------------------------------------------------------------------------------------

TEST_F(IlluminationTest, TheDemoFloorsFallOffWhereTheHostLightsThemEvenly) {
    RenderLog plainLog, litLog;
    const FrameBuffers plain = renderExample("falloff.json", plainLog);
    const FrameBuffers lit = renderExample("falloff_illumination.json", litLog);
    EXPECT_TRUE(litLog.errors.empty());
    // The near floor of each tile: saturated by the host's three lights, dimmed by each falloff;
    // "Custom" stays bright longest.
    for (int x : {130, 320, 510}) {
        EXPECT_GE(plain.pixel(x, 232)[0], 250) << x;
        EXPECT_LT(lit.pixel(x, 232)[0], 220) << x;
    }
    EXPECT_GT(lit.pixel(320, 232)[0], lit.pixel(130, 232)[0]);
    EXPECT_GT(lit.pixel(320, 232)[0], lit.pixel(510, 232)[0]);
}

}  // namespace
