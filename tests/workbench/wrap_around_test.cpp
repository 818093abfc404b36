// VelaWorkbench_WrapAround through the loaded module: the panorama's directions on the sample
// fixture, the frame's factors and camera from the host's queries, its one-line block, its
// callbacks, and the panorama demo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/loader.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "tests/end_marking_stream.h"
#include "tests/failing_allocation.h"
#include "tests/host/shader_sample.h"
#include "tests/loaded_handler.h"
#include "tests/render_example.h"

namespace {
using Lines = std::vector<std::string>;

constexpr char server[] = "VelaWorkbench_WrapAround";

// A camera and one object to shade, in a frame of the given size.
std::string sceneText(int width, int height, const std::string& camera = "[0, 0, 0]") {
    return R"({"frame": {"width": )" + std::to_string(width) + R"(, "height": )" +
           std::to_string(height) + R"(},
        "surfaces": [{"name": "Screen"}],
        "items": [{"type": "camera", "name": "Camera", "position": )" +
           camera + R"(},
                  {"type": "object", "name": "Card", "shape": "card", "surface": "Screen"},
                  {"type": "object", "name": "Aside", "shape": "card", "surface": "Screen",
                   "listed": false}]})";
}

struct WrapAroundTest : ::testing::Test {
    void TearDown() override { expectNothingLeft(host); }

    // A sample of the card at pixel (x, y), away from the camera.
    ShadingSample at(const ServedScene& scene, int x, int y, const char* object = "Card") const {
        return makeSample({.pixelX = x,
                           .pixelY = y,
                           .worldPosition = {0.25, 0.5, 2},
                           .object = scene.item(object),
                           .colour = {0.8, 0.8, 0.8},
                           .luminosity = 0.1,
                           .diffuse = 0.7,
                           .specular = 0.3});
    }

    StandInHost host;
    Module module{"VelaWorkbench"};
};

void expectDirection(const Vector& d, const Vector& expected) {
    EXPECT_NEAR(d.x, expected.x, 1e-12);
    EXPECT_NEAR(d.y, expected.y, 1e-12);
    EXPECT_NEAR(d.z, expected.z, 1e-12);
}

// ---- The panorama -----------------------------------------------------------------------------

TEST_F(WrapAroundTest, EachPixelLooksAlongItsHeadingAndPitch) {
    const double h = std::sqrt(0.5);
    // Heading 56.25 and pitch 22.5 degrees below the horizon: (cos p sin h, -sin p, cos p cos h).
    const Vector fractional(0.9238795325112867 * 0.8314696123025452, -0.3826834323650898,
                            0.9238795325112867 * 0.5555702330196022);
    struct Case {
        const char* what;
        int width, height, x, y;
        Vector expected;
    };
    const Case cases[] = {
        {"the centre looks level, behind the start", 360, 180, 180, 90, {0, 0, -1}},
        {"the top-left pixel looks straight up", 360, 180, 0, 0, {0, 1, 0}},
        {"the left edge's middle row looks along +z", 360, 180, 0, 90, {0, 0, 1}},
        {"a quarter across looks along +x", 360, 180, 90, 90, {1, 0, 0}},
        {"45 degrees round and up", 360, 180, 45, 45, {0.5, h, 0.5}},
        {"640 x 480: 0.5625 and 0.375 degrees a pixel", 640, 480, 100, 300, fractional},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ServedScene scene(host, sceneText(c.width, c.height));
        LoadedShader shader(module, server);
        shader.newTime(1, 0.0);
        RayStubs rays;
        rays.script.traceDistance = 3;
        rays.script.traceColour = {0.2, 0.4, 0.6};
        ShadingSample s = at(scene, c.x, c.y);
        const SampleRun run = shader.evaluate(s);
        EXPECT_TRUE(run.unannounced.empty());
        ASSERT_EQ(rays.calls.size(), 1u);
        EXPECT_EQ(rays.calls[0].function, RayCall::trace);
        EXPECT_EQ(rays.calls[0].position.length(), 0.0) << "from the camera";
        expectDirection(rays.calls[0].direction, c.expected);
        EXPECT_EQ(s.color[0], 0.2);
        EXPECT_EQ(s.color[1], 0.4);
        EXPECT_EQ(s.color[2], 0.6);
        EXPECT_EQ(s.luminosity, 1.0);
        EXPECT_EQ(s.diffuse, 0.0);
        EXPECT_EQ(s.specular, 0.0);
    }
}

// The camera's place at the frame's time is where every ray starts; its turn plays no part.
TEST_F(WrapAroundTest, TracesFromTheCameraWhateverItsRotation) {
    const ServedScene scene(host, R"({"frame": {"width": 360, "height": 180, "fps": 10},
        "surfaces": [{"name": "Screen"}],
        "items": [{"type": "camera", "name": "Camera", "rotation": [1, 0.5, 0.25],
                   "position": {"keys": [{"frame": 0, "value": [0, 0, 0]},
                                         {"frame": 10, "value": [2, 4, 6]}]}},
                  {"type": "object", "name": "Card", "shape": "card", "surface": "Screen"}]})");
    LoadedShader shader(module, server);
    shader.newTime(3, 0.5);
    RayStubs rays;
    ShadingSample s = at(scene, 90, 90);
    shader.evaluate(s);
    ASSERT_EQ(rays.calls.size(), 1u);
    const Vector& from = rays.calls[0].position;
    EXPECT_NEAR(from.x, 1, 1e-12);
    EXPECT_NEAR(from.y, 2, 1e-12);
    EXPECT_NEAR(from.z, 3, 1e-12);
    expectDirection(rays.calls[0].direction, {1, 0, 0});
}

// Missing queries or a frame without a size keep what the frame before gave.
TEST_F(WrapAroundTest, NewTimeKeepsThePreviousFrameWhereTheHostGivesNothing) {
    SceneInfoRecord noWidth{};
    noWidth.frameHeight = 180;
    struct Case {
        const char* what;
        const char* absent;
        SceneInfoRecord* served;
    };
    const Case cases[] = {{"no LW Scene Info", sceneInfoGlobal, nullptr},
                          {"a frame of width 0", nullptr, &noWidth},
                          {"no LW Item Info", itemInfoGlobal, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServedScene scene(host, sceneText(360, 180, "[1, 2, 3]"));
        LoadedShader shader(module, server);
        shader.newTime(1, 0.0);
        const ServedScene other(host, sceneText(720, 90));
        if (c.absent != nullptr) host.globals.setAbsent(c.absent);
        if (c.served != nullptr) host.globals.provide(sceneInfoGlobal, c.served);
        shader.newTime(2, 0.1);
        host.globals.setAbsent(itemInfoGlobal, false);
        RayStubs rays;
        ShadingSample s = at(other, 90, 90);
        shader.evaluate(s);
        host.globals.setAbsent(sceneInfoGlobal, false);
        ASSERT_EQ(rays.calls.size(), 1u);
        const bool keptCamera = c.absent == itemInfoGlobal;
        const bool keptFactors = !keptCamera;
        // 720 x 90 would make pixel (90, 90) look level along heading 45 and the frame's
        // bottom; 360 x 180 makes it look along +x.
        if (keptFactors) expectDirection(rays.calls[0].direction, {1, 0, 0});
        EXPECT_EQ(rays.calls[0].position.x, keptCamera ? 1.0 : 0.0);
        EXPECT_EQ(rays.calls[0].position.z, keptCamera ? 3.0 : 0.0);
    }
}

// A sample of an object outside the scene, a preview's, is left as it came.
TEST_F(WrapAroundTest, ObjectsOutsideTheSceneAreLeftAlone) {
    const ServedScene scene(host, sceneText(360, 180));
    LoadedShader shader(module, server);
    shader.newTime(1, 0.0);
    RayStubs rays;
    for (const char* object : {"Aside", static_cast<const char*>(nullptr)}) {
        ShadingSample s = object != nullptr ? at(scene, 90, 90, object) : makeSample({});
        const ShadingSample before = s;
        shader.evaluate(s);
        EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    }
    EXPECT_TRUE(rays.calls.empty());
}

// ---- Settings block ---------------------------------------------------------------------------

TEST_F(WrapAroundTest, TheBlockIsOneCommentLineOf256Bytes) {
    LoadedShader shader(module, server);
    TextSaveStream empty;
    shader.callbacks().save(shader.instance(), empty.record());
    ASSERT_EQ(empty.writes().size(), 1u);
    std::vector<unsigned char> expected(256, 0);
    expected[0] = expected[1] = '/';
    EXPECT_EQ(empty.writes()[0].bytes, expected) << "the default block, byte for byte";

    struct Case {
        const char* what;
        Lines block;
        Lines saved;
    };
    const std::string longest(253, 'x');
    const Case cases[] = {
        {"a comment", {"//the hall, all round"}, {"//the hall, all round"}},
        {"a line without the prefix loses its first two characters", {"abcd"}, {"//cd"}},
        {"a comment cut after 253 characters", {"//" + longest + "yz"}, {"//" + longest}},
        // The stand-in answers 0 past the end, as for an empty line.
        {"an empty block reads as an empty comment", {}, {"//"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shader.loadText({"//kept"});
        shader.loadText(c.block);
        EXPECT_EQ(shader.saveText(), c.saved);
    }

    // A host that marks the end of its data has an empty block keep the comment.
    shader.loadText({"//kept"});
    EndMarkingTextStream marked({});
    shader.callbacks().load(shader.instance(), marked.record());
    EXPECT_EQ(shader.saveText(), Lines{"//kept"});
}

// ---- Callbacks --------------------------------------------------------------------------------

TEST_F(WrapAroundTest, CallbacksFlagsAndVersions) {
    HandlerTable table;
    EXPECT_EQ(module.activate(shaderHandlerClass, server, 3, StandInHost::globalFunc(), &table), 1);
    ASSERT_NO_FATAL_FAILURE(activateLoadedHandler(module, shaderHandlerClass, server, 2, table));
    const ShaderHandler& shader = table.shader;
    EXPECT_EQ(shader.flags(nullptr), 0x41E);
    EXPECT_STREQ(shader.description(nullptr), "VelaWorkbench WrapAround");

    // The copy takes the comment and the frame's factors and camera.
    const ServedScene scene(host, sceneText(360, 180, "[1, 2, 3]"));
    void* from = shader.create();
    void* to = shader.create();
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    TextLoadStream block({"//copied"});
    shader.load(from, block.record());
    shader.newTime(from, 1, 0.0);
    EXPECT_EQ(shader.copy(from, to), 0);
    shader.destroy(from);
    TextSaveStream saved;
    shader.save(to, saved.record());
    EXPECT_EQ(saved.lines(), Lines{"//copied"});
    RayStubs rays;
    ShadingSample s = makeSample({.pixelX = 90, .pixelY = 90, .object = scene.item("Card")});
    shader.evaluate(to, &s);
    ASSERT_EQ(rays.calls.size(), 1u);
    EXPECT_EQ(rays.calls[0].position.y, 2.0);
    expectDirection(rays.calls[0].direction, {1, 0, 0});
    shader.destroy(to);
    shader.destroy(nullptr);

    if (FailingAllocations::reachModules()) {
        void* instance = nullptr;
        {
            FailingAllocations failing;
            instance = shader.create();
        }
        EXPECT_EQ(instance, nullptr);
    }
}

// ---- The demo: the whole scene round the camera -----------------------------------------------

TEST(WrapAroundDemo, TheCardShowsThePanoramaFromUpToDown) {
    RenderLog log;
    const FrameBuffers frame = renderExample("surroundings_panorama.json", log);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(log.refusedRays, 0u);
    // The top row is the zenith's blue, the bottom row the ground; the red box ahead (+z) at
    // both side edges, the green sphere behind (-z) in the middle, level with the horizon.
    const auto* top = frame.pixel(320, 2);
    EXPECT_GT(top[2], top[0] + 60);
    const auto* red = frame.pixel(4, 175);
    EXPECT_GT(red[0], red[1] + 80);
    const auto* green = frame.pixel(320, 160);
    EXPECT_GT(green[1], 2 * green[0]);
    EXPECT_GT(green[1], green[2]);
}

}  // namespace
