// VelaLandscape_Landscape through the loaded module: its settings block byte for byte, the mix of
// its six terms on samples made by the shader fixture, and what it does without the services a
// host may lack.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/renderer.h"
#include "host/scene.h"
#include "host/streams.h"
#include "landscape/noise.h"
#include "landscape/probe_service.h"
#include "library/settings_io.h"
#include "tests/host/shader_sample.h"
#include "tests/landscape/landscape_settings.h"

namespace {

constexpr char server[] = "VelaLandscape_Landscape";

std::vector<unsigned char> words(std::initializer_list<std::uint32_t> list) {
    std::vector<unsigned char> bytes;
    for (std::uint32_t w : list) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back((w >> shift) & 0xFF);
    }
    return bytes;
}

// ---- The host: a scene with a camera, a ground object and one outside the list -------------

constexpr char sceneText[] = R"({
    "frame": {"width": 4, "height": 4},
    "surfaces": [{"name": "Snow"}],
    "items": [
        {"type": "camera", "name": "Camera", "position": [0, 2, -10]},
        {"type": "object", "name": "Parent", "shape": "sphere", "surface": "Snow",
         "rotation": [0.5, 0, 0]},
        {"type": "object", "name": "Ground", "shape": "plane", "surface": "Snow",
         "parent": "Parent", "rotation": [0.25, 0.4, -0.3]},
        {"type": "object", "name": "Preview", "shape": "sphere", "surface": "Snow",
         "listed": false}
    ]})";

struct LandscapeTest : ::testing::Test {
    void TearDown() override {
        EXPECT_TRUE(host.envelopes.alive().empty());
        EXPECT_TRUE(host.globals.unreleased().empty());
        EXPECT_TRUE(host.globals.errors().empty());
    }

    // An instance loaded from the settings and given its frame at time 0.
    std::unique_ptr<LoadedShader> shader(const Settings& settings,
                                         std::vector<std::vector<EnvelopeChannel>> keys = {}) {
        auto s = std::make_unique<LoadedShader>(landscape, server);
        host.envelopes.supplyOnLoad(std::move(keys));
        s->load(settings.block());
        EXPECT_EQ(host.envelopes.dropUnusedSupplies(), 0u);
        s->newTime(1, 0.0);
        return s;
    }

    // The transparency the shader leaves on the sample, with the fixture's diff checked.
    double transparencyOf(const LoadedShader& s, ShadingSample sample) {
        const SampleRun run = s.evaluate(sample);
        EXPECT_TRUE(run.unannounced.empty()) << run.unannounced.front();
        return sample.transparency;
    }

    StandInHost host;
    Module landscape{"VelaLandscape"};
    ServedScene scene{host, sceneText};
    RayStubs rays;
};

// ---- Activation, flags, settings --------------------------------------------------------------

TEST_F(LandscapeTest, AnswersItsFlagsAndName) {
    LoadedShader s(landscape, server);
    EXPECT_EQ(s.flags(), 0x440);
    EXPECT_STREQ(s.callbacks().description(s.instance()), "VelaLandscape Landscape");
    EXPECT_EQ(s.callbacks().init(s.instance()), 0);
    host.globals.setAbsent("Product Info");
    HandlerTable table{};
    EXPECT_EQ(landscape.activate("ShaderHandler", server, 2, StandInHost::globalFunc(), &table), 1);
}

TEST_F(LandscapeTest, TheDefaultBlockIsTheCommentThenThirtyNineWords) {
    LoadedShader s(landscape, server);
    std::vector<unsigned char> expected(512, 0);
    const std::vector<unsigned char> fields = words({
        0, 0,                                                           // blur, world coordinates
        0, 0x3F000000, 0x3E800000,                                      // stain 0.5, 0.25
        0, 0x3F000000, 0x41A00000, 0x3F000000, 0,          0x3F800000,  // shape noise, scale 20
        0, 0x3F000000, 0x40000000, 0x3F000000, 0,          0x3F800000,  // positional noise, 2
        0, 0,          0x3F000000, 0x42B40000,                          // slope, angle 90
        0, 1,          0,          0,          0,          0x3F000000,  // image: alpha picked
        0, 0,          0,          0x3F800000, 0x3F000000,              // height, spread 1
        0, 0,          0,          0,          0,          0,          0,  // no envelopes
    });
    expected.insert(expected.end(), fields.begin(), fields.end());
    EXPECT_EQ(s.save(), expected);
}

TEST_F(LandscapeTest, EnvelopesRoundTripAndAPresentWordOfZeroClearsOne) {
    Settings settings;
    settings.comment = std::string(600, 'c');  // cut to 511
    settings.heightActive = 1;
    settings.present[5] = settings.present[6] = 1;
    const std::vector<std::vector<EnvelopeChannel>> keys = {
        {{{0, 0.75}}, {{0, 2}}, {{0, 3}}},  // height: influence, height, spread
        {{{0, 1}}, {{0, 45}}},              // slope: influence, angle
    };
    auto s = shader(settings, keys);
    const std::vector<unsigned char> saved = s->save();
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 511), std::string(511, 'c'));
    EXPECT_EQ(saved[511], 0);
    const std::vector<unsigned char> fields(saved.begin() + 512, saved.begin() + 512 + 39 * 4);
    settings.comment.resize(511);
    std::vector<unsigned char> expected = settings.block();
    EXPECT_EQ(fields, std::vector<unsigned char>(expected.begin() + 512, expected.end()));
    EXPECT_GT(saved.size(), expected.size());  // the two envelope blocks follow

    LoadedShader copy(landscape, server);
    copy.load(saved);
    EXPECT_EQ(copy.save(), saved);
    EXPECT_EQ(host.envelopes.alive().size(), 4u);

    // The height envelope drives the numbers: height 2 and spread 3 at influence 0.75.
    copy.newTime(1, 0.0);
    EXPECT_DOUBLE_EQ(transparencyOf(copy, makeSample({.worldPosition = {0, 3.5, 0}})), 1.0);

    // A block whose present words are 0 clears the envelopes the instance held.
    copy.load(Settings{}.block());
    EXPECT_EQ(host.envelopes.alive().size(), 2u);
    EXPECT_EQ(copy.save(), Settings{}.block());
}

TEST_F(LandscapeTest, ABlockCutShortKeepsWhatItDoesNotReach) {
    Settings settings;
    settings.blur = 0.25f;
    settings.heightActive = 1;
    settings.height = 7;
    auto s = shader(settings);
    Settings other;
    other.blur = 0.5f;
    other.stainActive = 1;
    std::vector<unsigned char> cut = other.block();
    cut.resize(512 + 4 * 4 + 2);  // blur, world, stain's active and influence, half a word
    s->load(cut);
    Settings expected = settings;
    expected.blur = 0.5f;
    expected.stainActive = 1;
    EXPECT_EQ(s->save(), expected.block());
    s->load({});
    EXPECT_EQ(s->save(), expected.block());
}

TEST_F(LandscapeTest, WithoutTheHostsEnvelopesThereIsNoInstance) {
    host.globals.setAbsent("EnvelopeHandler");
    HandlerTable table{};
    ASSERT_EQ(landscape.activate("ShaderHandler", server, 2, StandInHost::globalFunc(), &table), 0);
    EXPECT_EQ(table.shader.create(), nullptr);
}

TEST_F(LandscapeTest, EnvelopeAcquiresBalanceOverCreateCopyAndDestroy) {
    {
        LoadedShader a(landscape, server);
        LoadedShader b(landscape, server);
        EXPECT_EQ(a.callbacks().copy(a.instance(), b.instance()), 0);
        EXPECT_EQ(host.globals.acquires("EnvelopeHandler"), 14);
    }
    EXPECT_EQ(host.globals.releases("EnvelopeHandler"), 14);
}

// ---- Coverage: the terms and their mix --------------------------------------------------------

TEST_F(LandscapeTest, TheTermsMixAsWorkedByHand) {
    struct Case {
        const char* what;
        Settings settings;
        SampleSpec sample;
        double transparency;
        bool withoutServices = false;
    };
    auto with = [](auto change) {
        Settings s;
        change(s);
        return s;
    };
    const Vector up(0, 1, 0), wall(1, 0, 0);
    const Case cases[] = {
        {"no term active", {}, {}, 0},
        {"every active term of influence 0",
         with([](Settings& s) {
             s.heightActive = s.slopeActive = s.stainActive = 1;
             s.heightInfluence = s.slopeInfluence = s.stainInfluence = 0;
         }),
         {.worldPosition = {0, 5, 0}},
         0},
        {"height at 0.5: mix 0.5 beyond blur 0.5",
         with([](Settings& s) {
             s.heightActive = 1;
             s.heightInfluence = 1;
             s.blur = 0.5f;
         }),
         {.worldPosition = {0, 0.5, 0}},
         1},
        {"height at 0.5: mix 0.5 inside blur 1",
         with([](Settings& s) {
             s.heightActive = 1;
             s.heightInfluence = 1;
             s.blur = 1;
         }),
         {.worldPosition = {0, 0.5, 0}},
         0.75},
        {"height at -2: mix -1",
         with([](Settings& s) {
             s.heightActive = 1;
             s.heightInfluence = 1;
             s.blur = 0.5f;
         }),
         {.worldPosition = {0, -2, 0}},
         0},
        {"slope on a floor: 1",
         with([](Settings& s) { s.slopeActive = 1; }),
         {.worldNormal = up},
         1},
        {"slope on a wall: 0, which blur 0 keeps opaque",
         with([](Settings& s) { s.slopeActive = 1; }),
         {.worldNormal = wall},
         0},
        {"slope on a wall inside blur 1: 0.5",
         with([](Settings& s) {
             s.slopeActive = 1;
             s.blur = 1;
         }),
         {.worldNormal = wall},
         0.5},
        {"slope upside down on a floor: -1",
         with([](Settings& s) {
             s.slopeActive = s.slopeUpsideDown = 1;
             s.blur = 1;
         }),
         {.worldNormal = up},
         0},
        // a = 45 degrees: (90 - 45 + 90) / 180 x 2 - 1 = 0.5, then (0.5 + 1) / 2.
        {"slope at 45 degrees: 0.5",
         with([](Settings& s) {
             s.slopeActive = 1;
             s.blur = 1;
         }),
         {.worldNormal = {0, std::sqrt(0.5), std::sqrt(0.5)}},
         0.75},
        {"a floor's normal a hair beyond unit length",
         with([](Settings& s) {
             s.slopeActive = 1;
             s.blur = 1;
         }),
         {.worldNormal = {0, 1.0000001, 0}},
         1},
        // (0.5 x 0 + 0.5 x 1) / (0.5 + 0.5) = 0.5.
        {"image without a channel beside height 1",
         with([](Settings& s) {
             s.imageActive = 1;
             s.alpha = 0;
             s.heightActive = 1;
             s.blur = 1;
         }),
         {.worldPosition = {0, 5, 0}},
         0.75},
        // (2 x 0.75 - 1) + (2 x 0.25 - 1) = 0.
        {"image alpha and red",
         with([](Settings& s) {
             s.imageActive = s.red = 1;
             s.blur = 1;
         }),
         {.colour = {0.25, 0, 0}, .transparency = 0.75},
         0.5},
        // No service: t is the sample's transparency, 0.125 over 0..0.25 gives 0.
        {"stain without the service",
         with([](Settings& s) {
             s.stainActive = 1;
             s.blur = 1;
         }),
         {.transparency = 0.125},
         0.5,
         true},
        {"stain whose probe meets nothing: -1",
         with([](Settings& s) {
             s.stainActive = 1;
             s.blur = 1;
         }),
         {.transparency = 0.125},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.globals.setAbsent("VelaTools_Services", c.withoutServices);
        auto s = shader(c.settings);
        SampleSpec spec = c.sample;
        spec.object = scene.item("Ground");
        EXPECT_DOUBLE_EQ(transparencyOf(*s, makeSample(spec)), c.transparency);
    }
}

TEST_F(LandscapeTest, TheStainProbesTowardsTheCameraAndANonSceneObjectProbesNothing) {
    Settings settings;
    settings.stainActive = 1;
    settings.blur = 1;
    auto s = shader(settings);

    // The probe goes from the world position towards the camera through the shade function.
    ShadingSample ground =
        makeSample({.worldPosition = {0, 2, 0}, .object = scene.item("Ground"), .transparency = 1});
    EXPECT_DOUBLE_EQ(transparencyOf(*s, ground), 0.0);
    ASSERT_EQ(rays.calls.size(), 1u);
    EXPECT_EQ(rays.calls[0].function, RayCall::shade);
    EXPECT_EQ(rays.calls[0].position.y, 2.0);
    EXPECT_EQ(rays.calls[0].direction.z, -1.0);

    // A surface that carries a marker lies in between: t stays the sample's transparency, 1.
    HandlerTable table{};
    ASSERT_EQ(landscape.activate("ShaderHandler", "VelaTools_Stain", 2, StandInHost::globalFunc(),
                                 &table),
              0);
    void* marker = table.shader.create();
    rays.script.shadeDistance = 4;
    rays.script.shading = [&](ShadingSample& out) { table.shader.evaluate(marker, &out); };
    EXPECT_DOUBLE_EQ(transparencyOf(*s, ground), 1.0);

    // Outside the scene the shade function is cleared first: no probe, value -1.
    rays.calls.clear();
    ShadingSample preview = makeSample({.object = scene.item("Preview"), .transparency = 1});
    const SampleRun run = s->evaluate(preview);
    EXPECT_EQ(preview.shade, nullptr);
    EXPECT_EQ(preview.transparency, 0.0);
    EXPECT_TRUE(run.unannounced.empty());
    EXPECT_TRUE(rays.calls.empty());
    table.shader.destroy(marker);
}

TEST_F(LandscapeTest, WhileAProbeIsInFlightTheSampleIsUntouched) {
    Settings settings;
    settings.heightActive = 1;
    auto s = shader(settings);
    // The probe service's own shade call: the Landscape shader is the surface being probed.
    const auto* service = static_cast<const ProbeService*>(
        host.globals.lookup("VelaTools_Services", globalTransient));
    ASSERT_NE(service, nullptr);
    std::vector<std::string> changed = {"not run"};
    rays.script.shadeDistance = 1;
    rays.script.shading = [&](ShadingSample&) {
        ShadingSample probed =
            makeSample({.worldPosition = {0, 5, 0}, .object = scene.item("Ground")});
        changed = s->evaluate(probed).changed;
    };
    ShadingSample from = makeSample({});
    const double origin[3] = {0, 0, 0}, target[3] = {0, 0, 5};
    service->probe(origin, from.shade, target, nullptr);
    EXPECT_TRUE(changed.empty());
}

TEST_F(LandscapeTest, AnEnvelopeKeepsTheGroupsFlagsAsSaved) {
    Settings settings;
    settings.slopeActive = 1;
    settings.slopeUpsideDown = 1;
    settings.blur = 1;
    settings.present[6] = 1;
    auto s = shader(settings, {{{{0, 1}}, {{0, 90}}}});
    // Upside down on a floor still: -1.
    EXPECT_DOUBLE_EQ(transparencyOf(*s, makeSample({.object = scene.item("Ground")})), 0.0);
}

// Ground sits under Parent: heading 0.75, pitch 0.4 and bank -0.3 summed. A normal that the
// object's own turn (bank about Z negated, pitch about X, heading about Y) makes of its +Y is +Y
// again in object space, a floor: slope 1.
TEST_F(LandscapeTest, ObjectModeTurnsTheNormalBackThroughTheSummedRotation) {
    Settings settings;
    settings.world = 0;
    settings.slopeActive = 1;
    settings.blur = 1;
    auto s = shader(settings);
    Vector n(0, 1, 0);
    const double negBank = 0.3, pitch = 0.4, heading = 0.75;
    n.rotateZRadians(&negBank);
    n.rotateXRadians(&pitch);
    n.rotateYRadians(&heading);
    const ShadingSample sample = makeSample({.worldNormal = n, .object = scene.item("Ground")});
    EXPECT_NEAR(transparencyOf(*s, sample), 1.0, 1e-6);
    settings.world = 1;
    auto world = shader(settings);
    EXPECT_LT(transparencyOf(*world, sample), 0.9);  // the world normal is sloped
}

TEST_F(LandscapeTest, PositionalNoiseIsTheFractalSumAtTheScaledPoint) {
    Settings settings;
    settings.positional.active = 1;
    settings.positional.influence = 1;
    settings.positional.scale = 2;
    settings.positional.yScale = 0.5f;
    settings.positional.coverage = 0.125f;
    settings.blur = 8;
    auto s = shader(settings);
    FractalTable* table = fractalTableCreate(2, (1 - 0.5) * 2, 10);
    const double mix = 2 * fractalSum(table, {1.3 / 2, 0.7 / 1, -2.1 / 2}) + 0.125;
    const ShadingSample sample =
        makeSample({.worldPosition = {1.3, 0.7, -2.1}, .object = scene.item("Ground")});
    EXPECT_DOUBLE_EQ(transparencyOf(*s, sample), (mix + 8) / 16);
    EXPECT_NE(mix, 0.125);

    // A scale of 0 leaves the coordinates undivided; Y scale 0 leaves y undivided.
    settings.positional.scale = 0;
    auto unscaled = shader(settings);
    const double plain = 2 * fractalSum(table, {1.3, 0.7, -2.1}) + 0.125;
    EXPECT_DOUBLE_EQ(transparencyOf(*unscaled, sample), (plain + 8) / 16);
    settings.positional.scale = 2;
    settings.positional.yScale = 0;
    auto flat = shader(settings);
    const double yPlain = 2 * fractalSum(table, {1.3 / 2, 0.7, -2.1 / 2}) + 0.125;
    EXPECT_DOUBLE_EQ(transparencyOf(*flat, sample), (yPlain + 8) / 16);
    fractalTableFree(table);

    // A copy before its own new-time has no table: the noise term is its coverage alone.
    LoadedShader copy(landscape, server);
    s->callbacks().copy(s->instance(), copy.instance());
    EXPECT_DOUBLE_EQ(transparencyOf(copy, sample), (0.125 + 8) / 16);
}

TEST_F(LandscapeTest, NonFinitePointsAndMissingGlobalsCrashNothing) {
    Settings settings;
    settings.world = 0;
    settings.heightActive = settings.slopeActive = settings.stainActive = 1;
    settings.positional.active = settings.shape.active = 1;
    settings.blur = 1;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto s = shader(settings);
    for (const Vector& p : {Vector(nan, 0, 0), Vector(0, inf, -inf)}) {
        ShadingSample sample = makeSample({.objectPosition = p,
                                           .worldPosition = p,
                                           .worldNormal = p,
                                           .object = scene.item("Ground")});
        s->evaluate(sample);
        EXPECT_GE(sample.transparency, 0.0);
        EXPECT_LE(sample.transparency, 1.0);
    }
    // A frame without the item queries puts the camera at the origin, and the stain still
    // probes towards it.
    host.globals.setAbsent("LW Item Info");
    s->newTime(2, 0.1);
    host.globals.setAbsent("LW Item Info", false);
    rays.calls.clear();
    ShadingSample sample =
        makeSample({.worldPosition = {0, 0, -3}, .object = scene.item("Ground")});
    s->evaluate(sample);
    ASSERT_FALSE(rays.calls.empty());
    EXPECT_EQ(rays.calls.back().function, RayCall::shade);
    EXPECT_EQ(rays.calls.back().direction.z, 1.0);
}

}  // namespace

namespace {

// The demo, small: the shader keeps to its flags, and both layers show, snow on the heights and
// rock on the low ground.
TEST(LandscapeDemo, TheSnowThinsToShowTheRockBeneath) {
    StandInHost host;
    Scene scene = loadScene(std::string(VELA_EXAMPLES_DIR) + "/terrain_snow.json");
    scene.width = 80;
    scene.height = 60;
    Renderer renderer(scene, host);
    const FrameBuffers frame = renderer.renderFrame(scene.firstFrame);
    EXPECT_TRUE(renderer.log().errors.empty());
    int snow = 0, rock = 0;
    for (int y = 0; y < scene.height; ++y) {
        for (int x = 0; x < scene.width; ++x) {
            const std::uint8_t* p = frame.pixel(x, y);
            if (p[0] > 200 && p[2] > 200) ++snow;
            if (p[0] < 200 && p[0] > p[2] + 20) ++rock;
        }
    }
    EXPECT_GT(snow, 400);
    EXPECT_GT(rock, 1000);
}

}  // namespace
