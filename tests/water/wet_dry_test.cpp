// VelaWater_Wet and VelaWater_Dry through the loaded module, the shader sample fixture and small
// scenes rendered by the stand-in host: the probe towards the camera decides, a probe already in
// flight is left alone, and the sample's position comes back as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/renderer.h"
#include "host/scene.h"
#include "host/streams.h"
#include "landscape/probe_service.h"
#include "library/settings_io.h"
#include "tests/host/render_test_log.h"
#include "tests/host/shader_sample.h"
#include "tests/loaded_handler.h"
#include "tests/temporary_path.h"

namespace {

const char* const rocks = R"({"frame": {"width": 2, "height": 2},
    "surfaces": [{"name": "Rock"}],
    "items": [{"type": "camera", "name": "Camera", "position": [0, 5, 0]},
              {"type": "object", "name": "Stone", "shape": "sphere", "surface": "Rock"}]})";

struct WetDryTest : ::testing::Test {
    WetDryTest() : scene(host, rocks) { host.serveGlobalsOf(module); }
    void TearDown() override { expectNothingLeft(host); }

    const ProbeService* service() {
        return static_cast<const ProbeService*>(
            host.globals.lookup("VelaTools_Services", globalTransient));
    }

    StandInHost host;
    Module module{"VelaWater"};
    ServedScene scene;
};

TEST_F(WetDryTest, TheHandlersTakeVersion3AndKeepAComment) {
    for (const char* server : {"VelaWater_Wet", "VelaWater_Dry"}) {
        SCOPED_TRACE(server);
        HandlerTable table{};
        EXPECT_EQ(module.activate(shaderHandlerClass, server, 2, StandInHost::globalFunc(), &table),
                  activateRefused);
        LoadedShader shader(module, server, 3);
        EXPECT_EQ(shader.flags(), 0x47C);
        EXPECT_STREQ(shader.callbacks().description(shader.instance()),
                     std::string(server) == "VelaWater_Wet" ? "VelaWater Wet" : "VelaWater Dry");
        std::vector<unsigned char> block(256, 0);
        std::memcpy(block.data(), "wet stones", 10);
        shader.load(block);
        EXPECT_EQ(shader.save(), block);
        LoadedShader copy(module, server, 3);
        EXPECT_EQ(copy.callbacks().copy(shader.instance(), copy.instance()), 0);
        EXPECT_EQ(copy.save(), block);
        // A block cut short keeps what it holds, as the Stain's does.
        shader.load({'w', 'e', 't'});
        std::vector<unsigned char> cut(256, 0);
        std::memcpy(cut.data(), "wet", 3);
        EXPECT_EQ(shader.save(), cut);
    }
}

TEST_F(WetDryTest, TheProbeTowardsTheCameraDecides) {
    struct Case {
        const char* what;
        double shadeDistance;  // along the probe; the camera is 5 away
        bool marked;           // the surface met carries a marker
        bool served;
        bool listed;
        bool wetShows;  // Wet keeps the sample; Dry the reverse; neither when not listed
    };
    const Case cases[] = {
        {"a marker between the point and the camera", 2, true, true, true, true},
        {"an unmarked surface between", 2, false, true, true, false},
        {"a marker beyond the camera", 7, true, true, true, false},
        {"nothing met", -1, false, true, true, false},
        {"no probe service", 2, true, false, true, false},
        {"an object outside the scene", 2, true, true, false, false},
    };
    for (const Case& c : cases) {
        for (const char* server : {"VelaWater_Wet", "VelaWater_Dry"}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << server);
            const bool wet = std::string(server) == "VelaWater_Wet";
            host.globals.setAbsent("VelaTools_Services", !c.served);
            LoadedShader shader(module, server, 3);
            shader.newTime(1, 0.0);
            RayStubs rays;
            rays.script.shadeDistance = c.shadeDistance;
            const ProbeService* probes = service();
            rays.script.shading = [&](ShadingSample&) {
                if (c.marked && probes != nullptr) probes->setHit(1);
            };
            ShadingSample sample = makeSample({.worldPosition = {0.25, 0, 0.5},
                                               .worldNormal = {0, 1, 0},
                                               .object = c.listed ? scene.item("Stone") : &rays,
                                               .specular = 0.5,
                                               .mirror = 0.25,
                                               .transparency = 0.5});
            const SampleRun run = shader.evaluate(sample);
            EXPECT_TRUE(run.unannounced.empty());
            if (!c.listed) {
                EXPECT_TRUE(run.changed.empty());
                EXPECT_TRUE(rays.calls.empty());
                continue;
            }
            EXPECT_EQ(rays.calls.size(), c.served ? 1u : 0u);
            if (c.served) {
                EXPECT_EQ(rays.calls[0].position.y, 0.001) << "off the surface along its normal";
                EXPECT_NEAR(rays.calls[0].direction.y, 1, 0.1) << "towards the camera";
            }
            const bool shows = wet ? c.wetShows : !c.wetShows;
            EXPECT_EQ(sample.transparency, shows ? 0.0 : 1.0);
            EXPECT_EQ(sample.mirror, shows ? 0.25 : 0.0);
            EXPECT_EQ(sample.specular, shows ? 0.5 : 0.0);
        }
    }
    host.globals.setAbsent("VelaTools_Services", false);
}

// Met by a probe already in flight (another Wet or Dry, a Landscape stain term), the shader
// starts no probe inside it and leaves the sample: the outer probe answers as if it were not
// there.
TEST_F(WetDryTest, AProbeInFlightIsLeftAlone) {
    LoadedShader outer(module, "VelaWater_Wet", 3);
    LoadedShader inner(module, "VelaWater_Dry", 3);
    outer.newTime(1, 0.0);
    inner.newTime(1, 0.0);
    RayStubs rays;
    rays.script.shadeDistance = 2;
    int innerChanges = -1;
    rays.script.shading = [&](ShadingSample& out) {
        out = makeSample({.worldPosition = {0, 2, 0}, .object = scene.item("Stone")});
        const SampleRun run = inner.evaluate(out);
        innerChanges = static_cast<int>(run.changed.size());
    };
    ShadingSample sample = makeSample({.object = scene.item("Stone"), .transparency = 0.5});
    outer.evaluate(sample);
    EXPECT_EQ(innerChanges, 0);
    int shades = 0;
    for (const RayCall& call : rays.calls) shades += call.function == RayCall::shade ? 1 : 0;
    EXPECT_EQ(shades, 1) << "the inner shader started no probe";
    EXPECT_EQ(sample.transparency, 1.0) << "nothing marked: the wet stone is hidden";
}

// The sample's position comes back bit for bit, whatever it and the normal are.
TEST_F(WetDryTest, TheWorldPositionComesBackAsItWas) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Vector positions[][2] = {{{-1.5656099943210522, 0.3, 2}, {0.24205694731305183, 0.97, 0}},
                                   {{1e-300, -0.0, 5e-324}, {0, 1, 0}},
                                   {{1e12, -3e9, 7e15}, {0.6, 0, 0.8}},
                                   {{nan, 0, 1}, {0, 1, 0}}};
    LoadedShader shader(module, "VelaWater_Wet", 3);
    shader.newTime(1, 0.0);
    for (const auto& pn : positions) {
        RayStubs rays;
        ShadingSample sample = makeSample(
            {.worldPosition = pn[0], .worldNormal = pn[1], .object = scene.item("Stone")});
        double before[3];
        std::memcpy(before, sample.worldPosition, sizeof before);
        const SampleRun run = shader.evaluate(sample);
        EXPECT_EQ(std::memcmp(before, sample.worldPosition, sizeof before), 0);
        EXPECT_TRUE(run.unannounced.empty());
        if (!std::isfinite(pn[0].x)) {
            EXPECT_TRUE(rays.calls.empty()) << "no probe from no point";
        }
    }
}

// Water Surface records its ray by the sample's position, bit for bit; after Wet has probed from
// a point off that position, Submerge on the same record still finds the ray and traces nothing.
TEST_F(WetDryTest, SubmergeAfterWetStillFindsTheWaterSurfacesRay) {
    LoadedShader water(module, "VelaWater_WaterSurface", 2);
    LoadedShader wet(module, "VelaWater_Wet", 3);
    LoadedShader fog(module, "VelaWater_Submerge", 3);
    for (LoadedShader* s : {&water, &wet, &fog}) s->newTime(1, 0.0);
    RayStubs rays;
    ShadingSample sample = makeSample({.worldPosition = {-1.5656099943210522, 0.3, 2},
                                       .worldNormal = {0.24205694731305183, 0.97, 0},
                                       .raySource = {0, 2, -3},
                                       .object = scene.item("Stone"),
                                       .transparency = 1});
    for (LoadedShader* s : {&water, &wet, &fog}) {
        EXPECT_TRUE(s->evaluate(sample).unannounced.empty());
    }
    int traces = 0;
    for (const RayCall& call : rays.calls) traces += call.function == RayCall::trace ? 1 : 0;
    EXPECT_EQ(traces, 1) << "Water Surface's ray alone";
}

// ---- Rendered scenes --------------------------------------------------------------------------

using nlohmann::json;

json shaderUse(const std::string& module, const std::string& server, int version,
               const std::string& settings = "", const std::string& mode = "binary") {
    json use = {{"module", module}, {"server", server}, {"version", version}};
    if (!settings.empty()) {
        use["settings"] = settings;
        use["settingsMode"] = mode;
    }
    return use;
}

json wetDry(const std::string& server) {
    return shaderUse("VelaWater", server, 3);
}

json stain(const std::string& module = "VelaWater") {
    return shaderUse(module, "VelaTools_Stain", 2);
}

// Water Surface's text block: stain underneath on or off, looking into water, index 1 so that
// its rays go straight on.
json waterSurface(bool stainUnderneath) {
    const std::string path = temporaryPath(stainUnderneath ? "stained.txt" : "clear.txt");
    std::ofstream file(path);
    file << (stainUnderneath ? "1 0 1 0" : "0 0 1 0") << "\n\n";
    return shaderUse("VelaWater", "VelaWater_WaterSurface", 2, path, "text");
}

// The renderer's recording shader: every sample as the shaders before it left it.
json recorder() {
    return shaderUse("render_test_module", "RenderTest_Shader", 2);
}

// A 4 x 4 frame from a camera at the origin looking along +z at a wall at z = 5 (the "floor"),
// with a marker card at z = `markerZ` that covers the two left columns of the view (or all of it
// behind the camera). The marker is plainly transparent, so only probes see it.
json probeScene(const json& floorShaders, const json& markerShaders, double markerZ,
                const json& modules = {"VelaWater", "render_test_module"}) {
    const bool behind = markerZ < 0;
    return {{"frame", {{"width", 4}, {"height", 4}}},
            {"modules", modules},
            {"backdrop", {0.2, 0.3, 0.8}},
            {"surfaces",
             {{{"name", "Floor"},
               {"colour", {0.9, 0.6, 0.3}},
               {"luminosity", 0.25},
               {"diffuse", 0.75},
               {"specular", 0.5},
               {"transparency", 0.5},
               {"shaders", floorShaders}},
              {{"name", "Marker"}, {"transparency", 1}, {"shaders", markerShaders}}}},
            {"items",
             {{{"type", "camera"}, {"name", "Camera"}, {"zoom", 1}},
              {{"type", "object"},
               {"name", "Wall"},
               {"shape", "card"},
               {"surface", "Floor"},
               {"position", {0, 0, 5}},
               {"size", {20, 20}}},
              {{"type", "object"},
               {"name", "Card"},
               {"shape", "card"},
               {"surface", "Marker"},
               {"position", {behind ? 0.0 : -2.0, 0, markerZ}},
               {"size", {behind ? 20.0 : 3.0, 20}}}}}};
}

RenderTestLog* renderTestLog(const Module& test) {
    GlobalServiceRecord record{renderTestLogGlobal, nullptr};
    test.activate(globalClass, renderTestLogGlobal, 1, StandInHost::globalFunc(), &record);
    auto* log = static_cast<RenderTestLog*>(record.data);
    std::memset(log, 0, sizeof *log);
    return log;
}

// Pixel columns 0 and 1 look through the card; columns 2 and 3 pass beside it.
TEST(WetDryRender, TheFloorShowsWhereAMarkerLiesBetweenItAndTheCamera) {
    struct Case {
        const char* what;
        json marker;
        double markerZ;
        json modules;
        bool leftMarked;  // the left columns' probes meet the marker
    };
    const json usual = {"VelaWater", "render_test_module"};
    const Case cases[] = {
        {"a Stain card", {stain()}, 2, usual, true},
        {"water with stain underneath", {waterSurface(true)}, 2, usual, true},
        {"water without it", {waterSurface(false)}, 2, usual, false},
        {"a Stain card beyond the camera", {stain()}, -2, usual, false},
        {"VelaLandscape's Stain and probe service",
         {stain("VelaLandscape")},
         2,
         {"VelaLandscape", "VelaWater", "render_test_module"},
         true},
        {"VelaLandscape's Stain, VelaWater's probe service",
         {stain("VelaLandscape")},
         2,
         {"VelaWater", "VelaLandscape", "render_test_module"},
         true},
    };
    for (const Case& c : cases) {
        for (const char* server : {"VelaWater_Wet", "VelaWater_Dry"}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << server);
            const bool wet = std::string(server) == "VelaWater_Wet";
            StandInHost host;
            Module test("render_test_module");
            RenderTestLog* samples = renderTestLog(test);
            const Scene scene = parseScene(
                probeScene({wetDry(server), recorder()}, c.marker, c.markerZ, c.modules).dump(),
                "wet.json");
            Renderer renderer(scene, host);
            renderer.renderFrame(1);
            EXPECT_TRUE(renderer.log().errors.empty());
            ASSERT_EQ(samples->samples, 16) << "each pixel's floor, once";
            for (int i = 0; i < samples->samples; ++i) {
                const ShadingSample& s = samples->sample[i].given;
                SCOPED_TRACE(testing::Message() << "pixel " << s.pixelX << ", " << s.pixelY);
                const bool marked = c.leftMarked && s.pixelX < 2;
                if (marked == wet) {
                    EXPECT_EQ(s.transparency, 0.0);
                    EXPECT_EQ(s.luminosity, 0.25);
                    EXPECT_EQ(s.diffuse, 0.75);
                    EXPECT_EQ(s.specular, 0.5);
                } else {
                    EXPECT_EQ(s.transparency, 1.0);
                    EXPECT_EQ(s.luminosity + s.diffuse + s.specular + s.mirror, 0.0);
                }
            }
        }
    }
}

// Landscape's stain block: a stain term alone (influence 0.5, thickness 0.25) under blur 1, so a
// transparent floor stays transparent where a marker lies in between and turns opaque elsewhere.
std::string landscapeStainBlock() {
    BinarySaveStream block;
    const SaveStream* o = block.record();
    writeComment("", 512, o);
    writeWord(1.0f, o);                    // blur
    for (int v : {1, 1}) writeWord(v, o);  // world coordinates, stain active
    for (float v : {0.5f, 0.25f}) writeWord(v, o);
    for (int noise = 0; noise < 2; ++noise) {
        writeWord(0, o);
        for (float v : {0.5f, 20.0f, 0.5f, 0.0f, 1.0f}) writeWord(v, o);
    }
    for (int v : {0, 0}) writeWord(v, o);
    for (float v : {0.5f, 90.0f}) writeWord(v, o);
    for (int v : {0, 1, 0, 0, 0}) writeWord(v, o);
    writeWord(0.5f, o);
    for (int v : {0, 0}) writeWord(v, o);
    for (float v : {0.0f, 1.0f, 0.5f}) writeWord(v, o);
    for (int i = 0; i < 7; ++i) writeWord(0, o);
    const std::string path = temporaryPath("stain.blk");
    block.saveTo(path);
    return path;
}

// A probe meets a marked card that also carries Wet or Dry: that shader starts no probe of its
// own, so the card's marker still answers, and the frame is the frame without it. A Dry card
// stands behind a second marked card, so that it too is hidden from the camera.
TEST(WetDryRender, NoProbeStartsInsideAnother) {
    struct Case {
        const char* what;
        json floor;
        const char* inner;
        bool screened;
    };
    const json landscape =
        shaderUse("VelaLandscape", "VelaLandscape_Landscape", 2, landscapeStainBlock());
    const Case cases[] = {
        {"Wet through a Wet card", {wetDry("VelaWater_Wet")}, "VelaWater_Wet", false},
        {"Wet through a Dry card", {wetDry("VelaWater_Wet")}, "VelaWater_Dry", true},
        {"Landscape's stain term through a Wet card", {landscape}, "VelaWater_Wet", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> frames[2];
        for (const bool inner : {true, false}) {
            StandInHost host;
            json marker = {stain()};
            if (inner) marker.push_back(wetDry(c.inner));
            json file = probeScene(c.floor, marker, 2, {"VelaWater", "VelaLandscape"});
            file["surfaces"][0]["transparency"] = 1;
            if (c.screened) {
                file["surfaces"].push_back(
                    {{"name", "Screen"}, {"transparency", 1}, {"shaders", {stain()}}});
                json screen = file["items"][2];
                screen["name"] = "Screen";
                screen["surface"] = "Screen";
                screen["position"][2] = 1;
                file["items"].push_back(screen);
            }
            const Scene scene = parseScene(file.dump(), "nested.json");
            Renderer renderer(scene, host);
            renderer.keepShadeLog();
            const FrameBuffers frame = renderer.renderFrame(1);
            const RenderLog& log = renderer.log();
            EXPECT_TRUE(log.errors.empty());
            EXPECT_EQ(log.deepestShadeNesting, 1) << (inner ? "with" : "without") << " the card's";
            bool cardMet = false;
            for (const ShadeCall& call : log.shades) cardMet |= call.surface == "Marker";
            EXPECT_TRUE(cardMet);
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 4; ++x) {
                    const std::uint8_t* p = frame.pixel(x, y);
                    frames[inner].insert(frames[inner].end(), p, p + 4);
                }
            }
        }
        EXPECT_EQ(frames[0], frames[1]);
    }
}

}  // namespace
