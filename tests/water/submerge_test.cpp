// VelaWater_Submerge through the loaded module: its two handlers and their one settings block,
// the filter over given buffers through the stand-in's pixel pass, and the shader in rendered
// pools. Expected bytes are worked from the fog's formulas with the float rounding of each step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/filter_passes.h"
#include "host/loader.h"
#include "host/renderer.h"
#include "host/scene.h"
#include "host/scene_services.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "tests/host/shader_sample.h"
#include "tests/loaded_handler.h"
#include "tests/plain_camera.h"
#include "tests/temporary_path.h"

namespace {
using nlohmann::json;
using Rgba = std::array<int, 4>;

constexpr double pi = 3.141592653589793;

struct SubmergeTest : ::testing::Test {
    void SetUp() override {
        HandlerTable table;
        ASSERT_NO_FATAL_FAILURE(
            activateLoadedHandler(module, pixelFilterHandlerClass, "VelaWater_Submerge", 3, table));
        filter = table.pixelFilter;
        ASSERT_NO_FATAL_FAILURE(
            activateLoadedHandler(module, shaderHandlerClass, "VelaWater_Submerge", 3, table));
        shader = table.shader3.shader;
    }
    void TearDown() override { expectNothingLeft(host); }

    void* create(const std::vector<std::string>& block = {}) {
        void* instance = filter.create();
        EXPECT_NE(instance, nullptr);
        if (!block.empty()) {
            TextLoadStream in(block);
            filter.load(instance, in.record());
        }
        return instance;
    }
    std::vector<std::string> saved(void* instance) {
        TextSaveStream out;
        filter.save(instance, out.record());
        return out.lines();
    }

    // The scene the host's item, camera and scene queries answer from: a 2 x 2 frame and one
    // camera, whose centre pixel (1, 1) looks along the camera's own axis.
    void serve(std::vector<double> at, double pitch, bool withSceneInfo = true, int width = 2,
               int height = 2) {
        serveTurned(at, {0, pitch, 0}, withSceneInfo, width, height);
    }
    // The same with the camera's heading, pitch and bank.
    void serveTurned(std::vector<double> at, std::vector<double> rotation, bool withSceneInfo,
                     int width, int height) {
        services.reset();
        const json file = {{"frame", {{"width", width}, {"height", height}}},
                           {"items",
                            {{{"type", "camera"},
                              {"name", "Camera"},
                              {"position", at},
                              {"rotation", rotation},
                              {"zoom", 1}}}}};
        scene = parseScene(file.dump(), "submerge.json");
        services.emplace(scene, host.globals);
        host.globals.setAbsent("LW Scene Info 2", !withSceneInfo);
    }

    // The centre pixel after init, new-time and the filter's pass over a 2 x 2 frame.
    Rgba centre(void* instance, Rgba in, float depth) {
        FrameBuffers source(2, 2, depth);
        for (int i = 0; i < 4; ++i) source.pixel(1, 1)[i] = static_cast<std::uint8_t>(in[i]);
        filter.init(instance);
        filter.newTime(instance, 1, 0.0);
        FrameBuffers output;
        FilterPassLog log;
        runPixelFilter(filter, instance, source, output, {true}, log);
        EXPECT_TRUE(log.errors.empty());
        const std::uint8_t* p = output.pixel(1, 1);
        return {p[0], p[1], p[2], p[3]};
    }

    StandInHost host;
    Module module{"VelaWater"};
    Scene scene;
    std::optional<SceneServices> services;
    PixelFilterHandler filter{};
    ShaderHandler shader{};
};

// ---- Handlers and the settings block ----------------------------------------------------------

TEST_F(SubmergeTest, TheHandlersTakeVersion3AndNameWhatTheyTouch) {
    HandlerTable table{};
    for (const char* kind : {pixelFilterHandlerClass, shaderHandlerClass}) {
        EXPECT_EQ(module.activate(kind, "VelaWater_Submerge", 2, StandInHost::globalFunc(), &table),
                  activateRefused);
    }
    void* instance = create();
    EXPECT_EQ(filter.flags(instance), 4096) << "the depth buffer";
    EXPECT_EQ(shader.flags(instance), 1026) << "colour, and the ray functions";
    EXPECT_STREQ(filter.description(instance), "VelaWater Submerge");
    EXPECT_STREQ(shader.description(instance), "VelaWater Submerge");
    filter.destroy(instance);
    shader.destroy(nullptr);
}

TEST_F(SubmergeTest, TheDefaultBlockIsTwoRecordsOf258Bytes) {
    void* instance = create();
    TextSaveStream out;
    filter.save(instance, out.record());
    // Level 0, gradation 1, density 1, black, no envelopes; "//" and the empty comment.
    std::vector<unsigned char> first(258, 0), second(258, 0);
    const char line[] = "0 1 1 0 0 0 0 0 0 0";
    std::memcpy(first.data(), line, sizeof line - 1);
    std::memcpy(second.data(), "//", 2);
    ASSERT_EQ(out.writes().size(), 2u);
    EXPECT_EQ(out.writes()[0].count, 258);
    EXPECT_EQ(out.writes()[0].bytes, first);
    EXPECT_EQ(out.writes()[1].count, 258);
    EXPECT_EQ(out.writes()[1].bytes, second);
    filter.destroy(instance);
}

TEST_F(SubmergeTest, ABlockWithEveryEnvelopeComesBackRecordForRecord) {
    const std::vector<std::string> block = {"-0.5 2 0.25 10 20 30 1 1 1 1",
                                            "//harbour",
                                            "VelaEnvelope 1 1",
                                            "1",
                                            "0 -1",
                                            "VelaEnvelope 2 1",
                                            "1",
                                            "0 3",
                                            "VelaEnvelope 3 1",
                                            "1",
                                            "0 0.5",
                                            "VelaEnvelope 4 3",
                                            "1",
                                            "0 255",
                                            "1",
                                            "0 128",
                                            "1",
                                            "0 0"};
    void* instance = create(block);
    EXPECT_EQ(host.envelopes.alive().size(), 4u);
    EXPECT_EQ(saved(instance), block);
    void* copy = shader.create();
    EXPECT_EQ(shader.copy(instance, copy), 0);
    EXPECT_EQ(saved(copy), block);
    EXPECT_EQ(host.envelopes.alive().size(), 8u) << "four envelopes of the copy's own";
    shader.destroy(copy);
    filter.destroy(instance);
}

TEST_F(SubmergeTest, ADamagedFirstLineKeepsWhatItCannotReadAndReadsNoEnvelopeForIt) {
    // An envelope the instance holds stays when its flag is unreadable.
    void* instance = create({"0 1 1 0 0 0 0 0 1 0", "//", "VelaEnvelope 3 1", "1", "0 0.5"});
    TextLoadStream in({"2.5 3 deep 1", "//kept"});
    filter.load(instance, in.record());
    EXPECT_EQ(in.position(), 2u) << "no envelope block is read";
    EXPECT_EQ(saved(instance), (std::vector<std::string>{"2.5 3 1 0 0 0 0 0 1 0", "//kept",
                                                         "VelaEnvelope 3 1", "1", "0 0.5"}));
    filter.destroy(instance);
}

// ---- The filter -------------------------------------------------------------------------------

TEST_F(SubmergeTest, TheFilterFogsWhatLiesBelowTheLevel) {
    struct Case {
        const char* what;
        std::vector<double> camera;
        double pitch;
        std::string settings;  // the first line
        float depth;
        Rgba out;
    };
    const std::string blueFog = "0 1 1 0 0 255 0 0 0 0";
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        // d0 = -2, s = 1: 3 of the 5 units lie below; k = 2, Tr = 0.98^3, W = (1 - 0.98^6) / 2.
        {"down through the level", {0, 2, 0}, pi / 2, blueFog, 5, {188, 94, 61, 77}},
        // d0 = 2, s = -1: 2 units up to the level, where k = 0: W = 0.98^2 x 2 x ln(1 / 0.98).
        {"up through the level, its limit at k = 0",
         {0, -2, 0},
         -pi / 2,
         blueFog,
         5,
         {192, 96, 57, 77}},
        // d0 = 1, s = 0: all 5 units; k = density.
        {"horizontal below", {0, -1, 0}, 0, blueFog, 5, {180, 90, 69, 77}},
        // Tr = 0: the fog alone, W = 0.98^1 / 1.
        {"a depth of 0 is far away", {0, -1, 0}, 0, blueFog, 0, {0, 0, 249, 77}},
        {"so is an infinite one", {0, -1, 0}, 0, blueFog, infinity, {0, 0, 249, 77}},
        {"and one infinitely behind the camera",
         {0, -1, 0},
         0,
         blueFog,
         -infinity,
         {0, 0, 249, 77}},
        // A thin green fog without gradation over 3e9 units: a L = 3, Tr = 0.98^3 = 0.941192 and
        // W = 1 - Tr = 0.058808, where 1e9 units would give 0.98 and 0.02.
        {"a finite depth past 1e9 keeps its length",
         {0, -1, 0},
         0,
         "0 0 1e-9 0 255 0 0 0 0 0",
         3e9f,
         {188, 109, 47, 77}},
        {"no density, no fog", {0, 2, 0}, pi / 2, "0 1 0 0 0 255 0 0 0 0", 5, {200, 100, 50, 77}},
        {"above the level, no fog", {0, 2, 0}, 0, blueFog, 5, {200, 100, 50, 77}},
        {"a depth that is no number",
         {0, -1, 0},
         0,
         blueFog,
         std::numeric_limits<float>::quiet_NaN(),
         {200, 100, 50, 77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serve(c.camera, c.pitch);
        void* instance = create({c.settings, "//"});
        EXPECT_EQ(centre(instance, {200, 100, 50, 77}, c.depth), c.out);
        filter.destroy(instance);
    }
}

// The filter's pixel in plain maths, step by step as the bytes have always been made: the fog
// along the camera ray through (x, y), its camera turned by heading, pitch and bank.
struct PlainSubmerge {
    PixelCamera camera;
    double cameraY;
    float level, gradation, density;
    float colour[3];

    PlainSubmerge(int width, int height, double cameraY, const double rotation[3], float level,
                  float gradation, float density, const float rgb[3])
        : camera(plainCamera(width, height)),
          cameraY(cameraY),
          level(level),
          gradation(gradation),
          density(density) {
        camera.sinHeading = static_cast<float>(std::sin(rotation[0]));
        camera.cosHeading = static_cast<float>(std::cos(rotation[0]));
        camera.sinPitch = static_cast<float>(std::sin(rotation[1]));
        camera.cosPitch = static_cast<float>(std::cos(rotation[1]));
        camera.sinNegBank = static_cast<float>(std::sin(-rotation[2]));
        camera.cosNegBank = static_cast<float>(std::cos(-rotation[2]));
        for (int i = 0; i < 3; ++i) colour[i] = rgb[i] * 0.003921569f;
    }

    void segment(float c[3], float d0, float s, float L) const {
        const float a = density, g = gradation, k = a + s * g;
        const float Tr = std::pow(0.98f, a * L);
        float W;
        if (!(std::fabs(k * L) >= 1e-12f)) {
            W = a == 0 ? 0 : a * std::pow(0.98f, g * d0) * L * float(-std::log(double(0.98f)));
        } else {
            W = a * std::pow(0.98f, g * d0) * (1 - std::pow(0.98f, k * L)) / k;
        }
        for (int i = 0; i < 3; ++i) c[i] = c[i] * Tr + colour[i] * W;
    }
    Rgba pixel(double x, double y, Rgba in, float L) const {
        const double dy = camera.direction(x, y).y;
        float c[3];
        for (int i = 0; i < 3; ++i) c[i] = static_cast<unsigned char>(in[i]) * 0.003921569f;
        const float d0 = static_cast<float>(level - cameraY), s = static_cast<float>(-dy);
        if (L == 0 || !std::isfinite(L)) L = 1e9f;
        const float e = d0 + L * s;
        if (d0 >= 0 && e >= 0) segment(c, d0, s, L);
        if (d0 < 0 && e >= 0) segment(c, 0, s, e / s);
        if (d0 >= 0 && e < 0) segment(c, d0, s, -d0 / s);
        Rgba out = in;
        for (int i = 0; i < 3; ++i) {
            out[i] = static_cast<unsigned char>((c[i] < 0 ? 0 : c[i] > 1 ? 1 : c[i]) * 255);
        }
        return out;
    }
};

// Every byte value in every channel, rays down and up through the level, along it and rising
// above it, depths from behind the camera to past far away, thin fog and thick, cameras turned
// every way: the bytes of the plain maths, for every pixel of the frame.
TEST_F(SubmergeTest, EveryPixelHasTheBytesOfThePlainMaths) {
    struct Case {
        const char* what;
        double cameraY;
        double rotation[3];  // heading, pitch, bank
        std::string settings;
        float level, gradation, density;
        float colour[3];
    };
    const Case cases[] = {
        {"above the level, looking down",
         1.5,
         {0, 0.3, 0},
         "0.5 1 5 20 75 95 0 0 0 0",
         0.5f,
         1,
         5,
         {20, 75, 95}},
        {"above it, looking level, turned and banked: half the rays rise",
         1.5,
         {0.7, 0, -0.4},
         "0.5 1 5 20 75 95 0 0 0 0",
         0.5f,
         1,
         5,
         {20, 75, 95}},
        {"below it, looking up",
         -1,
         {0, -0.4, 0},
         "0 2 0.3 200 10 0 0 0 0 0",
         0,
         2,
         0.3f,
         {200, 10, 0}},
        {"below it, turned, banked and looking up",
         -1,
         {-2.1, -0.4, 0.25},
         "0 2 0.3 200 10 0 0 0 0 0",
         0,
         2,
         0.3f,
         {200, 10, 0}},
        {"gradation as dense as the fog, level with the camera",
         0,
         {0, 0, 0},
         "0 1 1 255 255 255 0 0 0 0",
         0,
         1,
         1,
         {255, 255, 255}},
    };
    const int width = 80, height = 60;
    const float depths[] = {0, 0.5f, 3, 20, 300, 1e12f, std::numeric_limits<float>::infinity(), -4};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serveTurned({0, c.cameraY, 0}, {c.rotation[0], c.rotation[1], c.rotation[2]}, true, width,
                    height);
        void* instance = create({c.settings, "//"});
        FrameBuffers source(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int n = y * width + x;
                std::uint8_t* p = source.pixel(x, y);
                p[0] = std::uint8_t(n);
                p[1] = std::uint8_t(n * 7 + 3);
                p[2] = std::uint8_t(n * 31 + 100);
                p[3] = std::uint8_t(n * 13);
                source.depth[source.index(x, y)] = depths[(x + y) % 8];
            }
        }
        filter.init(instance);
        filter.newTime(instance, 1, 0.0);
        FrameBuffers output;
        FilterPassLog log;
        runPixelFilter(filter, instance, source, output, {true}, log);
        const PlainSubmerge plain(width, height, c.cameraY, c.rotation, c.level, c.gradation,
                                  c.density, c.colour);
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = source.pixel(x, y);
                const std::uint8_t* q = output.pixel(x, y);
                const Rgba expected =
                    plain.pixel(x, y, {p[0], p[1], p[2], p[3]}, source.depth[source.index(x, y)]);
                if (Rgba{q[0], q[1], q[2], q[3]} != expected && ++wrong <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        filter.destroy(instance);
    }
}

// The host may ask for any point, not only the frame's own pixels: between pixels, outside the
// frame, at no number. Each is fogged along its own ray, as the plain maths does.
TEST_F(SubmergeTest, PointsOffTheFramesPixelsAreFoggedAlongTheirOwnRays) {
    serveTurned({0, 1.5, 0}, {0.7, 0.2, -0.4}, true, 8, 6);
    void* instance = create({"0.5 1 5 20 75 95 0 0 0 0", "//"});
    filter.init(instance);
    filter.newTime(instance, 1, 0.0);
    const double rotation[3] = {0.7, 0.2, -0.4};
    const float colour[3] = {20, 75, 95};
    const PlainSubmerge plain(8, 6, 1.5, rotation, 0.5f, 1, 5, colour);

    // What one evaluate call reads and writes.
    static Rgba in;
    static float depth;
    static Rgba out;
    const auto readBytes = [](int, int, unsigned char* bytes) {
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(in[i]);
    };
    const auto readFloats = [](int, int, float* floats) { *floats = depth; };
    const auto write = [](const unsigned char rgba[4]) {
        for (int i = 0; i < 4; ++i) out[i] = rgba[i];
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double points[][2] = {{3.5, 4},   {3, 4.25},   {-1, 5},  {8, 5}, {2, 6},
                                {1e300, 4}, {2, -1e300}, {nan, 4}, {7, 5}};
    for (const auto& at : points) {
        for (const float L : {3.0f, 40.0f}) {
            SCOPED_TRACE(testing::Message() << "(" << at[0] << ", " << at[1] << ") at " << L);
            in = {200, 100, 50, 77};
            depth = L;
            out = {-1, -1, -1, -1};
            const PixelSample sample{at[0], at[1], readBytes, readFloats, write};
            filter.evaluate(instance, &sample);
            EXPECT_EQ(out, plain.pixel(at[0], at[1], in, L));
        }
    }
    filter.destroy(instance);
}

// A copy takes the frame the original took: its pixels before a new-time of its own are the
// original's.
TEST_F(SubmergeTest, ACopyFogsAsTheOriginalDid) {
    serve({0, 1.5, 0}, 0.3, true, 16, 12);
    void* instance = create({"0.5 1 5 20 75 95 0 0 0 0", "//"});
    filter.init(instance);
    filter.newTime(instance, 1, 0.0);
    void* copy = create();
    EXPECT_EQ(filter.copy(instance, copy), 0);
    FrameBuffers source(16, 12, 40.0f);
    for (std::size_t i = 0; i < source.rgba.size(); ++i) source.rgba[i] = std::uint8_t(i * 5);
    FrameBuffers fogged, copied;
    FilterPassLog log;
    runPixelFilter(filter, instance, source, fogged, {true}, log);
    runPixelFilter(filter, copy, source, copied, {true}, log);
    EXPECT_NE(fogged.rgba, source.rgba);
    EXPECT_EQ(copied.rgba, fogged.rgba);
    filter.destroy(copy);
    filter.destroy(instance);
}

TEST_F(SubmergeTest, WithoutAFrameSizeTheFilterLeavesThePixels) {
    serve({0, 2, 0}, pi / 2, false);
    void* instance = create({"0 1 1 0 0 255 0 0 0 0", "//"});
    EXPECT_EQ(centre(instance, {200, 100, 50, 77}, 5), (Rgba{200, 100, 50, 77}));
    filter.destroy(instance);
}

}  // namespace

// ---- The shader in a rendered pool ------------------------------------------------------------

namespace {

std::string textFile(const std::string& name, const std::vector<std::string>& lines) {
    const std::string path = temporaryPath(name);
    std::ofstream out(path);
    for (const std::string& line : lines) out << line << "\n";
    return path;
}

json effect(const char* server, const std::string& settings) {
    return {{"module", "VelaWater"},
            {"server", server},
            {"version", std::string(server) == "VelaWater_Submerge" ? 3 : 2},
            {"settings", settings},
            {"settingsMode", "text"}};
}

}  // namespace

// Alone on the surface the shader traces the view ray on through it; after Water Surface it takes
// the ray that shader recorded at the same point, and traces nothing itself.
TEST(SubmergeRender, TheShaderFollowsTheRecordedRayOrTracesTheViewRay) {
    struct Case {
        const char* what;
        bool afterWaterSurface;
    };
    for (const Case& c : {Case{"alone", false}, Case{"after Water Surface", true}}) {
        SCOPED_TRACE(c.what);
        StandInHost host;
        json shaders = json::array();
        if (c.afterWaterSurface) {
            shaders.push_back(
                effect("VelaWater_WaterSurface", textFile("water.txt", {"1 0 1.33 0", ""})));
        }
        shaders.push_back(
            effect("VelaWater_Submerge", textFile("fog.txt", {"0 1 0.3 0 40 60 0 0 0 0", "//"})));
        const json file = {
            {"frame", {{"width", 4}, {"height", 4}}},
            {"modules", {"VelaWater"}},
            {"surfaces",
             {{{"name", "Water"},
               {"luminosity", 1},
               {"diffuse", 0},
               // Water Surface weighs its ray by the transparency and makes the surface opaque.
               {"transparency", c.afterWaterSurface ? 1 : 0},
               {"shaders", shaders}},
              {{"name", "Floor"}, {"colour", {0.9, 0.9, 0.9}}}}},
            {"items",
             {{{"type", "camera"},
               {"name", "Camera"},
               {"position", {0, 1, -1}},
               {"rotation", {0, pi / 4, 0}},
               {"zoom", 8}},
              {{"type", "object"}, {"name", "Sea"}, {"shape", "plane"}, {"surface", "Water"}},
              {{"type", "object"},
               {"name", "Bed"},
               {"shape", "plane"},
               {"surface", "Floor"},
               {"position", {0, -2, 0}}}}}};
        const Scene parsed = parseScene(file.dump(), "pool.json");
        Renderer renderer(parsed, host);
        renderer.keepTraceLog();
        const FrameBuffers frame = renderer.renderFrame(1);
        const RenderLog& log = renderer.log();
        EXPECT_TRUE(log.errors.empty());
        int traces = 0;
        for (const TraceCall& call : log.traces) {
            if (call.depth != 0) continue;
            ++traces;
            Vector view = call.origin - Vector(0, 1, -1);
            view.normalize();
            // Straight on, or bent towards the normal by Water Surface.
            EXPECT_EQ(std::fabs(call.direction.x - view.x) < 1e-9 &&
                          std::fabs(call.direction.y - view.y) < 1e-9,
                      !c.afterWaterSurface);
        }
        EXPECT_EQ(traces, 16) << "one trace a pixel";
        // The fog's blue-green shows over the unlit floor.
        const std::uint8_t* p = frame.pixel(2, 2);
        EXPECT_LT(p[0], p[2]);
    }
}

// ---- The shader on one sample -----------------------------------------------------------------

// The shader fogs the ray as far as the cast finds something, however far that is; where it
// finds nothing, 1e9 units.
TEST(SubmergeSample, TheShaderFogsAsFarAsTheCastReaches) {
    StandInHost host;
    Module module("VelaWater");
    ServedScene scene(host, R"({"frame": {"width": 4, "height": 4},
        "surfaces": [{"name": "Water"}],
        "items": [{"type": "camera", "name": "Camera"},
                  {"type": "object", "name": "Sea", "shape": "plane", "surface": "Water"}]})");
    LoadedShader submerge(module, "VelaWater_Submerge", 3);
    // A thin green fog without gradation: k = density along any ray.
    submerge.loadText({"0 0 1e-9 0 255 0 0 0 0 0", "//"});
    submerge.newTime(1, 0.0);
    struct Case {
        const char* what;
        double cast;
        double Tr;  // 0.98^(density x length); W = 1 - Tr
    };
    const Case cases[] = {
        {"3e9 units", 3e9, 0.941192},
        {"nothing met", -1, 0.98},
        {"a length no float holds", 1e300, 0.98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RayStubs rays;
        rays.script.traceColour = {0.8, 0.4, 0.2};
        rays.script.castDistance = c.cast;
        // Straight down from the level, seen from above: d0 = 0, s = 1.
        ShadingSample sample = makeSample(
            {.pixelX = 3, .pixelY = 2, .raySource = {0, 1, 0}, .object = scene.item("Sea")});
        const SampleRun run = submerge.evaluate(sample);
        EXPECT_TRUE(run.unannounced.empty());
        ASSERT_EQ(rays.calls.size(), 2u) << "the view ray traced on, then cast";
        EXPECT_EQ(rays.calls[1].function, RayCall::cast);
        EXPECT_NEAR(sample.color[0], 0.8 * c.Tr, 1e-6);
        EXPECT_NEAR(sample.color[1], 0.4 * c.Tr + (1 - c.Tr), 1e-6);
        EXPECT_NEAR(sample.color[2], 0.2 * c.Tr, 1e-6);
    }
}
