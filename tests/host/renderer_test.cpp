// The renderer through the seam: small scenes rendered by the stand-in host, with the tests' own
// module on the surfaces recording what the host handed it.
#include "host/renderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "host/effect.h"
#include "host/streams.h"
#include "library/settings_io.h"
#include "tests/host/render_test_log.h"
#include "tests/image_files.h"
#include "tests/temporary_path.h"

namespace {
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr char testModule[] = "render_test_module";

// The test module, loaded beside the renderer's own load of it, and its log, cleared.
struct TestModule {
    TestModule() : module(testModule) {
        GlobalServiceRecord record{renderTestLogGlobal, nullptr};
        module.activate(globalClass, renderTestLogGlobal, 1, StandInHost::globalFunc(), &record);
        log = static_cast<RenderTestLog*>(record.data);
        std::memset(log, 0, sizeof *log);
    }
    std::vector<std::string> calls() const { return {log->call, log->call + log->calls}; }
    std::vector<const ShadingSample*> samplesOf(int tag) const {
        std::vector<const ShadingSample*> found;
        for (int i = 0; i < log->samples; ++i) {
            if (log->sample[i].tag == tag) found.push_back(&log->sample[i].given);
        }
        return found;
    }
    StandInHost host;
    Module module;
    RenderTestLog* log = nullptr;
};

// A settings block for a test effect, kept in the test's temporary folder.
std::string settings(int tag, int flags, int action, const std::vector<float>& parameters = {}) {
    BinarySaveStream out;
    writeWord(tag, out.record());
    writeWord(flags, out.record());
    writeWord(action, out.record());
    for (float p : parameters) writeWord(p, out.record());
    const std::string path = temporaryPath("render_test_" + std::to_string(tag) + ".blk");
    out.saveTo(path);
    return path;
}

json testEffect(const char* server, int tag, int flags, int action,
                const std::vector<float>& parameters = {}) {
    return {{"module", testModule},
            {"server", server},
            {"settings", settings(tag, flags, action, parameters)}};
}

json testShader(int tag, int flags, int action, const std::vector<float>& parameters = {}) {
    return testEffect("RenderTest_Shader", tag, flags, action, parameters);
}

// A scene of a few pixels: a camera at the origin looking along +z, and what the test adds.
json smallScene(int size = 4, double zoom = 1) {
    return {{"frame", {{"width", size}, {"height", size}}},
            {"modules", {testModule}},
            {"surfaces", json::array()},
            {"items", {{{"type", "camera"}, {"name", "Camera"}, {"zoom", zoom}}}}};
}

void add(json& scene, const json& item) {
    scene["items"].push_back(item);
}

json sphere(const char* name, const char* surface, std::vector<double> at, double radius = 1) {
    return {{"type", "object"},   {"name", name},   {"shape", "sphere"},
            {"surface", surface}, {"position", at}, {"radius", radius}};
}

json card(const char* name, const char* surface, std::vector<double> at, double side) {
    return {{"type", "object"},   {"name", name},   {"shape", "card"},
            {"surface", surface}, {"position", at}, {"size", {side, side}}};
}

json pointLight(const char* name, std::vector<double> at, std::vector<double> colour) {
    return {{"type", "light"},
            {"name", name},
            {"light", "point"},
            {"position", at},
            {"colour", colour}};
}

struct Rendered {
    FrameBuffers frame;
    RenderLog log;
};

Rendered render(const json& scene, int frame = 1) {
    const Scene parsed = parseScene(scene.dump(), "test.json");
    Renderer renderer(parsed, StandInHost::current());
    FrameBuffers buffers = renderer.renderFrame(frame);
    return {std::move(buffers), renderer.log()};
}

std::vector<int> rgba(const FrameBuffers& frame, int x, int y) {
    const std::uint8_t* p = frame.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

void expectNear(const double* got, std::vector<double> expected, double tolerance = 1e-9) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], expected[i], tolerance) << "component " << i;
}

// ---- Pixels worked out by hand ------------------------------------------------------------------

TEST(Renderer, LitSphereShadowedFloorAndMirrorPixelsComeOutAsWorkedByHand) {
    StandInHost host;
    // A red distant light along +z and a green point light above the sphere; the floor glows a
    // little of its own. Pixel (2, 2) looks straight at the sphere, (2, 3) at the floor under
    // it, (0, 3) at open floor.
    json lit = smallScene(4, 1.25);
    lit["surfaces"] = {{{"name", "Ball"}, {"colour", {0.8, 0.4, 0.2}}},
                       {{"name", "Floor"}, {"colour", {0.5, 0.5, 0.5}}, {"luminosity", 0.4}}};
    add(lit, {{"type", "light"}, {"name", "Sun"}, {"light", "distant"}, {"colour", {1, 0, 0}}});
    add(lit, pointLight("Bulb", {0, 10, 5}, {0, 1, 0}));
    add(lit, sphere("Sphere", "Ball", {0, 0, 5}));
    add(lit, {{"type", "object"},
              {"name", "Ground"},
              {"shape", "plane"},
              {"surface", "Floor"},
              {"position", {0, -2, 0}}});
    const Rendered a = render(lit);
    // Sun: full on the front of the sphere (0.8 x 255); the bulb is behind the sphere's horizon.
    EXPECT_EQ(rgba(a.frame, 2, 2), (std::vector<int>{204, 0, 0, 255}));
    EXPECT_FLOAT_EQ(a.frame.depth[a.frame.index(2, 2)], 4.0f);
    // Under the sphere the bulb is shadowed and the sun grazes: only 0.5 x 0.4 of its own.
    EXPECT_EQ(rgba(a.frame, 2, 3), (std::vector<int>{51, 51, 51, 255}));
    EXPECT_FLOAT_EQ(a.frame.depth[a.frame.index(2, 3)], std::sqrt(29.0f));
    // At (-4, -2, 5) the bulb shines in at cos = 12 / sqrt(160): 0.2 + 0.5 x 0.9487 = 0.6743.
    EXPECT_EQ(rgba(a.frame, 0, 3), (std::vector<int>{51, 172, 51, 255}));

    // A full mirror facing the camera shows what is behind the camera: a self-lit card.
    json mirrored = smallScene(4, 1);
    mirrored["backdrop"] = {0.9, 0.9, 0.9};
    mirrored["surfaces"] = {
        {{"name", "Mirror"}, {"colour", {0, 0, 0}}, {"diffuse", 0}, {"mirror", 1}},
        {{"name", "Glow"}, {"colour", {0.2, 0.6, 1.0}}, {"luminosity", 1}, {"diffuse", 0}}};
    add(mirrored, card("Looking glass", "Mirror", {0, 0, 5}, 2));
    add(mirrored, card("Behind", "Glow", {0, 0, -1}, 10));
    const Rendered b = render(mirrored);
    EXPECT_EQ(rgba(b.frame, 2, 2), (std::vector<int>{51, 153, 255, 255}));
    EXPECT_FLOAT_EQ(b.frame.depth[b.frame.index(2, 2)], 5.0f);
    // Beside the mirror: the backdrop, no alpha, the background depth.
    EXPECT_EQ(rgba(b.frame, 0, 0), (std::vector<int>{230, 230, 230, 0}));
    EXPECT_FLOAT_EQ(b.frame.depth[b.frame.index(0, 0)], 1e6f);
    EXPECT_TRUE(a.log.errors.empty() && b.log.errors.empty());
}

TEST(Renderer, ShadowsPassTransparentSurfacesFilteredByWhatTheirShadersLeave) {
    // The floor point under pixel (2, 3) is (0, -2, 5), lit head-on by a white bulb straight
    // above it through a thin slab: 0.5 grey in the open. Through a slab of colour (1, 0.5, 0.25)
    // left half transparent, each of its two faces filters by (0.5, 0.25, 0.125).
    struct Case {
        const char* what;
        double transparency;  // the slab's base
        json shaders;
        std::vector<int> floor;
        bool slabShaded;  // whether the slab's shader ran for the shadow ray
    };
    const json passes = {testShader(7, shaderTransparency, actionWrite, {360, 0.5f})};
    const json silent = {testShader(8, shaderColor, actionRecord)};
    const Case cases[] = {
        {"each face of a half-transparent slab tints and halves the light",
         0.5,
         json::array(),
         {32, 8, 2, 255},
         false},
        {"an opaque slab stops it", 0, json::array(), {0, 0, 0, 255}, false},
        {"a shader that leaves the slab half transparent", 0, passes, {32, 8, 2, 255}, true},
        {"an opaque slab whose shaders announce no transparency is not shaded",
         0,
         silent,
         {0, 0, 0, 255},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestModule test;
        json scene = smallScene(4, 1.25);
        scene["surfaces"] = {{{"name", "Floor"}, {"colour", {0.5, 0.5, 0.5}}},
                             {{"name", "Slab"},
                              {"colour", {1, 0.5, 0.25}},
                              {"transparency", c.transparency},
                              {"shaders", c.shaders}}};
        add(scene, pointLight("Bulb", {0, 10, 5}, {1, 1, 1}));
        add(scene, {{"type", "object"},
                    {"name", "Ground"},
                    {"shape", "plane"},
                    {"surface", "Floor"},
                    {"position", {0, -2, 0}}});
        add(scene, {{"type", "object"},
                    {"name", "Slab"},
                    {"shape", "box"},
                    {"surface", "Slab"},
                    {"size", {1, 0.1, 1}},
                    {"position", {0, 3, 5}}});
        const Rendered rendered = render(scene);
        EXPECT_EQ(rgba(rendered.frame, 2, 3), c.floor);
        EXPECT_TRUE(rendered.log.errors.empty());
        // Shaded for the shadow ray, the slab's sample has the lit point as its ray source.
        bool shadedFromTheFloor = false;
        for (int tag : {7, 8}) {
            for (const ShadingSample* s : test.samplesOf(tag)) {
                shadedFromTheFloor |=
                    std::abs(s->raySource[0]) < 1e-9 && std::abs(s->raySource[1] + 2) < 1e-9 &&
                    std::abs(s->raySource[2] - 5) < 1e-9 && s->pixelX == 2 && s->pixelY == 3;
            }
        }
        EXPECT_EQ(shadedFromTheFloor, c.slabShaded);
    }
}

// ---- The sample, the chain and the call order
// ----------------------------------------------------

TEST(Renderer, FillsTheSampleAndRunsTheShadersInOrderOnOneRecord) {
    TestModule test;
    json scene = smallScene(4, 1);
    scene["frame"]["last"] = 2;
    scene["frame"]["fps"] = 4;
    scene["items"][0]["position"] = {0, 0, -1};
    scene["surfaces"] = {{{"name", "Ball"},
                          {"colour", {0.2, 0.4, 0.6}},
                          {"glossiness", 8},
                          {"special", 7},
                          {"shaders",
                           {testShader(1, shaderColor, actionWrite, {304, 0.5f, 312, 0.25f}),
                            testShader(2, 0, actionRecord)}}}};
    add(scene, sphere("Ball", "Ball", {0, 0, 4}));
    const Scene parsed = parseScene(scene.dump(), "test.json");
    {
        Renderer renderer(parsed, test.host);
        renderer.renderFrame(1);
        const FrameBuffers frame = renderer.renderFrame(2);
        EXPECT_EQ(frame.special[frame.index(2, 2)], 7);
        EXPECT_EQ(frame.special[frame.index(0, 0)], 0);
        EXPECT_TRUE(renderer.log().errors.empty());
    }

    // Each instance: create, load, init; per frame new-time at frame / fps, then evaluate;
    // cleanup, destroy. Flags are read after each new-time.
    const auto calls = test.calls();
    const std::vector<std::string> expected = {
        "create 0",         "load 1",    "create 0",         "load 2",   "init 1",     "init 2",
        "newTime 1 1 0.25", "flags 1",   "newTime 2 1 0.25", "flags 2",  "evaluate 1", "evaluate 2",
        "newTime 1 2 0.5",  "flags 1",   "newTime 2 2 0.5",  "flags 2",  "evaluate 1", "evaluate 2",
        "cleanup 1",        "cleanup 2", "destroy 1",        "destroy 2"};
    EXPECT_EQ(calls, expected);

    // The centre pixel's sample as the second shader got it: the first one's colour, and the
    // rest as the host filled it.
    const ShadingSample* centre = nullptr;
    for (const ShadingSample* s : test.samplesOf(2)) {
        if (s->pixelX == 2 && s->pixelY == 2) centre = s;
    }
    ASSERT_NE(centre, nullptr);
    expectNear(centre->color, {0.5, 0.25, 0.6});
    expectNear(centre->worldPosition, {0, 0, 3});
    expectNear(centre->objectPosition, {0, 0, -1});
    expectNear(centre->worldNormal, {0, 0, -1});
    expectNear(centre->geometricNormal, {0, 0, -1});
    const double camera[3] = {0, 0, -1};
    EXPECT_EQ(std::memcmp(centre->raySource, camera, sizeof camera), 0);
    EXPECT_DOUBLE_EQ(centre->cosine, 1);
    EXPECT_GT(centre->spotSize, 0);
    EXPECT_EQ(centre->objectId, parsed.items[1].id);
    EXPECT_DOUBLE_EQ(centre->diffuse, 1);
    EXPECT_DOUBLE_EQ(centre->inverseSpecularExponent, 1.0 / 8);
    EXPECT_NE(centre->illuminate, nullptr);
    EXPECT_NE(centre->trace, nullptr);
    EXPECT_NE(centre->cast, nullptr);
    EXPECT_NE(centre->shade, nullptr);
}

// ---- Ray functions ----------------------------------------------------------------------------

TEST(Renderer, RayFunctionsFromInsideAShaderAnswerTheGeometry) {
    TestModule test;
    // A small probe card at z = 2 seen only by pixel (2, 2), whose shader calls the ray
    // functions along +z (announcing nothing: they work all the same). Behind it a sphere whose
    // first shader paints it and whose second records; it lights itself at half strength.
    json scene = smallScene(4, 1);
    scene["backdrop"] = {0.1, 0.2, 0.3};
    scene["surfaces"] = {
        {{"name", "Probe"}, {"shaders", {testShader(1, 0, actionRays, {0, 0, 1})}}},
        {{"name", "Target"},
         {"colour", {0.2, 0.4, 0.6}},
         {"luminosity", 0.5},
         {"diffuse", 0},
         {"shaders",
          {testShader(2, shaderColor, actionWrite, {304, 0.875f, 312, 0.75f, 320, 0.625f}),
           testShader(3, 0, actionRecord)}}}};
    add(scene, card("Probe", "Probe", {0, 0, 2}, 0.5));
    add(scene, sphere("Target", "Target", {0, 0, 5}));
    add(scene, pointLight("Lamp", {0, 3, 2}, {1, 0.5, 0.25}));
    add(scene, pointLight("Hidden", {0, 0, 8}, {1, 1, 1}));
    const Scene parsed = parseScene(scene.dump(), "test.json");
    Rendered rendered;
    {
        Renderer renderer(parsed, test.host);
        rendered = {renderer.renderFrame(1), renderer.log()};
    }
    const RenderTestLog::RayResults& r = test.log->rays;
    ASSERT_EQ(r.runs, 1);

    // cast: the Euclidean distance, whatever the direction's length; the card it starts on, or
    // starts a hair in front of, is within the epsilon and does not count; nothing behind.
    EXPECT_NEAR(r.castAlong, 2, 1e-12);
    EXPECT_NEAR(r.castScaled, 2, 1e-12);
    EXPECT_NEAR(r.castJustBefore, 2 + 1e-7, 1e-12);
    EXPECT_EQ(r.castBack, -1);

    // trace: the target shaded by its chain and the host (0.5 x the painted colour).
    EXPECT_NEAR(r.traceAlong, 2, 1e-12);
    expectNear(r.traceColour, {0.4375, 0.375, 0.3125});
    EXPECT_EQ(r.traceBack, -1);
    expectNear(r.traceBackColour, {0.1, 0.2, 0.3});

    // shade: the record filled as a sample of the hit, its chain run and no host lighting.
    EXPECT_NEAR(r.shadeAlong, 2, 1e-12);
    expectNear(r.shaded.worldPosition, {0, 0, 4});
    expectNear(r.shaded.objectPosition, {0, 0, -1});
    expectNear(r.shaded.worldNormal, {0, 0, -1});
    expectNear(r.shaded.raySource, {0, 0, 2});
    expectNear(r.shaded.color, {0.875, 0.75, 0.625});
    EXPECT_DOUBLE_EQ(r.shaded.luminosity, 0.5);
    EXPECT_NEAR(r.shaded.cosine, 1, 1e-12);
    EXPECT_EQ(r.shaded.objectId, parsed.items[2].id);
    EXPECT_EQ(r.shaded.pixelX, 2);
    EXPECT_EQ(r.shaded.pixelY, 2);
    EXPECT_EQ(r.shadeBack, -1);
    EXPECT_TRUE(r.shadeBackUntouched);

    // illuminate: the direction of travel from the light and its colour when it reaches; when
    // the sphere is in the way, the direction still and black.
    ASSERT_EQ(r.lights, 2);
    EXPECT_EQ(r.lit[0], 1);
    expectNear(r.lightDirection[0], {0, -1, 0});
    expectNear(r.lightColour[0], {1, 0.5, 0.25});
    EXPECT_EQ(r.lit[1], 0);
    expectNear(r.lightDirection[1], {0, 0, -1});
    expectNear(r.lightColour[1], {0, 0, 0});

    // The secondary samples (the trace's, then the shade's) carry the pixel they came from.
    const auto secondary = test.samplesOf(3);
    ASSERT_EQ(secondary.size(), 2u);
    for (const ShadingSample* s : secondary) {
        EXPECT_EQ(s->pixelX, 2);
        EXPECT_EQ(s->pixelY, 2);
        expectNear(s->raySource, {0, 0, 2});
    }
    EXPECT_TRUE(rendered.log.errors.empty());
}

TEST(Renderer, RayFunctionsAnswerNothingForADirectionOfNoLengthOrNotFinite) {
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        std::vector<float> direction;
    } cases[] = {{"no length", {0, 0, 0}},
                 {"not a number", {0, std::nanf(""), 1}},
                 {"infinite", {infinity, 0, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestModule test;
        json scene = smallScene(1, 1);
        scene["backdrop"] = {0.1, 0.2, 0.3};
        scene["surfaces"] = {
            {{"name", "Probe"}, {"shaders", {testShader(1, 0, actionRays, c.direction)}}}};
        add(scene, card("Probe", "Probe", {0, 0, 2}, 10));
        const Rendered rendered = render(scene);
        const RenderTestLog::RayResults& r = test.log->rays;
        ASSERT_EQ(r.runs, 1);
        EXPECT_EQ(r.castAlong, -1);
        EXPECT_EQ(r.traceAlong, -1);
        expectNear(r.traceColour, {0.1, 0.2, 0.3});
        EXPECT_EQ(r.shadeAlong, -1);
        // Four casts, two traces and two shades, none of which made a ray.
        EXPECT_EQ(rendered.log.refusedRays, 8u);
    }
}

TEST(Renderer, AnObjectSeenByCameraRaysOnlyLetsEveryOtherRayThrough) {
    TestModule test;
    // A probe card at z = 1 seen by pixel (2, 2); behind it a screen at z = 2 that only camera
    // rays meet, then a sphere from z = 4. A lamp between the screen and the sphere.
    json scene = smallScene(4, 1);
    scene["surfaces"] = {
        {{"name", "Probe"}, {"shaders", {testShader(1, 0, actionRays, {0, 0, 1})}}},
        {{"name", "Screen"}},
        {{"name", "Ball"}}};
    add(scene, card("Probe", "Probe", {0, 0, 1}, 0.25));
    json screen = card("Screen", "Screen", {0, 0, 2}, 10);
    screen["cameraOnly"] = true;
    add(scene, screen);
    add(scene, sphere("Ball", "Ball", {0, 0, 5}));
    add(scene, pointLight("Lamp", {0, 0, 3}, {1, 1, 1}));
    const Rendered rendered = render(scene);
    const RenderTestLog::RayResults& r = test.log->rays;
    ASSERT_EQ(r.runs, 1);
    EXPECT_NEAR(r.castAlong, 3, 1e-12) << "the cast passes the screen and meets the sphere";
    EXPECT_NEAR(r.traceAlong, 3, 1e-12);
    EXPECT_NEAR(r.shadeAlong, 3, 1e-12);
    EXPECT_EQ(r.lit[0], 1) << "the screen casts no shadow";
    // The camera meets the screen: the corner pixel's ray (-1, 1, 1) reaches z = 2 at 2 sqrt 3.
    EXPECT_NEAR(rendered.frame.depth[rendered.frame.index(0, 0)], 2 * std::sqrt(3.0), 1e-5);
    EXPECT_TRUE(rendered.log.errors.empty());
}

TEST(Renderer, NestedTracesEndAtTheScenesDepthLimit) {
    struct Case {
        const char* what;
        std::optional<int> limit;  // the scene's rayDepthLimit, when it gives one
        int deepest;
    };
    const Case cases[] = {{"the default", std::nullopt, Scene{}.rayDepthLimit + 1},
                          {"a limit of 2", 2, 3},
                          {"a limit of 0: camera samples trace nothing", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestModule test;
        // Inside a sphere, a shader that traces back to where its ray came from meets itself
        // again.
        json scene = smallScene(1, 1);
        if (c.limit) scene["rayDepthLimit"] = *c.limit;
        scene["surfaces"] = {
            {{"name", "Inside"}, {"shaders", {testShader(1, shaderTracesRays, actionTraceBack)}}}};
        add(scene, sphere("Room", "Inside", {0, 0, 0}, 10));
        render(scene);
        // The camera's sample and one per nested trace, then the last trace finds no more.
        EXPECT_EQ(test.log->deepestNesting, c.deepest);
        EXPECT_EQ(test.log->deepestTrace, -1);
    }
    EXPECT_EQ(Scene{}.rayDepthLimit, 8);
}

// ---- Unannounced changes ------------------------------------------------------------------------

TEST(Renderer, AFieldChangedWithoutItsFlagIsAnErrorAndTheAllowedChangesAreNot) {
    struct Case {
        const char* what;
        int flags;
        int action;
        std::vector<float> parameters;
        const char* error;  // null: no error
    };
    const Case cases[] = {
        {"diffuse, announced", shaderDiffuse, actionWrite, {336, 0.5f}, nullptr},
        {"diffuse, not announced", shaderColor, actionWrite, {336, 0.5f}, "diffuse"},
        {"colour, not announced", shaderDiffuse, actionWrite, {304, 0.5f}, "colour"},
        {"normal, announced", shaderNormal, actionWrite, {288, 0.5f}, nullptr},
        {"spot size, never announced", 0x4FF, actionWrite, {80, 2}, "spot size"},
        {"the cosine, as refraction rewrites it", 0, actionWrite, {120, -0.5f}, nullptr},
        {"the shade function cleared", 0, actionClearShade, {}, nullptr},
        {"the world position moved and put back", 0, actionMoveAndRestorePosition, {}, nullptr},
        {"the world position moved", 0x4FF, actionWrite, {40, 9}, "world position"},
        {"mirror 0 from a shader that traces its reflection",
         shaderColor | shaderTracesRays,
         actionWrite,
         {352, 0},
         nullptr},
        {"mirror 0 from a shader that traces nothing",
         shaderColor,
         actionWrite,
         {352, 0},
         "mirror"},
        {"another mirror from a shader that traces",
         shaderTracesRays,
         actionWrite,
         {352, 0.5f},
         "mirror"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestModule test;
        json scene = smallScene(2, 1);
        // A little mirror, so that writing a mirror of 0 is a change.
        scene["surfaces"] = {{{"name", "Ball"},
                              {"mirror", 0.25},
                              {"shaders", {testShader(1, c.flags, c.action, c.parameters)}}}};
        add(scene, sphere("Ball", "Ball", {0, 0, 3}, 2));
        const Rendered rendered = render(scene);
        if (c.error == nullptr) {
            EXPECT_TRUE(rendered.log.errors.empty()) << rendered.log.errors.front();
        } else {
            // Once per shader and field, however many samples it changed.
            ASSERT_EQ(rendered.log.errors.size(), 1u);
            EXPECT_THAT(rendered.log.errors[0], HasSubstr(std::string("the ") + c.error));
            EXPECT_THAT(rendered.log.errors[0], HasSubstr("RenderTest_Shader"));
        }
    }
}

// ---- Filters ------------------------------------------------------------------------------------

TEST(Renderer, PixelFiltersThenImageFiltersEachTakeThePreviousOutput) {
    TestModule test;
    // Both test filters invert the colour; the image filter also makes every pixel opaque.
    json scene = smallScene(2, 1);
    scene["backdrop"] = {0.2, 0.4, 0.6};
    scene["pixelFilters"] = {testEffect("RenderTest_PixelFilter", 1, 0, actionRecord)};
    const Rendered inverted = render(scene);
    EXPECT_EQ(rgba(inverted.frame, 1, 1), (std::vector<int>{204, 153, 102, 0}));

    test.log->calls = 0;
    scene["imageFilters"] = {testEffect("RenderTest_ImageFilter", 2, 0, actionRecord)};
    const Rendered twice = render(scene, 4);
    EXPECT_EQ(rgba(twice.frame, 1, 1), (std::vector<int>{51, 102, 153, 255}));
    EXPECT_TRUE(twice.log.errors.empty());

    // The pixel filter as a shader is driven; the image filter gets no init, new-time or cleanup.
    std::vector<std::string> calls;
    for (const std::string& call : test.calls()) {
        if (call.rfind("flags", 0) != 0) calls.push_back(call);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"create 0", "load 1", "create 0", "load 2", "init 1",
                                               "newTime 1 4 0.166667", "evaluate 1", "process 2",
                                               "cleanup 1", "destroy 2", "destroy 1"}));
}

TEST(Renderer, AValueThatIsNotAFiniteNumberTakesADefinedByteAndIsWarnedOfOncePerShader) {
    TestModule test;
    json scene = smallScene(2);
    scene["surfaces"] = {{{"name", "Wall"},
                          {"luminosity", 1},
                          {"diffuse", 0},
                          {"shaders",
                           {testShader(1, shaderColor, actionWrite,
                                       {offsetof(ShadingSample, color), NAN,
                                        offsetof(ShadingSample, color) + 8, INFINITY,
                                        offsetof(ShadingSample, color) + 16, 0.5f})}}}};
    add(scene, card("Wall", "Wall", {0, 0, 3}, 10));
    const Rendered rendered = render(scene);
    // Infinity times a diffuse of 0 makes a NaN of the green as well.
    EXPECT_EQ(rgba(rendered.frame, 0, 0), (std::vector<int>{0, 0, 128, 255}));
    EXPECT_EQ(rgba(rendered.frame, 1, 1), (std::vector<int>{0, 0, 128, 255}));
    // The test block is shorter than the whole one: that warning is the other.
    EXPECT_THAT(rendered.log.warnings,
                ::testing::Contains(HasSubstr("not a finite number")).Times(1));
    EXPECT_THAT(rendered.log.warnings,
                ::testing::Contains(HasSubstr("RenderTest_Shader left a colour")));
}

TEST(Renderer, ASettingsFileTheLoadDoesNotReadAsItStandsIsWarnedOfNamingTheEffectAndFile) {
    TestModule test;
    // The whole block as the effect saves it, then the same cut short, emptied, grown and read
    // in the other mode.
    std::string whole;
    {
        Effect saver(test.module, EffectClass::shader, "RenderTest_Shader", 2, "saver");
        const std::string path = temporaryPath("whole.blk");
        saver.save(path, streamBinary);
        std::ifstream file(path, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    struct Case {
        const char* what;
        std::string bytes;
        const char* mode;
        std::vector<std::string> warnings;
    };
    const std::string size = std::to_string(whole.size());
    const Case cases[] = {
        {"whole", whole, "binary", {}},
        {"cut short", whole.substr(0, 20), "binary", {"the block ended before the effect's load"}},
        {"empty", "", "binary", {"the block ended before the effect's load"}},
        {"grown",
         whole + std::string(64, '\0'),
         "binary",
         {"the effect's load read " + size + " of its " + std::to_string(whole.size() + 64) +
          " bytes"}},
        // A host reads the file as it is told; the user is told why the effect looks wrong.
        {"the other mode",
         whole,
         "text",
         {"read as a text block, but byte 0 is one no text line holds: is it a binary block?",
          "the block ended before the effect's load"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = temporaryPath("block.blk");
        std::ofstream(path, std::ios::binary) << c.bytes;
        json scene = smallScene(1);
        scene["surfaces"] = {{{"name", "S"},
                              {"shaders",
                               {{{"module", testModule},
                                 {"server", "RenderTest_Shader"},
                                 {"settings", path},
                                 {"settingsMode", c.mode}}}}}};
        const Rendered rendered = render(scene);
        ASSERT_EQ(rendered.log.warnings.size(), c.warnings.size());
        for (std::size_t i = 0; i < c.warnings.size(); ++i) {
            EXPECT_THAT(rendered.log.warnings[i], HasSubstr("RenderTest_Shader: " + path + ": "));
            EXPECT_THAT(rendered.log.warnings[i], HasSubstr(c.warnings[i]));
        }
    }
}

TEST(Renderer, TheScenesStrictModeHandsFiltersOnlyTheBuffersTheirFlagsAsk) {
    struct Case {
        const char* what;
        bool strict;
        int flags;
        float depth;  // what the filter read
        bool error;
    };
    // The one pixel of a 1 x 1 frame looks along (-1, 1, 1) at a wall 3 ahead.
    const float wall = 3 * std::sqrt(3.0f);
    const Case cases[] = {{"strict, depth asked for", true, filterKeepsDepth, wall, false},
                          {"strict, depth not asked for", true, 0, 0, true},
                          {"not strict", false, 0, wall, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestModule test;
        json scene = smallScene(1, 1);
        scene["strictBuffers"] = c.strict;
        scene["surfaces"] = {{{"name", "Wall"}}};
        add(scene, card("Wall", "Wall", {0, 0, 3}, 10));
        scene["pixelFilters"] = {testEffect("RenderTest_PixelFilter", 1, c.flags, actionReadDepth)};
        test.log->depthRead = -1;
        const Rendered rendered = render(scene);
        EXPECT_NEAR(test.log->depthRead, c.depth, 1e-5);
        if (c.error) {
            ASSERT_FALSE(rendered.log.errors.empty());
            EXPECT_THAT(rendered.log.errors[0], HasSubstr("RenderTest_PixelFilter"));
        } else {
            EXPECT_TRUE(rendered.log.errors.empty());
        }
    }
}

// ---- Displacement -------------------------------------------------------------------------------

TEST(Renderer, DisplacementMovesTheGridInTheCoordinatesItsFlagsAsk) {
    struct Case {
        const char* what;
        int flags;
        std::vector<double> firstPoint;
    };
    const Case cases[] = {{"object coordinates", displaceObjectCoordinates, {-1, 0, -1}},
                          {"world coordinates", displaceWorldCoordinates, {9, 0, -1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestModule test;
        // A camera 5 above a 2 x 2 grid at x = 10, looking straight down; the displacement lifts
        // every point by 0.5.
        json scene = smallScene(4, 1);
        scene["items"][0]["position"] = {10, 5, 0};
        scene["items"][0]["rotation"] = {0, std::numbers::pi / 2, 0};
        scene["surfaces"] = {{{"name", "Sea"}}};
        add(scene, {{"type", "object"},
                    {"name", "Waves"},
                    {"shape", "grid"},
                    {"surface", "Sea"},
                    {"position", {10, 0, 0}},
                    {"size", {2, 2}},
                    {"divisions", {2, 2}},
                    {"displacement",
                     testEffect("RenderTest_Displacement", 5, c.flags, actionLift, {0.5f})}});
        const Rendered rendered = render(scene, 3);
        EXPECT_NEAR(rendered.frame.depth[rendered.frame.index(2, 2)], 4.5, 1e-5);
        EXPECT_EQ(test.log->points, 9);
        expectNear(test.log->firstPoint, c.firstPoint, 1e-12);
        const auto calls = test.calls();
        const auto newTime = std::find(calls.begin(), calls.end(), "newTime 5 3 0.125");
        const auto evaluate = std::find(calls.begin(), calls.end(), "evaluate 5");
        EXPECT_TRUE(newTime < evaluate && evaluate != calls.end());
    }
}

// A grid raised by a 3 x 3 grey image, one pixel over each point: the middle point, under the
// white pixel, stands 2 high, and its normal there is the mean of the faces around it.
TEST(Renderer, AHeightImageRaisesAGridWithSmoothNormals) {
    TestModule test;
    std::vector<unsigned char> grey(27, 0);
    for (int c = 0; c < 3; ++c) grey[4 * 3 + c] = 255;
    const ImageFile heights("heights.png", 3, 3, grey, ImageFormat::png);
    json scene = smallScene(4, 1);
    scene["items"][0]["position"] = {0, 5, 0};
    scene["items"][0]["rotation"] = {0, std::numbers::pi / 2, 0};
    scene["surfaces"] = {{{"name", "Hill"}, {"shaders", {testShader(1, 0, actionRecord)}}}};
    json hill = {{"type", "object"},
                 {"name", "Hill"},
                 {"shape", "grid"},
                 {"surface", "Hill"},
                 {"size", {2, 2}},
                 {"divisions", {2, 2}},
                 {"heightImage", heights.path},
                 {"heightScale", 2}};
    add(scene, hill);
    const Rendered rendered = render(scene);
    EXPECT_NEAR(rendered.frame.depth[rendered.frame.index(2, 2)], 3, 1e-9);
    const auto samples = test.samplesOf(1);
    const auto apex = std::find_if(samples.begin(), samples.end(), [](const ShadingSample* s) {
        return s->pixelX == 2 && s->pixelY == 2;
    });
    ASSERT_NE(apex, samples.end());
    EXPECT_GT((*apex)->worldNormal[1], 0.9);  // a face of the hill leans at about 63 degrees

    hill["heightImage"] = "no such image.png";
    scene["items"][1] = hill;
    EXPECT_THROW(render(scene), EffectError);
}

// A full black mirror seen from straight above shows the backdrop its mirror ray meets: the zenith
// blue, the horizon white, the nadir black, so the ray's height shows in the pixel. A shading
// normal, blended across a grid's triangles or bent by a shader, may tilt too far for its mirror
// ray to clear the flat face; that ray would run under the surface and come back dark, and is
// mirrored off the face instead.
TEST(Renderer, AMirrorRayLeavesAboveTheFlatFaceWhateverTheShadingNormal) {
    // The grid's far half stands 4 high above a near cliff face (heights from a 2 x 3 image,
    // its top row at the far edge); just past the cliff's edge the normal blended from the
    // cliff leans about 58 degrees towards the camera.
    std::vector<unsigned char> cliffRows(18, 255);
    std::fill(cliffRows.begin() + 12, cliffRows.end(), 0);
    const ImageFile cliff("cliff.png", 2, 3, cliffRows, ImageFormat::png);
    // A shader that leans the normal by an angle towards the camera, from +y towards -z; each
    // with a tag of its own, which names its settings file.
    const auto leaning = [](int tag, double degrees) {
        const double a = degrees * std::numbers::pi / 180;
        const auto normal = static_cast<float>(offsetof(ShadingSample, worldNormal));
        return json::array({testShader(tag, shaderNormal, actionWrite,
                                       {normal + 8, static_cast<float>(std::cos(a)), normal + 16,
                                        static_cast<float>(-std::sin(a))})});
    };
    struct Case {
        const char* what;
        json shaders;
        bool cliff;
        std::vector<int> pixel;
    };
    const Case cases[] = {
        {"the face's own normal mirrors the ray straight up",
         json::array(),
         false,
         {0, 0, 255, 255}},
        {"a normal leant 20 degrees sends it 40 degrees off the zenith",
         leaning(1, 20),
         false,
         {60, 60, 255, 255}},  // height cos 40 = 0.766: 0.234 of the horizon's white
        {"a normal leant 60 degrees would send it under the face",
         leaning(2, 60),
         false,
         {0, 0, 255, 255}},
        {"a normal blended from a cliff would send it into the cliff's back",
         json::array(),
         true,
         {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestModule test;
        json scene = smallScene(4, 1);
        scene["backdrop"] = {{"zenith", {0, 0, 1}}, {"horizon", {1, 1, 1}}, {"nadir", {0, 0, 0}}};
        scene["items"][0]["position"] = {0, 10, 0.05};
        scene["items"][0]["rotation"] = {0, std::numbers::pi / 2, 0};
        scene["surfaces"] = {
            {{"name", "Mirror"}, {"colour", {0, 0, 0}}, {"mirror", 1}, {"shaders", c.shaders}}};
        json grid = {{"type", "object"},    {"name", "Sea"},  {"shape", "grid"},
                     {"surface", "Mirror"}, {"size", {2, 2}}, {"divisions", {1, 2}}};
        if (c.cliff) {
            grid["heightImage"] = cliff.path;
            grid["heightScale"] = 4;
        }
        add(scene, grid);
        const Rendered rendered = render(scene);
        EXPECT_EQ(rgba(rendered.frame, 2, 2), c.pixel);
        EXPECT_TRUE(rendered.log.errors.empty());
    }
}

// ---- Objects outside the scene and the camera's own turn ---------------------------------------

TEST(Renderer, AnUnlistedObjectIsShadedButIsNotAmongTheScenesObjects) {
    TestModule test;
    json scene = smallScene(4, 1);
    scene["surfaces"] = {{{"name", "Swatch"}, {"shaders", {testShader(1, 0, actionRecord)}}}};
    json swatch = sphere("Preview", "Swatch", {0, 0, 4});
    swatch["listed"] = false;
    add(scene, swatch);
    add(scene, sphere("Listed", "Swatch", {30, 0, 0}));
    const Scene parsed = parseScene(scene.dump(), "test.json");
    {
        Renderer renderer(parsed, test.host);
        renderer.renderFrame(1);
    }
    const auto samples = test.samplesOf(1);
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(samples[0]->objectId, parsed.items[1].id);
    SceneServices services(parsed, test.host.globals);
    auto* items = static_cast<LWItemInfo*>(test.host.globals.lookup(itemInfoGlobal, 0));
    EXPECT_EQ(items->first(itemObject, nullptr), parsed.items[2].id);
    EXPECT_EQ(items->next(parsed.items[2].id), nullptr);
}

TEST(Renderer, CameraRaysStartAtTheCameraAndTurnWithIt) {
    TestModule test;
    // Heading a quarter turn: the camera at (1, 2, 3) looks along +x at a sphere 5 away.
    json scene = smallScene(4, 1);
    scene["items"][0]["position"] = {1, 2, 3};
    scene["items"][0]["rotation"] = {std::numbers::pi / 2, 0, 0};
    scene["surfaces"] = {{{"name", "Ball"}, {"shaders", {testShader(1, 0, actionRecord)}}}};
    add(scene, sphere("Ball", "Ball", {6, 2, 3}));
    const Rendered rendered = render(scene);
    EXPECT_NEAR(rendered.frame.depth[rendered.frame.index(2, 2)], 4, 1e-6);
    const auto samples = test.samplesOf(1);
    ASSERT_FALSE(samples.empty());
    const double camera[3] = {1, 2, 3};
    for (const ShadingSample* s : samples) {
        EXPECT_EQ(std::memcmp(s->raySource, camera, sizeof camera), 0);
    }
}

TEST(Renderer, SlotsTheActivationLeftEmptyAreNeverCalled) {
    TestModule test;
    // A shader with create and destroy only, and one with no slot at all.
    json scene = smallScene(2, 1);
    scene["surfaces"] = {{{"name", "Ball"},
                          {"shaders",
                           {{{"module", testModule}, {"server", "RenderTest_Sparse"}},
                            {{"module", testModule}, {"server", "RenderTest_Empty"}}}}}};
    add(scene, sphere("Ball", "Ball", {0, 0, 3}, 2));
    const Rendered rendered = render(scene);
    EXPECT_EQ(test.calls(), (std::vector<std::string>{"create 0", "destroy 0"}));
    EXPECT_EQ(rgba(rendered.frame, 1, 1)[3], 255);
    EXPECT_THAT(rendered.log.notes,
                ElementsAre(HasSubstr("surfaces[0].shaders[1] RenderTest_Empty")));
}

TEST(Renderer, ASetUpFaultNamesTheEffectAndWhatWentWrong) {
    struct Case {
        const char* what;
        json shader;
        const char* message;
    };
    const Case cases[] = {
        {"no such server",
         {{"module", testModule}, {"server", "RenderTest_Nothing"}},
         "surfaces[0].shaders[0] RenderTest_Nothing: "},
        {"a version the server refuses",
         {{"module", testModule}, {"server", "RenderTest_Shader"}, {"version", 3}},
         "RenderTest_Shader refused activation at version 3 (answered 1)"},
        {"a settings file that is not there",
         {{"module", testModule}, {"server", "RenderTest_Shader"}, {"settings", "missing.blk"}},
         "surfaces[0].shaders[0] RenderTest_Shader: missing.blk: cannot read the settings file: "
         "No such file or directory"},
        {"a folder for a settings file",
         {{"module", testModule}, {"server", "RenderTest_Shader"}, {"settings", ".."}},
         "RenderTest_Shader: ..: a folder, not a settings file"},
#ifndef _WIN32
        {"an endless settings file",
         {{"module", testModule}, {"server", "RenderTest_Shader"}, {"settings", "/dev/zero"}},
         "RenderTest_Shader: /dev/zero: larger than the 16 MiB a settings file may be"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestModule test;
        json scene = smallScene(1, 1);
        scene["surfaces"] = {{{"name", "Ball"}, {"shaders", {c.shader}}}};
        try {
            render(scene);
            ADD_FAILURE() << "the render went ahead";
        } catch (const EffectError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.message));
        }
    }
}

// A scene's images are in the host's list while it renders, and a module's relative image names
// are found beside the scene file, as a host finds them in its content folder.
TEST(Renderer, TheScenesImagesAreListedAndFoundBesideTheSceneFile) {
    TestModule test;
    const ImageFile tiny("tiny.png", 1, 1, {200, 100, 50});
    const std::string folder = tiny.path.substr(0, tiny.path.find_last_of("/\\") + 1);
    const std::string name = tiny.path.substr(folder.size());
    json scene = smallScene(2, 1);
    json filter = testEffect("RenderTest_ImageFilter", 1, 0, actionRecord);
    filter["images"] = {name};
    scene["imageFilters"] = {filter};
    {
        const Scene parsed = parseScene(scene.dump(), folder + "scene.json");
        Renderer renderer(parsed, test.host);
        EXPECT_EQ(test.host.images.count(), 1u);
        EXPECT_EQ(test.host.images.loadForModule(name.c_str()), 1);
        test.host.images.clear(test.host.images.next(test.host.images.first()));
    }
    EXPECT_EQ(test.host.images.count(), 0u);
    EXPECT_EQ(test.host.images.loadForModule(name.c_str()), 0);  // not in the working folder

    filter["images"] = {"no_such_image.png"};
    scene["imageFilters"] = {filter};
    const Scene missing = parseScene(scene.dump(), folder + "scene.json");
    try {
        Renderer renderer(missing, test.host);
        ADD_FAILURE() << "a missing image must stop the render";
    } catch (const EffectError& error) {
        EXPECT_THAT(error.what(), HasSubstr("no_such_image.png"));
    }
    EXPECT_EQ(test.host.images.count(), 0u);
}

// ---- Scene files --------------------------------------------------------------------------------

// The probe service works through the host's shade function: from the floor toward a point up
// and behind, a stain-marked card on the way answers true; probes beside it, or without it, false.
TEST(Renderer, AProbeFindsTheStainedCardBetweenTheFloorAndItsTarget) {
    for (const bool withCard : {true, false}) {
        SCOPED_TRACE(withCard ? "with the card" : "without the card");
        TestModule test;
        RenderTestLog::ProbeResults& probes = test.log->probes;
        for (int x = 0; x < 4; ++x) {
            probes.answer[x] = -1;
            probes.distance[x] = -2;
        }
        // Row 3 of the 4 x 4 frame sees the floor at z = 2, pixel 2 at x = 0, pixel 0 at x = -2.
        // The card at z = 4 lies on pixel 2's probe to (0, 3, 6), off pixel 0's, and off the view.
        json scene = smallScene(4, 1);
        scene["modules"].push_back("VelaLandscape");
        scene["surfaces"] = {
            {{"name", "Floor"}, {"shaders", {testShader(1, 0, actionProbe, {0, 3, 6, 3})}}},
            {{"name", "Marked"},
             {"shaders",
              {{{"module", "VelaLandscape"}, {"server", "VelaTools_Stain"}},
               testShader(2, 0, actionNoteProbe)}}}};
        json floor = {{"type", "object"},
                      {"name", "Ground"},
                      {"shape", "plane"},
                      {"surface", "Floor"},
                      {"position", {0, -1, 0}}};
        add(scene, floor);
        if (withCard) add(scene, card("Card", "Marked", {0, 1, 4}, 0.5));
        const Rendered rendered = render(scene);
        EXPECT_THAT(rendered.log.errors, ::testing::IsEmpty());

        EXPECT_EQ(probes.served, 1);
        EXPECT_EQ(probes.answer[2], withCard ? 1 : 0);
        EXPECT_EQ(probes.answer[0], 0);
        // A marked hit, or no hit at all, writes no distance.
        EXPECT_EQ(probes.distance[2], -1.0f);
        EXPECT_EQ(probes.distance[0], -1.0f);
        EXPECT_EQ(probes.activeOutside, 0);
        EXPECT_EQ(probes.notedOtherwise, 0);
        EXPECT_EQ(probes.notedInFlight, withCard ? 1 : 0);
    }
}

TEST(Scene, ABadSceneNamesTheFieldAndWhatWasExpected) {
    const char* camera = R"({"type": "camera", "name": "C"})";
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"{ nope", "bad.json: not JSON"},
        {"{}", "bad.json: frame: expected an object"},
        {R"({"frame": {"width": 0, "height": 4}})",
         "bad.json: frame.width: expected a whole number from 1 to 16384"},
        {R"({"frame": {"width": 4, "height": 4}, "items": []})",
         "bad.json: items: expected at least one item of type \"camera\""},
        {R"({"frame": {"width": 4, "height": 4}, "items": [{"type": "lamp", "name": "L"}]})",
         "bad.json: items[0].type: expected one of \"object\", \"light\", \"camera\""},
        {R"({"frame": {"width": 4, "height": 4}, "surfaces": [{"name": "S"}], "items": [)" +
             std::string(camera) +
             R"(, {"type": "object", "name": "B", "surface": "S", "radius": -1}]})",
         "bad.json: items[1].radius: expected a number above 0"},
        {R"({"frame": {"width": 4, "height": 4}, "items": [)" + std::string(camera) +
             R"(, {"type": "object", "name": "B", "surface": "Nowhere"}]})",
         "bad.json: items[1].surface: expected the name of one of the scene's surfaces"},
        {R"({"frame": {"width": 4, "height": 4}, "items": [{"type": "camera", "name": "C",
             "position": [1, 2]}]})",
         "bad.json: items[0].position: expected an array of three numbers"},
        {R"({"frame": {"width": 4, "height": 4}, "items": [
             {"type": "camera", "name": "A", "parent": "B"},
             {"type": "light", "name": "B", "parent": "A"}]})",
         "bad.json: items[0].parent: expected an item that is not its own ancestor"},
        {R"({"frame": {"width": 4, "height": 4}, "modules": ["VelaLight"],
             "surfaces": [{"name": "S", "shaders": [{"module": "VelaWater", "server": "X"}]}],
             "items": [)" +
             std::string(camera) + "]}",
         "bad.json: surfaces[0].shaders[0].module: expected one of the scene's modules"},
        // A key misspelt would leave its effect or value silently out.
        {R"({"frame": {"width": 4, "height": 4}, "surfaces": [{"name": "S", "color": [1, 0, 0]}],
             "items": [)" + std::string(camera) + "]}",
         "bad.json: surfaces[0].color: unknown key; did you mean \"colour\"?"},
        {R"({"frame": {"width": 4, "height": 4}, "imageFilter": [], "items": [)" +
             std::string(camera) + "]}",
         "bad.json: imageFilter: unknown key; did you mean \"imageFilters\"?"},
        {R"({"frame": {"width": 4, "height": 4}, "surfaces": [{"name": "S"}], "items": [)" +
             std::string(camera) +
             R"(, {"type": "object", "name": "B", "surface": "S", "radus": 2}]})",
         "bad.json: items[1].radus: unknown key; did you mean \"radius\"?"},
        {R"({"frame": {"width": 4, "height": 4, "fps": 24, "speed": 2}, "items": [)" +
             std::string(camera) + "]}",
         "bad.json: frame.speed: unknown key"},
        // The parser would keep the second list and drop the first unseen.
        {R"({"frame": {"width": 4, "height": 4}, "surfaces": [{"name": "S"}], "items": [)" +
             std::string(camera) + R"(], "surfaces": []})",
         "bad.json: surfaces: a key given twice in one object"},
        {R"({"frame": {"width": 4, "height": 4}, "items": [{"type": "camera", "name": "C",
             "name": "D"}]})",
         "bad.json: items[0].name: a key given twice in one object"},
        // A name with a NUL would end there as it is handed on; a key with one is named whole.
        {R"({"frame": {"width": 4, "height": 4}, "items": [{"type": "camera",
             "name": "Camera\u0000 two"}]})",
         "bad.json: items[0].name: a text may not hold a NUL"},
        {R"({"frame": {"width": 4, "height": 4}, "items": [{"type": "camera", "name": "C",
             "zo\u0000om": 1, "zo\u0000om": 2}]})",
         "bad.json: items[0].zo\\u0000om: a key given twice in one object"},
        // The parser takes a NUL for the end of the text.
        {R"({"frame": {"width": 4, "height": 4}, "items": [)" + std::string(camera) + "]}" +
             std::string(1, '\0') + "junk",
         "bad.json: bytes after the document, at byte 80"},
        {R"({"frame": {"width": 4, "height": 4}, "items": [)" + std::string(camera) + "]}\n]",
         "bad.json: bytes after the document, at byte 81"},
        {R"({"frame": {"width": 4, "height": 4}, "items": [{"type": "camera", "name": "C",
             "position": [0, 1e999, 0]}]})",
         "bad.json: items[0].position[1]: expected a finite number, not 1e999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            parseScene(c.text, "bad.json");
            ADD_FAILURE() << "the scene was taken";
        } catch (const SceneError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.message));
        }
    }
}

TEST(Scene, TheBackdropMayRunFromTheNadirThroughTheHorizonToTheZenith) {
    TestModule test;
    json scene = smallScene(1, 1);
    scene["backdrop"] = {{"zenith", {0, 0, 1}}, {"horizon", {1, 1, 1}}, {"nadir", {0.2, 0.2, 0}}};
    const Scene parsed = parseScene(scene.dump(), "test.json");
    const auto expectColour = [](const Vector& got, std::vector<double> expected) {
        double c[3];
        got.get(c);
        expectNear(c, expected);
    };
    expectColour(parsed.backdropAlong({0, 1, 0}), {0, 0, 1});
    expectColour(parsed.backdropAlong({1, 0, 0}), {1, 1, 1});
    expectColour(parsed.backdropAlong({0, -1, 0}), {0.2, 0.2, 0});
    expectColour(parsed.backdropAlong({0, 0.5, std::sqrt(0.75)}), {0.5, 0.5, 1});
    // The one colour of the plain form, whatever the direction.
    scene["backdrop"] = {0.1, 0.2, 0.3};
    expectColour(parseScene(scene.dump(), "test.json").backdropAlong({0, 1, 0}), {0.1, 0.2, 0.3});

    // A camera ray that meets nothing sees the gradient: pitched up, nearly the zenith.
    scene = smallScene(1, 1000);
    scene["backdrop"] = {{"zenith", {0, 0, 1}}, {"horizon", {1, 1, 1}}};
    scene["items"][0]["rotation"] = {0, -std::numbers::pi / 2, 0};
    EXPECT_EQ(rgba(render(scene).frame, 0, 0), std::vector<int>({0, 0, 255, 0}));
}

TEST(Scene, GlobalsAnswerFromTheScene) {
    StandInHost host;
    const Scene scene = parseScene(R"({
        "frame": {"width": 64, "height": 48, "fps": 10},
        "ambient": [0.1, 0.2, 0.3],
        "surfaces": [{"name": "S"}],
        "items": [
            {"type": "object", "name": "Hidden", "surface": "S", "listed": false},
            {"type": "light", "name": "Key", "light": "distant", "colour": [1, 0.5, 0],
             "flags": 3, "range": 7.5},
            {"type": "camera", "name": "Cam", "zoom": 2, "parent": "Rig"},
            {"type": "object", "name": "Rig", "surface": "S", "rotation": [0.5, 0, 0],
             "position": {"keys": [{"frame": 0, "value": [0, 0, 0]},
                                   {"frame": 10, "value": [10, 20, 30]}]}},
            {"type": "object", "name": "Ball", "surface": "S"}
        ]})",
                                   "scene.json");
    SceneServices services(scene, host.globals);
    auto* items = static_cast<LWItemInfo*>(host.globals.lookup(itemInfoGlobal, 0));
    auto* lights = static_cast<LightInfoFuncs*>(host.globals.lookup(lightInfo2Global, 0));
    auto* cameras = static_cast<CameraInfoFuncs*>(host.globals.lookup(cameraInfoGlobal, 0));
    auto* info = static_cast<SceneInfoRecord*>(host.globals.lookup(sceneInfo2Global, 0));
    ASSERT_TRUE(items && lights && cameras && info);
    EXPECT_EQ(host.globals.lookup(itemInfo2Global, 0), items);

    const ItemId rig = scene.items[3].id, ball = scene.items[4].id, cam = scene.items[2].id;
    const ItemId key = scene.items[1].id;
    EXPECT_EQ(items->first(itemObject, nullptr), rig);  // the unlisted object is passed over
    EXPECT_EQ(items->next(rig), ball);
    EXPECT_EQ(items->next(ball), nullptr);
    EXPECT_EQ(items->first(itemLight, nullptr), key);
    EXPECT_EQ(items->first(itemCamera, nullptr), cam);
    EXPECT_EQ(items->parent(cam), rig);
    EXPECT_EQ(items->parent(rig), nullptr);
    EXPECT_STREQ(items->name(cam), "Cam");

    // Keys by frame, at fps 10: frame 5 is time 0.5, half way.
    double out[3];
    items->param(rig, itemWorldPosition, 0.5, out);
    expectNear(out, {5, 10, 15});
    items->param(rig, itemRotation, 0.5, out);
    expectNear(out, {0.5, 0, 0});
    for (ItemId nothing : {ItemId(nullptr), ItemId(&out)}) {
        out[0] = out[1] = out[2] = 7;
        items->param(nothing, itemWorldPosition, 0, out);
        expectNear(out, {0, 0, 0});
        EXPECT_EQ(items->next(nothing), nullptr);
        EXPECT_STREQ(items->name(nothing), "");
        EXPECT_EQ(lights->flags(nothing), 0);
    }

    lights->ambient(0, out);
    expectNear(out, {0.1, 0.2, 0.3});
    EXPECT_EQ(lights->type(key), lightDistant);
    lights->colour(key, 0, out);
    expectNear(out, {1, 0.5, 0});
    EXPECT_EQ(lights->flags(key), 3);
    EXPECT_DOUBLE_EQ(lights->range(key), 7.5);
    EXPECT_DOUBLE_EQ(cameras->zoom(cam, 0), 2);
    EXPECT_DOUBLE_EQ(cameras->zoom(key, 0), 0);

    // The record: width at 48, height at 52, zeros elsewhere.
    const auto* bytes = reinterpret_cast<const unsigned char*>(info);
    int width, height;
    std::memcpy(&width, bytes + 48, 4);
    std::memcpy(&height, bytes + 52, 4);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    for (int i = 0; i < 48; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_GE(sizeof *info, 56u);
}

}  // namespace

TEST(Scene, ACheckerAlternatesAcrossTheSurface) {
    const Scene scene = parseScene(R"({"frame": {"width": 4, "height": 4},
        "surfaces": [{"name": "Tiles", "colour": [1, 1, 1],
                      "checker": {"colour": [0, 0, 1], "size": 0.5}}],
        "items": [{"type": "camera", "name": "C"}]})",
                                   "checker.json");
    const Checker& checker = scene.surfaces[0].checker;
    const Vector own(1, 1, 1), up(0, 1, 0), facingZ(0, 0, -1);
    struct Case {
        const char* what;
        Vector position, normal;
        bool own;
    };
    const Case cases[] = {
        {"the square at the origin's corner", {0.25, 0, 0.25}, up, true},
        {"the next one along x", {0.75, 0, 0.25}, up, false},
        {"diagonally on", {0.75, 0, 0.75}, up, true},
        {"across zero", {-0.25, 0, 0.25}, up, false},
        {"both negative", {-0.25, 0, -0.25}, up, true},
        {"a floor's height does not count", {0.25, 7.3, 0.25}, up, true},
        {"a wall is checked in x and y", {0.25, 0.75, 3.1}, facingZ, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector got = checker.colourAt(own, c.position, c.normal);
        EXPECT_EQ(got.z, 1.0);
        EXPECT_EQ(got.x, c.own ? 1.0 : 0.0);
    }
    EXPECT_EQ(Checker{}.colourAt(own, {0.75, 0, 0.25}, up).x, 1.0) << "no checker";
}
