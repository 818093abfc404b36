// VelaWater_WaterSurface through the loaded module: its handler and settings block as the host
// drives them, and small scenes rendered by the stand-in host, whose trace log shows the ray the
// shader sends on through the surface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/loader.h"
#include "host/renderer.h"
#include "host/scene.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "library/settings_io.h"
#include "tests/host/render_test_log.h"
#include "tests/loaded_handler.h"
#include "tests/temporary_path.h"

namespace {
using nlohmann::json;

constexpr double pi = 3.141592653589793;

// ---- The handler, loaded as the host loads it --------------------------------------------------

struct WaterSurfaceTest : ::testing::Test {
    void SetUp() override {
        HandlerTable table;
        ASSERT_NO_FATAL_FAILURE(
            activateLoadedHandler(module, shaderHandlerClass, "VelaWater_WaterSurface", 2, table));
        shader = table.shader;
    }
    void TearDown() override { expectNothingLeft(host); }

    void* create(const std::vector<std::string>& block = {}) {
        void* instance = shader.create();
        EXPECT_NE(instance, nullptr);
        if (!block.empty()) {
            TextLoadStream in(block);
            shader.load(instance, in.record());
        }
        return instance;
    }
    std::vector<std::string> saved(void* instance) {
        TextSaveStream out;
        shader.save(instance, out.record());
        return out.lines();
    }

    StandInHost host;
    Module module{"VelaWater"};
    ShaderHandler shader{};
};

TEST_F(WaterSurfaceTest, TheHandlerTakesVersion2AndNamesWhatItTouches) {
    HandlerTable table{};
    EXPECT_EQ(module.activate(shaderHandlerClass, "VelaWater_WaterSurface", 3,
                              StandInHost::globalFunc(), &table),
              activateRefused);
    void* instance = create();
    // Colour, luminosity, diffuse, mirror, transparency, refractive index and the ray functions.
    EXPECT_EQ(shader.flags(instance), 1262);
    EXPECT_STREQ(shader.description(instance), "VelaWater Water Surface");
    shader.destroy(instance);
    shader.destroy(nullptr);
}

TEST_F(WaterSurfaceTest, TheDefaultBlockIsTwoRecordsOf256Bytes) {
    void* instance = create();
    TextSaveStream out;
    shader.save(instance, out.record());
    // Stain underneath 1, looking into water 0, index 1, no envelope; an empty comment.
    std::vector<unsigned char> first(256, 0), second(256, 0);
    std::memcpy(first.data(), "1 0 1 0", 7);
    ASSERT_EQ(out.writes().size(), 2u);
    EXPECT_EQ(out.writes()[0].count, 256);
    EXPECT_EQ(out.writes()[0].bytes, first);
    EXPECT_EQ(out.writes()[1].count, 256);
    EXPECT_EQ(out.writes()[1].bytes, second);
    shader.destroy(instance);
}

TEST_F(WaterSurfaceTest, ABlockComesBackRecordForRecordWithItsEnvelope) {
    const std::vector<std::string> block = {"0 1 1.33 1", "calm sea", "VelaEnvelope 1 1",
                                            "2",          "0 1.25",   "1 1.5"};
    void* instance = create(block);
    EXPECT_EQ(host.envelopes.alive().size(), 1u);
    EXPECT_EQ(saved(instance), block);

    void* copy = create();
    EXPECT_EQ(shader.copy(instance, copy), 0);
    EXPECT_EQ(saved(copy), block);
    EXPECT_EQ(host.envelopes.alive().size(), 2u) << "the copy has an envelope of its own";

    // A flag of 0 removes the envelope the instance held.
    TextLoadStream plain({"1 0 1.5 0", ""});
    shader.load(instance, plain.record());
    EXPECT_EQ(saved(instance), (std::vector<std::string>{"1 0 1.5 0", ""}));
    EXPECT_EQ(host.envelopes.alive().size(), 1u);
    shader.destroy(copy);
    shader.destroy(instance);
}

TEST_F(WaterSurfaceTest, ADamagedBlockKeepsWhatItCannotRead) {
    struct Case {
        const char* what;
        std::vector<std::string> block;
        std::vector<std::string> saved;
        std::size_t recordsRead;
    };
    const std::string longComment(300, 'w');
    const Case cases[] = {
        {"non-zero flags become 1", {"7 -3 2 0", "x"}, {"1 1 2 0", "x"}, 2},
        {"an index that is no number keeps the index and reads no envelope",
         {"0 1 deep 1", "x"},
         {"0 1 1 0", "x"},
         2},
        {"a missing envelope flag reads no envelope", {"0 1 1.5", "x"}, {"0 1 1.5 0", "x"}, 2},
        // The library's reader stores 0 for a number with no digit, and stops there.
        {"an empty first record", {"", "x"}, {"0 0 1 0", "x"}, 2},
        {"the comment ends at its first line break",
         {"1 0 1 0", "calm\nsea"},
         {"1 0 1 0", "calm"},
         2},
        {"a comment is at most 255 characters",
         {"1 0 1 0", longComment},
         {"1 0 1 0", longComment.substr(0, 255)},
         2},
        {"no comment record", {"1 0 1.2 0"}, {"1 0 1.2 0", ""}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* instance = create();
        TextLoadStream in(c.block);
        shader.load(instance, in.record());
        EXPECT_EQ(in.position(), c.recordsRead);
        EXPECT_EQ(saved(instance), c.saved);
        shader.destroy(instance);
    }
}

TEST_F(WaterSurfaceTest, WithoutEnvelopesThereIsNoInstance) {
    host.globals.setAbsent("EnvelopeHandler");
    EXPECT_EQ(shader.create(), nullptr);
}

// ---- Rendered scenes --------------------------------------------------------------------------

// A settings file of the shader's text block: stain underneath, surface, index, and envelope
// lines when the flag is 1.
std::string settingsFile(const std::string& name, const std::vector<std::string>& block) {
    const std::string path = temporaryPath(name + ".txt");
    std::ofstream out(path);
    for (const std::string& line : block) out << line << "\n";
    return path;
}

json waterShader(const std::string& settings) {
    return {{"module", "VelaWater"},
            {"server", "VelaWater_WaterSurface"},
            {"settings", settings},
            {"settingsMode", "text"}};
}

// A 4 x 4 frame from a camera at `at` pitched by `pitch` over a water plane at y = 0, its normal
// up, or down when `flipped`, with a checkered floor below and a sky-blue card above.
json waterScene(std::vector<double> at, double pitch, const std::string& settings,
                bool flipped = false, bool listed = true) {
    json scene = {{"frame", {{"width", 4}, {"height", 4}}},
                  {"modules", {"VelaWater"}},
                  {"backdrop", {0.2, 0.3, 0.8}},
                  {"surfaces",
                   {{{"name", "Water"}, {"shaders", {waterShader(settings)}}},
                    {{"name", "Floor"},
                     {"colour", {0.9, 0.9, 0.9}},
                     {"checker", {{"colour", {0.1, 0.1, 0.1}}, {"size", 0.5}}}}}},
                  {"items",
                   {{{"type", "camera"},
                     {"name", "Camera"},
                     {"position", at},
                     {"rotation", {0, pitch, 0}},
                     {"zoom", 8}},
                    {{"type", "object"},
                     {"name", "Sea"},
                     {"shape", "plane"},
                     {"surface", "Water"},
                     {"rotation", {0, 0, flipped ? pi : 0}},
                     {"listed", listed}},
                    {{"type", "object"},
                     {"name", "Bed"},
                     {"shape", "plane"},
                     {"surface", "Floor"},
                     {"position", {0, -3, 0}}}}}};
    return scene;
}

RenderLog render(const json& scene, StandInHost& host) {
    const Scene parsed = parseScene(scene.dump(), "water.json");
    Renderer renderer(parsed, host);
    renderer.keepTraceLog();
    renderer.renderFrame(1);
    return renderer.log();
}

Vector unit(Vector v) {
    v.normalize();
    return v;
}

// Snell's law in vector form, in double: the unit direction v through a surface with unit normal
// n facing v's source, from index 1 into index `ratio`'s inverse; the mirror when there is none.
Vector snell(const Vector& v, const Vector& n, double ratio) {
    const double cosI = -n.dot(v);
    const double k = 1 - ratio * ratio * (1 - cosI * cosI);
    if (k < 0) return v + n * (2 * cosI);
    return v * ratio + n * (ratio * cosI - std::sqrt(k));
}

// Every trace the shader made went from a point of the surface on along Snell's law.
void expectSnell(const RenderLog& log, const Vector& camera, const Vector& n, double ratio) {
    for (const TraceCall& call : log.traces) {
        if (call.depth != 0) continue;
        const Vector v = unit(call.origin - camera);
        const Vector expected = snell(v, n, ratio);
        EXPECT_NEAR(call.direction.x, expected.x, 1e-6);
        EXPECT_NEAR(call.direction.y, expected.y, 1e-6);
        EXPECT_NEAR(call.direction.z, expected.z, 1e-6);
        EXPECT_NEAR(call.direction.length(), 1, 1e-6);
    }
}

int countAtDepth(const RenderLog& log, int depth) {
    int n = 0;
    for (const TraceCall& call : log.traces) n += call.depth == depth ? 1 : 0;
    return n;
}

TEST(WaterSurfaceRender, IntoWaterTheRayBendsBySnellsLaw) {
    struct Case {
        const char* what;
        std::vector<std::string> block;
        double index;  // the one the water takes
    };
    const Case cases[] = {
        {"index 1.33", {"1 0 1.33 0", ""}, 1.33},
        {"index 1 goes straight on", {"1 0 1 0", ""}, 1},
        {"an index of 0 is taken as 1", {"1 0 0 0", ""}, 1},
        {"a negative index is taken as 1", {"1 0 -2 0", ""}, 1},
        {"an envelope's 1.5", {"1 0 1.33 1", "", "VelaEnvelope 1 1", "1", "0 1.5"}, 1.5},
        {"an envelope's 0 is taken as 1", {"1 0 1.33 1", "", "VelaEnvelope 1 1", "1", "0 0"}, 1},
    };
    const Vector camera(0, 1, -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandInHost host;
        const RenderLog log =
            render(waterScene({0, 1, -1}, pi / 4, settingsFile("into", c.block)), host);
        EXPECT_TRUE(log.errors.empty());
        EXPECT_EQ(countAtDepth(log, 0), 16) << "one trace for each pixel's sample of the water";
        expectSnell(log, camera, {0, 1, 0}, 1 / c.index);
    }
}

// Straight down, the host's cosine rounds to 1 and the sine of incidence to 0: the ray goes on
// along the view ray, not along 0 / 0.
TEST(WaterSurfaceRender, LookingStraightDownTheRayGoesStraightOn) {
    StandInHost host;
    const RenderLog log =
        render(waterScene({0, 2, 0}, pi / 2, settingsFile("down", {"1 0 1.33 0", ""})), host);
    ASSERT_EQ(countAtDepth(log, 0), 16);
    for (const TraceCall& call : log.traces) {
        ASSERT_TRUE(std::isfinite(call.direction.x) && std::isfinite(call.direction.y) &&
                    std::isfinite(call.direction.z));
    }
    expectSnell(log, {0, 2, 0}, {0, 1, 0}, 1 / 1.33);
}

// From below, through a surface whose normal faces down towards the camera: out of the water the
// ray bends away from the normal, and beyond the critical angle (48.75 degrees for 1.33) the
// shader traces the mirrored ray itself. On an object outside the scene nothing is traced.
TEST(WaterSurfaceRender, LookingOutOfWater) {
    struct Case {
        const char* what;
        double incidence;  // degrees, at the centre of the frame
        bool listed;
        int traces;
    };
    const Case cases[] = {{"at 30 degrees the ray leaves the water", 30, true, 16},
                          {"at 70 degrees it is reflected", 70, true, 16},
                          {"outside the scene nothing is traced", 70, false, 0},
                          {"nor at 30 degrees", 30, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandInHost host;
        const double a = c.incidence * pi / 180;
        // The camera looks up at the origin from below, `incidence` off the vertical.
        const Vector camera(0, -std::cos(a), -std::sin(a));
        const RenderLog log =
            render(waterScene({camera.x, camera.y, camera.z}, a - pi / 2,
                              settingsFile("out", {"1 1 1.33 0", ""}), true, c.listed),
                   host);
        EXPECT_TRUE(log.errors.empty());
        EXPECT_EQ(countAtDepth(log, 0), c.traces);
        expectSnell(log, camera, {0, -1, 0}, 1.33);
        for (const TraceCall& call : log.traces) {
            if (call.depth != 0) continue;
            EXPECT_EQ(call.direction.y > 0, c.incidence < 48.75);
        }
    }
}

// A probe from the floor towards a point above meets the water first: with "Stain underneath" on
// the water marks it, off it is invisible to probes; either way it shades and traces nothing for
// the probe.
TEST(WaterSurfaceRender, ProbesSeeTheStainUnderneath) {
    for (const bool stain : {true, false}) {
        SCOPED_TRACE(stain ? "stain underneath" : "no stain");
        StandInHost host;
        Module test("render_test_module");
        GlobalServiceRecord record{renderTestLogGlobal, nullptr};
        test.activate(globalClass, renderTestLogGlobal, 1, StandInHost::globalFunc(), &record);
        auto* testLog = static_cast<RenderTestLog*>(record.data);
        std::memset(testLog, 0, sizeof *testLog);
        RenderTestLog::ProbeResults& probes = testLog->probes;
        for (int x = 0; x < 4; ++x) probes.answer[x] = -1;

        // As in the renderer's probe test: row 3 sees the floor at z = 2; pixel 2's probe to
        // (0, 3, 6) passes the water card at z = 4, which lies outside the view.
        json probe = {{"module", "render_test_module"},
                      {"server", "RenderTest_Shader"},
                      {"settings", temporaryPath("probe.blk")}};
        BinarySaveStream block;
        for (int word : {1, 0, static_cast<int>(actionProbe)}) writeWord(word, block.record());
        for (float p : {0.0f, 3.0f, 6.0f, 3.0f}) writeWord(p, block.record());
        block.saveTo(temporaryPath("probe.blk"));

        const json scene = {
            {"frame", {{"width", 4}, {"height", 4}}},
            {"modules", {"VelaWater", "render_test_module"}},
            {"surfaces",
             {{{"name", "Floor"}, {"shaders", {probe}}},
              {{"name", "Water"},
               {"shaders",
                {waterShader(settingsFile("probe", {stain ? "1 0 1.33 0" : "0 0 1.33 0", ""}))}}}}},
            {"items",
             {{{"type", "camera"}, {"name", "Camera"}, {"zoom", 1}},
              {{"type", "object"},
               {"name", "Ground"},
               {"shape", "plane"},
               {"surface", "Floor"},
               {"position", {0, -1, 0}}},
              {{"type", "object"},
               {"name", "Pool"},
               {"shape", "card"},
               {"surface", "Water"},
               {"position", {0, 1, 4}},
               {"size", {0.5, 0.5}}}}}};
        const RenderLog log = render(scene, host);
        EXPECT_TRUE(log.errors.empty());
        EXPECT_EQ(probes.served, 1);
        EXPECT_EQ(probes.answer[2], stain ? 1 : 0);
        EXPECT_EQ(probes.answer[0], 0);
        EXPECT_TRUE(log.traces.empty());
    }
}

}  // namespace
