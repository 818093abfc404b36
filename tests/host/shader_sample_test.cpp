// The shader tests' sample fixture, proven on the tests' own shader: the named fields arrive
// where the host puts them, the stub ray functions answer their script and log what they were
// asked, and the record is diffed against the shader's flags as the renderer diffs it.
#include "tests/host/shader_sample.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/stand_in_host.h"
#include "host/streams.h"
#include "library/settings_io.h"
#include "tests/host/render_test_log.h"

namespace {
using ::testing::ElementsAre;

// A settings block for the test shader: a fixed leading word, then the flags it should announce,
// the action it takes on evaluate, and float parameters, each written as one word through the
// binary stream.
std::vector<unsigned char> block(int flags, int action, const std::vector<float>& parameters) {
    BinarySaveStream out;
    writeWord(7, out.record());
    writeWord(flags, out.record());
    writeWord(action, out.record());
    for (float p : parameters) writeWord(p, out.record());
    return out.bytes();
}

struct ShaderSampleTest : ::testing::Test {
    // Activating the module's global hands back the RenderTestLog the test shader writes into.
    // Zeroing it lets each test's counts and results start from nothing.
    void SetUp() override {
        GlobalServiceRecord record{renderTestLogGlobal, nullptr};
        // The record's data field comes back holding the log's address.
        module.activate(globalClass, renderTestLogGlobal, 1, StandInHost::globalFunc(), &record);
        log = static_cast<RenderTestLog*>(record.data);
        ASSERT_NE(log, nullptr);
        std::memset(log, 0, sizeof *log);
    }
    StandInHost host;
    Module module{"render_test_module"};
    RenderTestLog* log = nullptr;
};

TEST_F(ShaderSampleTest, NamedFieldsArriveWhereTheHostPutsThem) {
    LoadedShader shader(module, "RenderTest_Shader");
    RayStubs rays;
    // object points at the sample itself only as an address that is easy to recognise in the log.
    ShadingSample sample = makeSample({.pixelX = 3,
                                       .worldPosition = {1, 2, 3},
                                       .worldNormal = {0, 0, -1},
                                       .object = &sample,
                                       .colour = {0.1, 0.2, 0.3},
                                       .transparency = 0.25});
    const SampleRun run = shader.evaluate(sample);
    ASSERT_EQ(log->samples, 1);
    const ShadingSample& given = log->sample[0].given;
    EXPECT_EQ(given.pixelX, 3);
    EXPECT_EQ(given.worldPosition[2], 3.0);
    EXPECT_EQ(given.worldNormal[2], -1.0);
    EXPECT_EQ(given.objectId, &sample);
    EXPECT_EQ(given.color[1], 0.2);
    EXPECT_EQ(given.transparency, 0.25);
    EXPECT_EQ(given.diffuse, 1.0);  // a field not named keeps the fixture's default
    // The shader saw exactly the bytes SampleRun kept as before.
    EXPECT_EQ(std::memcmp(&run.before, &given, sizeof given), 0);
    EXPECT_TRUE(run.changed.empty());
    EXPECT_TRUE(rays.calls.empty());
}

TEST_F(ShaderSampleTest, ChangesAreDiffedAgainstTheFlags) {
    struct Case {
        const char* what;
        int flags;
        int action;
        std::vector<float> parameters;
        std::vector<std::string> unannounced, changed;
    };
    // Each case pairs the flags the block announces and the action the shader takes with the
    // expected complaints and changed names. In the first case colour and luminosity are both
    // written but only colour is announced, so only luminosity draws a complaint.
    const Case cases[] = {
        {"announced colour, unannounced luminosity",
         shaderColor,
         actionWrite,
         {304, 0.5f, 328, 0.75f},
         {"the luminosity without announcing it in its flags"},
         {"colour", "luminosity"}},
        {"everything announced",
         shaderColor | shaderLuminosity,
         actionWrite,
         {304, 0.5f, 328, 0.75f},
         {},
         {"colour", "luminosity"}},
        {"a cleared shade function is allowed", 0, actionClearShade, {}, {}, {"shade function"}},
        {"a position moved and put back", 0, actionMoveAndRestorePosition, {}, {}, {}},
    };
    // A case whose shader moves a field and puts it back lists no change, because the diff
    // compares only the end state with before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh shader for each case, so one case's loaded block does not carry into the next.
        LoadedShader shader(module, "RenderTest_Shader");
        shader.load(block(c.flags, c.action, c.parameters));
        // The flags the shader answers come from the loaded block.
        EXPECT_EQ(shader.flags(), c.flags);
        RayStubs rays;
        ShadingSample sample = makeSample({});
        const SampleRun run = shader.evaluate(sample);
        EXPECT_EQ(run.unannounced, c.unannounced);
        EXPECT_EQ(run.changed, c.changed);
    }
}

TEST_F(ShaderSampleTest, StubRaysAnswerTheirScriptAndLogTheirCalls) {
    // The shader asks "LW Item Info" for the scene's lights: one light, served from a scene.
    const ServedScene scene(host, R"({"frame": {"width": 2, "height": 2},
                                      "items": [{"type": "camera", "name": "Camera"},
                                                {"type": "light", "name": "Lamp"}]})");
    LoadedShader shader(module, "RenderTest_Shader");
    shader.load(block(shaderTracesRays, actionRays, {0, 0, 2}));

    // Every ray function gets a distinct scripted answer, so each value found in the log shows
    // which function produced it.
    RayStubs rays;
    rays.script.lit = 1;
    rays.script.lightDirection = {0, -1, 0};
    rays.script.lightColour = {1, 0.5, 0.25};
    rays.script.traceDistance = 4;
    rays.script.traceColour = {0.2, 0.4, 0.6};
    rays.script.castDistance = 3;
    rays.script.shadeDistance = 5;
    int shaded = 0;
    // The shading callback counts its runs and marks the record it is given, so the log shows that
    // the shade function's output reached the shader.
    rays.script.shading = [&](ShadingSample& out) {
        ++shaded;
        out.luminosity = 0.5;
    };
    ShadingSample sample = makeSample({.worldPosition = {1, 0, 0}});
    const SampleRun run = shader.evaluate(sample);
    EXPECT_TRUE(run.unannounced.empty());

    const RenderTestLog::RayResults& r = log->rays;
    EXPECT_EQ(r.castAlong, 3.0);
    EXPECT_EQ(r.traceAlong, 4.0);
    EXPECT_EQ(r.traceColour[2], 0.6);
    EXPECT_EQ(r.shadeAlong, 5.0);
    EXPECT_EQ(r.shaded.luminosity, 0.5);
    EXPECT_EQ(shaded, 2);  // along and back: both meet the scripted surface
    EXPECT_EQ(r.lit[0], 1);
    EXPECT_EQ(r.lightColour[0][1], 0.5);
    EXPECT_EQ(r.lightDirection[0][1], -1.0);

    // The order of functions is checked as a whole; positions, directions and lights are
    // spot-checked below.
    std::vector<RayCall::Function> order;
    for (const RayCall& call : rays.calls) order.push_back(call.function);
    EXPECT_THAT(order, ElementsAre(RayCall::cast, RayCall::cast, RayCall::cast, RayCall::cast,
                                   RayCall::trace, RayCall::trace, RayCall::shade, RayCall::shade,
                                   RayCall::illuminate));
    EXPECT_EQ(rays.calls[0].position.x, 1.0);
    EXPECT_EQ(rays.calls[1].direction.z, 6.0);  // as the shader handed it, not normalised
    // The illuminate call carries the light's id exactly as the served scene hands it out.
    EXPECT_EQ(rays.calls[8].light, scene.item("Lamp"));
}

TEST_F(ShaderSampleTest, WithoutStubsAliveTheRaysMeetNothing) {
    // No RayStubs exists in this test, so cast, trace and shade answer -1 and trace zeroes the
    // colour.
    LoadedShader shader(module, "RenderTest_Shader");
    const ServedScene scene(host, R"({"frame": {"width": 2, "height": 2},
                                      "items": [{"type": "camera", "name": "Camera"}]})");
    shader.load(block(shaderTracesRays, actionRays, {0, 0, 1}));
    ShadingSample sample = makeSample({});
    shader.evaluate(sample);
    EXPECT_EQ(log->rays.castAlong, -1.0);
    EXPECT_EQ(log->rays.traceAlong, -1.0);
    EXPECT_EQ(log->rays.shadeAlong, -1.0);
    EXPECT_EQ(log->rays.traceColour[0], 0.0);
}

TEST(ShaderSample, AMissingServerIsAnEffectError) {
    StandInHost host;
    Module module("render_test_module");
    // No server by that name: the constructor throws before any instance exists.
    EXPECT_THROW(LoadedShader(module, "No_Such_Shader"), EffectError);
}

}  // namespace
