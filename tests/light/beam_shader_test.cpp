// VelaLight_Beam, the shader, through the loaded module: the beam by the thickness the cast
// answers, on the sample fixture; the light found by part of its name; the text block whose first
// line the Beam filter writes too; and the demo.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/loader.h"
#include "host/scene.h"
#include "host/scene_services.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "tests/host/shader_sample.h"
#include "tests/light/scene_text.h"
#include "tests/render_example.h"

namespace {
using nlohmann::json;
using Lines = std::vector<std::string>;

// The server name under which the module is activated as a shader here and as a pixel filter in
// the description and default-block tests.
constexpr char server[] = "VelaLight_Beam";
// This is the float literal widened to double, so every expected beam below is raised to that
// rounded exponent rather than to an exact 0.68.
const double gamma = 0.68f;  // VELA_GAMMA is unset

// Every light sits at (0, 5, 0). Only its name and colour vary between tests, since the beam
// depends on those and not on the light's position.
json light(const std::string& name, std::vector<double> colour) {
    return {{"type", "light"}, {"name", name}, {"position", {0, 5, 0}}, {"colour", colour}};
}

// A block with a byte-scale fog, no envelopes, and the light name.
Lines block(const std::string& fog, const std::string& lightName) {
    // This gives three text records. The fog argument is the density followed by three channels,
    // so block("1 255 255 255", "Key") yields "1 255 255 255 1  0 0", then "//", then "//Key". The
    // lone 1 marks byte scale and the two zeros leave both envelopes off.
    return {fog + " 1  0 0", "//", "//" + lightName};
}

// SetUp serves "Fill" before "Key", which is the order the first-match light search walks.
// TearDown requires that every host envelope is freed, every acquired global is released and no
// global error was logged.
struct BeamShaderTest : ::testing::Test {
    void SetUp() override { serve({light("Fill", {0.2, 0.2, 0.2}), light("Key", {1, 1, 1})}); }
    void TearDown() override {
        EXPECT_TRUE(host.envelopes.alive().empty());
        EXPECT_TRUE(host.globals.unreleased().empty());
        EXPECT_TRUE(host.globals.errors().empty());
    }

    // The scene the item and light queries answer from, with one object to shade.
    void serve(std::vector<json> lights) {
        // The object is appended after the lights, so it is always the last item, and box() relies
        // on that.
        lights.push_back(
            {{"type", "object"}, {"name", "Box"}, {"shape", "box"}, {"surface", "Surface"}});
        // The old scene is destroyed before the new one is built on the same host, so two served
        // scenes never coexist.
        served.reset();
        served.emplace(host, sceneText(lights));
    }
    ItemId box() const { return served->scene.items.back().id; }

    // A sample of the box at (0, 0, 5) seen from the origin, through a shader lit by "Key".
    ShadingSample sample(double transparency = 0.5) const {
        // The view ray runs from the origin straight along +z. The cast therefore has direction
        // (0, 0, 1) and starts just past z = 5.
        return makeSample({.worldPosition = {0, 0, 5},
                           .raySource = {0, 0, 0},
                           .object = box(),
                           .colour = {0.25, 0.25, 0.25},
                           .luminosity = 0.1,
                           .transparency = transparency});
    }

    // Members are destroyed in reverse order, so the scene and the module go before the host they
    // were made on.
    StandInHost host;
    Module module{"VelaLight"};
    std::optional<ServedScene> served;
};

// ---- The beam -----------------------------------------------------------------------------------

TEST_F(BeamShaderTest, TheBeamGrowsWithTheThicknessTheCastAnswers) {
    // Every test follows loadText with newTime before it evaluates anything.
    LoadedShader shader(module, server, 3);
    shader.loadText(block("1 255 255 255", "Key"));
    shader.newTime(1, 0.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double cast;
        double beam;  // per channel, white light and fog at density 1
    };
    // The beam is min(cast, 250) / 250 raised to gamma. For example, cast 100 gives 100 / 250 =
    // 0.4, and 0.4^0.68 is about 0.536. A distance of 250 or more clamps to 1, and -1 or NaN count
    // as a full-thickness 1.
    const Case cases[] = {
        {"no thickness", 0, 0},
        {"25 below saturation", 25, std::pow(double(0.1f), gamma)},
        {"100 below saturation", 100, std::pow(double(0.4f), gamma)},
        {"250 saturates", 250, 1},
        {"beyond it the clamp holds", 1000, 1},
        {"nothing hit counts as very thick", -1, 1},
        {"NaN counts as nothing hit", nan, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each thickness is checked against three transparencies so that the floor at zero is
        // reached. With a transparency of 0.5 and a beam of 1, transparency ends at 0, not -0.5.
        for (double transparency : {0.0, 0.5, 1.0}) {
            // A fresh stub set is scripted for each evaluation, so the cast distance and the
            // recorded calls never carry over.
            RayStubs rays;
            rays.script.castDistance = c.cast;
            ShadingSample s = sample(transparency);
            const SampleRun run = shader.evaluate(s);
            EXPECT_TRUE(run.unannounced.empty());
            // The beam is added on top of the sample's own luminosity of 0.1.
            EXPECT_NEAR(s.luminosity, 0.1 + c.beam, 1e-6);
            EXPECT_NEAR(s.transparency, std::max(0.0, transparency - c.beam), 1e-6);
            EXPECT_GE(s.transparency, 0.0);
            // A white light and white fog add the same beam to each of the three channels.
            for (double channel : s.color) EXPECT_NEAR(channel, 0.25 + c.beam, 1e-6);
        }
    }
}

TEST_F(BeamShaderTest, AColouredLightAndFogMultiplyChannelByChannel) {
    // This replaces the fixture's lights, leaving "Lamp" as the only light in the scene.
    serve({light("Lamp", {1, 0.5, 0.25})});
    LoadedShader shader(module, server, 3);
    shader.loadText(block("0.5 255 128 0", "Lamp"));
    shader.newTime(1, 0.0);
    RayStubs rays;
    rays.script.castDistance = 100;
    ShadingSample s = sample();
    shader.evaluate(s);
    // The light times 0.4, encoded, times the fog in unit scale and the density.
    const double r = std::pow(double(0.4f), gamma) * 0.5;
    // Green: the light's 0.5 times 0.4 gives 0.2, which is encoded. Fog 128 becomes about 0.502 in
    // unit scale, and density 0.5 is applied last.
    const double g = std::pow(double(0.2f), gamma) * (128 * double(0.003921569f)) * 0.5;
    EXPECT_NEAR(s.color[0], 0.25 + r, 1e-6);
    EXPECT_NEAR(s.color[1], 0.25 + g, 1e-6);
    // The fog's blue is 0, so blue gains nothing and equals the sample colour exactly.
    EXPECT_DOUBLE_EQ(s.color[2], 0.25);
    // Luminosity and transparency move by the mean of the three channels' beams: (r + g + 0) / 3.
    EXPECT_NEAR(s.luminosity, 0.1 + (r + g) / 3, 1e-6);
    EXPECT_NEAR(s.transparency, 0.5 - (r + g) / 3, 1e-6);
}

TEST_F(BeamShaderTest, OneCastFromJustBeyondTheSurfaceAndNoneOutsideTheScene) {
    LoadedShader shader(module, server, 3);
    shader.loadText(block("1 255 255 255", "Key"));
    shader.newTime(1, 0.0);
    {
        RayStubs rays;
        rays.script.castDistance = 100;
        ShadingSample s = sample();
        shader.evaluate(s);
        ASSERT_EQ(rays.calls.size(), 1u);
        EXPECT_EQ(rays.calls[0].function, RayCall::cast);
        // The cast starts 0.003 along the view direction, beyond the hit point at z = 5.
        EXPECT_EQ(rays.calls[0].position.z, 5 + double(0.003f));
        EXPECT_EQ(rays.calls[0].direction.z, 1.0);
    }
    // Neither a null id nor an id that is not in the scene is shaded or cast from.
    for (ItemId object : {ItemId(nullptr), ItemId(&host)}) {
        RayStubs rays;
        ShadingSample s = sample();
        s.objectId = object;
        EXPECT_TRUE(shader.evaluate(s).changed.empty());
        EXPECT_TRUE(rays.calls.empty());
    }
    // At the ray source there is no direction to cast along.
    RayStubs rays;
    ShadingSample atSource = sample();
    // Both the ray source and the hit point are zeroed, so their difference has zero length.
    std::memset(atSource.raySource, 0, sizeof atSource.raySource);
    std::memset(atSource.worldPosition, 0, sizeof atSource.worldPosition);
    EXPECT_TRUE(shader.evaluate(atSource).changed.empty());
    EXPECT_TRUE(rays.calls.empty());
}

// ---- The light
// ------------------------------------------------------------------------------------

TEST_F(BeamShaderTest, TheLightIsTheFirstWhoseNameHoldsTheLightNameCaseCounting) {
    struct Case {
        const char* lightName;
        double beam;  // "Key" is white, "Fill" a dim grey
    };
    // "ey" is found inside "Key", and "Fi" inside "Fill". "key" finds nothing because the match is
    // case-sensitive. With no light found the beam is 0, and the sample keeps its own colour and
    // luminosity.
    const Case cases[] = {{"ey", 1}, {"Fi", std::pow(double(0.2f), gamma)}, {"key", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lightName);
        LoadedShader shader(module, server, 3);
        shader.loadText(block("1 255 255 255", c.lightName));
        shader.newTime(1, 0.0);
        RayStubs rays;
        // A distance of 250 saturates the thickness factor. The beam is then the light's channel
        // encoded: 1 for "Key", and 0.2^gamma for "Fill".
        rays.script.castDistance = 250;
        ShadingSample s = sample();
        shader.evaluate(s);
        EXPECT_NEAR(s.color[0], 0.25 + c.beam, 1e-6);
        EXPECT_NEAR(s.luminosity, 0.1 + c.beam, 1e-6);
    }
}

TEST_F(BeamShaderTest, ALightOnceFoundStaysWhenNoneMatchesOrTheTablesAreMissing) {
    LoadedShader shader(module, server, 3);
    shader.loadText(block("1 255 255 255", "Key"));
    shader.newTime(1, 0.0);
    auto beam = [&] {
        RayStubs rays;
        rays.script.castDistance = 250;
        ShadingSample s = sample();
        shader.evaluate(s);
        return s.color[0] - 0.25;
    };
    // No light is named "Nobody", so the "Key" found at the first newTime is kept and the beam
    // stays 1.
    shader.loadText(block("1 255 255 255", "Nobody"));
    shader.newTime(2, 0.1);
    EXPECT_NEAR(beam(), 1, 1e-6);
    // With either info global absent during newTime, "Fill" cannot be looked up, so "Key" remains.
    // The global is restored before the beam is measured, so only the lookup was affected.
    for (const char* missing : {itemInfoGlobal, lightInfoGlobal}) {
        SCOPED_TRACE(missing);
        host.globals.setAbsent(missing);
        shader.loadText(block("1 255 255 255", "Fill"));
        shader.newTime(3, 0.2);
        host.globals.setAbsent(missing, false);
        EXPECT_NEAR(beam(), 1, 1e-6);
    }
}

// ---- The server and its block
// -----------------------------------------------------------------------

TEST_F(BeamShaderTest, SharesTheFiltersDescriptionAndTakesVersionThreeOnly) {
    LoadedShader shader(module, server, 3);
    EXPECT_EQ(shader.flags(), 0x446);
    HandlerTable filter{};
    ASSERT_EQ(
        module.activate(pixelFilterHandlerClass, server, 3, StandInHost::globalFunc(), &filter),
        activateOK);
    // The shader and the filter hand out the same description function pointer.
    EXPECT_EQ(shader.callbacks().description, filter.pixelFilter.description);
    EXPECT_STREQ(shader.callbacks().description(shader.instance()), "VelaLight Beam");
    HandlerTable table{};
    // The shader class is activated only at version 3, so version 2 is refused.
    EXPECT_EQ(module.activate(shaderHandlerClass, server, 2, StandInHost::globalFunc(), &table),
              activateRefused);
}

TEST_F(BeamShaderTest, TheDefaultBlockIsThreeRecordsOpeningWithTheFiltersFogLine) {
    LoadedShader shader(module, server, 3);
    TextSaveStream out;
    shader.callbacks().save(shader.instance(), out.record());
    // The default fog is density 1 with white byte-scale fog, no envelopes, and empty comment and
    // light texts.
    EXPECT_EQ(out.lines(), (Lines{"1 255 255 255 1  0 0", "//", "//"}));
    // Each record is written with a count of 512.
    for (const StreamWrite& write : out.writes()) EXPECT_EQ(write.count, 512);

    HandlerTable filter{};
    module.activate(pixelFilterHandlerClass, server, 3, StandInHost::globalFunc(), &filter);
    void* instance = filter.pixelFilter.create();
    TextSaveStream filterOut;
    filter.pixelFilter.save(instance, filterOut.record());
    filter.pixelFilter.destroy(instance);
    // The shader's first record holds the same bytes as the filter's first record.
    EXPECT_EQ(filterOut.writes().front().bytes, out.writes().front().bytes);
}

TEST_F(BeamShaderTest, ABlockReadsBackWithBothEnvelopesAndUnreadableFlagsRemoveThem) {
    host.globals.clearLog();
    {
        LoadedShader shader(module, server, 3);
        // Two envelopes are supplied: the first with one channel of one key, and the second with
        // three channels of one key each, matching the "1 1" flags loaded next.
        host.envelopes.supplyOnLoad({{{{0, 2}}}, {{{0, 10}}, {{0, 20}}, {{0, 30}}}});
        shader.loadText({"2.5 10 20 30 0  1 1", "//a note", "//Key"});
        const Lines saved = shader.saveText();
        EXPECT_GT(saved.size(), 3u) << "the two envelopes' blocks follow";
        EXPECT_EQ(Lines(saved.begin(), saved.begin() + 3),
                  (Lines{"2.5 10 20 30 0  1 1", "//a note", "//Key"}));
        LoadedShader copy(module, server, 3);
        copy.loadText(saved);
        // Saving and reloading gives identical lines, envelope blocks included.
        EXPECT_EQ(copy.saveText(), saved);
        // Each of the two shaders holds two envelopes, so four are alive.
        EXPECT_EQ(host.envelopes.alive().size(), 4u);

        // A scale and flags that cannot be read count as 0: unit scale, and no envelopes.
        copy.loadText({"0.5 0.25 0.5 1 x  1 1", "//", "//"});
        // The envelope flags after the unreadable field come back 0 even though the line holds "1
        // 1", so the copy's envelopes are dropped.
        EXPECT_EQ(copy.saveText(), (Lines{"0.5 0.25 0.5 1 0  0 0", "//", "//"}));
        // Lines too short for their "//" give the empty texts.
        copy.loadText({"1 1 1 1 1  0 0", "/", ""});
        EXPECT_EQ(copy.saveText(), (Lines{"1 1 1 1 1  0 0", "//", "//"}));
    }
    // Four acquires matched by four releases show that each handler acquired for an envelope was
    // given back once both shaders were out of scope.
    EXPECT_EQ(host.globals.acquires(envelopeHandlerGlobal), 4);
    EXPECT_EQ(host.globals.releases(envelopeHandlerGlobal), 4);
}

// ---- The demo
// -------------------------------------------------------------------------------------

TEST_F(BeamShaderTest, TheDemoPillarGlowsMostWhereItIsThickest) {
    RenderLog log;
    const FrameBuffers frame = renderExample("beam_glow.json", log);
    EXPECT_TRUE(log.errors.empty());
    // Across the turned pillar at mid height: through its middle the view crosses most of it.
    const int middle = frame.pixel(245, 180)[0];
    EXPECT_GT(middle, 2 * frame.pixel(195, 180)[0]);
    EXPECT_GT(middle, 2 * frame.pixel(292, 180)[0]);
    EXPECT_GT(frame.pixel(420, 240)[0], frame.pixel(365, 240)[0]) << "and through the sphere's";
}

}  // namespace
