// VelaWorkbench_Distortion through the loaded module: the bent directions on the sample fixture,
// worked by hand; the amount's envelope read at the frame number; the camera from the host's
// queries; its text block with the comment alone and the envelope after it; its callbacks; and
// the two lens demos.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/loader.h"
#include "host/scene_services.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "tests/end_marking_stream.h"
#include "tests/host/shader_sample.h"
#include "tests/loaded_handler.h"
#include "tests/render_example.h"

namespace {
using Lines = std::vector<std::string>;

constexpr char server[] = "VelaWorkbench_Distortion";

// A camera and one object to shade.
std::string sceneText(const std::string& position, const std::string& rotation = "[0, 0, 0]") {
    return R"({"frame": {"width": 4, "height": 4, "fps": 30},
        "surfaces": [{"name": "Screen"}],
        "items": [{"type": "camera", "name": "Camera", "position": )" +
           position + R"(, "rotation": )" + rotation + R"(},
                  {"type": "object", "name": "Card", "shape": "card", "surface": "Screen"},
                  {"type": "object", "name": "Aside", "shape": "card", "surface": "Screen",
                   "listed": false}]})";
}

struct DistortionTest : ::testing::Test {
    void TearDown() override { expectNothingLeft(host); }

    // The one call the shader made of the ray functions for a sample of the card at the point.
    RayCall traced(const LoadedShader& shader, const ServedScene& scene, const Vector& point) {
        RayStubs rays;
        rays.script.traceDistance = 3;
        rays.script.traceColour = {0.2, 0.4, 0.6};
        ShadingSample s = makeSample({.worldPosition = point,
                                      .object = scene.item("Card"),
                                      .luminosity = 0.1,
                                      .diffuse = 0.7,
                                      .specular = 0.3});
        const SampleRun run = shader.evaluate(s);
        EXPECT_TRUE(run.unannounced.empty());
        EXPECT_EQ(s.color[1], 0.4);
        EXPECT_EQ(s.luminosity, 1.0);
        EXPECT_EQ(s.diffuse, 0.0);
        EXPECT_EQ(s.specular, 0.0);
        EXPECT_EQ(rays.calls.size(), 1u);
        if (rays.calls.empty()) return {};
        EXPECT_EQ(rays.calls[0].function, RayCall::trace);
        return rays.calls[0];
    }

    StandInHost host;
    Module module{"VelaWorkbench"};
};

void expectNear(const Vector& v, const Vector& expected, double tolerance = 1e-12) {
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

// ---- The lens ---------------------------------------------------------------------------------

TEST_F(DistortionTest, DirectionsBentByTheLens) {
    // 45 degrees off the axis r = 1: k = 1 + or - amount / 4 scales x, then the direction is
    // normalised: (1.25, 0, 1) / 1.600781..., (0.75, 0, 1) / 1.25, (2, 0, 1) / sqrt 5.
    const double barrel1 = 1 / std::sqrt(2.5625);
    const Vector barrel(1.25 * barrel1, 0, barrel1), pinCushion(0.6, 0, 0.8);
    const Vector downAndOut(0, -2 / std::sqrt(5.0), 1 / std::sqrt(5.0));
    struct Case {
        const char* what;
        const char* block;
        Vector point, direction;
        const char* camera = "[0, 0, 0]";
        const char* rotation = "[0, 0, 0]";
    };
    const Case cases[] = {
        {"barrel at amount 1, 45 degrees off the axis", "1 0 0", {1, 0, 1}, barrel},
        {"pin-cushion at amount 1", "1 1 0", {1, 0, 1}, pinCushion},
        {"barrel at amount 4: k = 2", "4 0 0", {0, -3, 3}, downAndOut},
        {"pin-cushion at amount 4: k = 0, along the view axis", "4 1 0", {1, 0, 1}, {0, 0, 1}},
        {"any type but 0 is a pin-cushion", "1 7 0", {1, 0, 1}, pinCushion},
        {"a point on the axis goes straight on", "4 0 0", {0, 0, 5}, {0, 0, 1}},
        {"amount 0 is the undistorted direction",
         "0 0 0",
         {1, 2, 3},
         Vector(1, 2, 3) * (1 / std::sqrt(14.0))},
        {"a camera away from the origin", "1 0 0", {3, 1, 3}, barrel, "[2, 1, 2]"},
        {"a bank of pi / 4 bends as a bank of 0",
         "1 0 0",
         {1, 0, 1},
         barrel,
         "[0, 0, 0]",
         "[0, 0, 0.7853981633974483]"},
        {"a point square to the view axis goes undistorted", "4 0 0", {2, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ServedScene scene(host, sceneText(c.camera, c.rotation));
        LoadedShader shader(module, server);
        shader.loadText({c.block, ""});
        shader.newTime(1, 0.0);
        const RayCall call = traced(shader, scene, c.point);
        expectNear(call.position, SceneServices::positionOf(scene.scene.items[0], 0));
        expectNear(call.direction, c.direction);
    }
}

// The camera's angles go into degrees by a factor a little above 180 / pi: a camera turned a
// quarter by heading bends as one turned 90.0000767 degrees.
TEST_F(DistortionTest, TheDegreeFactorTurnsTheCameraALittleFurther) {
    const ServedScene scene(host, sceneText("[0, 0, 0]", "[1.5707963267948966, 0, 0]"));
    LoadedShader shader(module, server);
    shader.loadText({"1 0 0", ""});
    shader.newTime(1, 0.0);
    // The view axis is +x; (1, 0, -1) lies 45 degrees off it, bent out to (1, 0, -1.25).
    const double barrel1 = 1 / std::sqrt(2.5625);
    const Vector turned(barrel1, 0, -1.25 * barrel1);
    const RayCall call = traced(shader, scene, {1, 0, -1});
    expectNear(call.direction, turned, 1e-5);
    EXPECT_GT(std::abs(call.direction.x - turned.x) + std::abs(call.direction.z - turned.z), 1e-8)
        << "not exactly the turned answer";
}

// Keys are set in frames: frame 12 of a 30 frames a second scene reads the envelope at 12.
TEST_F(DistortionTest, TheAmountEnvelopeIsReadAtTheFrameNumber) {
    const ServedScene scene(host, sceneText("[0, 0, 0]"));
    LoadedShader shader(module, server);
    // From 0 at 0 to 8 at 24: 4 at 12, but 0.13 at the frame's time 0.4.
    host.envelopes.supplyOnLoad({{{{0, 0}, {24, 8}}}});
    shader.loadText({"0 0 1", ""});
    shader.newTime(12, 12.0 / 30);
    const RayCall call = traced(shader, scene, {0, -3, 3});
    expectNear(call.direction, {0, -2 / std::sqrt(5.0), 1 / std::sqrt(5.0)});
}

TEST_F(DistortionTest, WhatTheHostDoesNotGiveIsKept) {
    // A turned camera away from the origin, then a frame without "LW Item Info 2": the camera
    // stays where it was, and stands unturned.
    const ServedScene scene(host, sceneText("[1, 1, 1]", "[1.5707963267948966, 0, 0]"));
    LoadedShader shader(module, server);
    shader.loadText({"1 0 0", ""});
    shader.newTime(1, 0.0);
    host.globals.setAbsent(itemInfo2Global);
    shader.newTime(2, 1.0 / 30);
    const double barrel1 = 1 / std::sqrt(2.5625);
    const RayCall call = traced(shader, scene, {2, 1, 2});
    expectNear(call.position, {1, 1, 1});
    expectNear(call.direction, {1.25 * barrel1, 0, barrel1});
}

TEST_F(DistortionTest, BeforeTheFirstNewTimeTheStoredAmountAndAnUnturnedCameraAtTheOrigin) {
    const ServedScene scene(host, sceneText("[5, 5, 5]"));
    LoadedShader shader(module, server);
    shader.loadText({"4 1 0", ""});
    const RayCall call = traced(shader, scene, {1, 0, 1});
    expectNear(call.position, {0, 0, 0});
    // Pin-cushion at the amount create set, 1, not at the loaded 4.
    expectNear(call.direction, {0.6, 0, 0.8});
}

// At the camera itself there is no direction to trace: nothing is written. Outside the scene
// nothing is either.
TEST_F(DistortionTest, NoRayAtTheCameraNorForObjectsOutsideTheScene) {
    const ServedScene scene(host, sceneText("[1, 2, 3]"));
    LoadedShader shader(module, server);
    shader.newTime(1, 0.0);
    RayStubs rays;
    const ShadingSample samples[] = {
        makeSample({.worldPosition = {1, 2, 3}, .object = scene.item("Card")}),
        makeSample({.worldPosition = {0, 0, 9}, .object = scene.item("Aside")}),
        makeSample({.worldPosition = {0, 0, 9}}),
    };
    for (const ShadingSample& given : samples) {
        ShadingSample s = given;
        shader.evaluate(s);
        EXPECT_EQ(std::memcmp(&s, &given, sizeof s), 0);
    }
    EXPECT_TRUE(rays.calls.empty());
}

// ---- Settings block ---------------------------------------------------------------------------

TEST_F(DistortionTest, TheBlockValuesThenTheBareCommentThenTheEnvelope) {
    LoadedShader shader(module, server);
    TextSaveStream defaults;
    shader.callbacks().save(shader.instance(), defaults.record());
    ASSERT_EQ(defaults.writes().size(), 2u);
    std::vector<unsigned char> values(256, 0), comment(256, 0);
    std::memcpy(values.data(), "1 0 0", 5);
    EXPECT_EQ(defaults.writes()[0].bytes, values) << "the default block, byte for byte";
    EXPECT_EQ(defaults.writes()[1].bytes, comment);

    shader.loadText({"0.5 1 0", "abc"});
    EXPECT_EQ(shader.saveText(), (Lines{"0.5 1 0", "abc"})) << "the comment without //";

    // Flag 1: the envelope's block follows the comment line, and goes round again.
    host.envelopes.supplyOnLoad({{{{1, 0.4}, {3, 1.6}}}});
    shader.loadText({"2 0 1", "keyed"});
    const Lines keyed = shader.saveText();
    ASSERT_GT(keyed.size(), 2u);
    EXPECT_EQ(keyed[0], "2 0 1");
    EXPECT_EQ(keyed[1], "keyed");
    LoadedShader copy(module, server);
    copy.loadText(keyed);
    EXPECT_EQ(copy.saveText(), keyed) << "the envelope read back from its own block";

    struct Case {
        const char* what;
        Lines block;
        Lines saved;
    };
    const std::string longest(255, 'x');
    const Case cases[] = {
        {"a values line that fails before its flag: no envelope, the comment read",
         {"2 x 1", "still here"},
         {"2 0 0", "still here"}},
        {"a stored flag 0 removes the envelope", {"3 1 0", "flat"}, {"3 1 0", "flat"}},
        {"the comment up to its line feed, cut after 255 characters",
         {"1 0 0", longest + "yz"},
         {"1 0 0", longest}},
        // The stand-in answers 0 past the end, as for an empty line: the comment is as read.
        {"a block cut short after its values", {"1.5 1 0"}, {"1.5 1 0", ""}},
    };
    const auto animated = [&](LoadedShader& shader) {
        host.envelopes.supplyOnLoad({{{{1, 0.4}, {3, 1.6}}}});
        shader.loadText({"2 0 1", "keyed"});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedShader shader(module, server);
        animated(shader);
        shader.loadText(c.block);
        const Lines saved = shader.saveText();
        ASSERT_GE(saved.size(), 2u);
        EXPECT_EQ(Lines(saved.begin(), saved.begin() + 2), c.saved);
        EXPECT_EQ(saved.size() > 2, c.saved[0].back() == '1') << "the envelope's block";
    }

    // A host that marks the end of its data has the block keep what it no longer holds.
    LoadedShader cutShort(module, server);
    animated(cutShort);
    EndMarkingTextStream marked({"1.5 1 0"});
    cutShort.callbacks().load(cutShort.instance(), marked.record());
    const Lines saved = cutShort.saveText();
    ASSERT_GE(saved.size(), 2u);
    EXPECT_EQ(Lines(saved.begin(), saved.begin() + 2), (Lines{"1.5 1 1", "keyed"}));
}

// ---- Callbacks --------------------------------------------------------------------------------

TEST_F(DistortionTest, CallbacksFlagsAndVersions) {
    HandlerTable table;
    EXPECT_EQ(module.activate(shaderHandlerClass, server, 3, StandInHost::globalFunc(), &table), 1);
    ASSERT_NO_FATAL_FAILURE(activateLoadedHandler(module, shaderHandlerClass, server, 2, table));
    const ShaderHandler& shader = table.shader;
    EXPECT_EQ(shader.flags(nullptr), 0x41E);
    EXPECT_STREQ(shader.description(nullptr), "VelaWorkbench Distortion");

    // The copy has an envelope of its own, and the frame's amount and camera.
    const ServedScene scene(host, sceneText("[1, 1, 1]"));
    void* from = shader.create();
    void* to = shader.create();
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    host.envelopes.supplyOnLoad({{{{0, 4}}}});
    TextLoadStream block({"0 1 1", "copied"});
    shader.load(from, block.record());
    shader.newTime(from, 1, 0.0);
    shader.copy(from, to);
    shader.destroy(from);
    EXPECT_EQ(host.envelopes.alive().size(), 1u) << "the copy's own envelope";
    RayStubs rays;
    ShadingSample s = makeSample({.worldPosition = {2, 1, 2}, .object = scene.item("Card")});
    shader.evaluate(to, &s);
    ASSERT_EQ(rays.calls.size(), 1u);
    expectNear(rays.calls[0].position, {1, 1, 1});
    expectNear(rays.calls[0].direction, {0, 0, 1});  // pin-cushion at the amount 4
    TextSaveStream saved;
    shader.save(to, saved.record());
    ASSERT_GT(saved.lines().size(), 2u);
    EXPECT_EQ(saved.lines()[1], "copied");
    shader.destroy(to);
    shader.destroy(nullptr);

    // Without envelopes there is no instance, and nothing stays acquired.
    host.globals.setAbsent(envelopeHandlerGlobal);
    EXPECT_EQ(shader.create(), nullptr);
    host.globals.setAbsent(envelopeHandlerGlobal, false);
}

// ---- The demos: a barrel and a pin-cushion lens -----------------------------------------------

// Through the lens the centre of the view is the plain camera's, and the edges are bent: the
// barrel and the pin-cushion each change the bottom rows, each in its own way.
TEST(DistortionDemo, TheLensesKeepTheCentreAndBendTheEdges) {
    RenderLog log;
    const FrameBuffers plain = renderExample("surroundings.json", log);
    std::vector<FrameBuffers> lenses;
    for (const char* demo : {"surroundings_barrel.json", "surroundings_pincushion.json"}) {
        SCOPED_TRACE(demo);
        lenses.push_back(renderExample(demo, log, 2));
        EXPECT_TRUE(log.errors.empty());
        EXPECT_EQ(log.refusedRays, 0u) << "no direction that is not finite";
        const FrameBuffers& lens = lenses.back();
        ASSERT_EQ(lens.width, plain.width);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(lens.pixel(240, 160)[i], plain.pixel(240, 160)[i], 1);
        }
    }
    // Pixels of the bottom 60 rows that differ by more than a few steps.
    const auto differing = [](const FrameBuffers& a, const FrameBuffers& b) {
        int count = 0;
        for (int y = a.height - 60; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                if (std::abs(a.pixel(x, y)[0] - b.pixel(x, y)[0]) > 8) ++count;
            }
        }
        return count;
    };
    const int bottom = 60 * plain.width;
    EXPECT_GT(differing(lenses[0], plain), bottom / 20) << "the barrel bends the floor";
    EXPECT_GT(differing(lenses[1], plain), bottom / 20) << "the pin-cushion bends the floor";
    EXPECT_GT(differing(lenses[0], lenses[1]), bottom / 20) << "each its own way";
}

}  // namespace
