// VelaLight_Beam, the pixel filter, through the loaded module: the beams of small scenes served
// by the stand-in host, pixel by pixel or through its pixel pass and renderer, the text settings
// block, and what the filter does when the host lacks a service.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
#include "library/vector.h"
#include "tests/end_marking_stream.h"
#include "tests/plain_camera.h"
#include "tests/render_example.h"
#include "tests/temporary_path.h"

namespace {
using nlohmann::json;
using Rgba = std::array<int, 4>;

// The module reads its gamma exponent from this environment variable. Tests set it before the
// module first asks for gamma and unset it in TearDown. On Windows, setting an empty value removes
// the variable.
void setGamma(const char* value) {
#ifdef _WIN32
    _putenv_s("VELA_GAMMA", value != nullptr ? value : "");
#else
    if (value != nullptr) {
        setenv("VELA_GAMMA", value, 1);
    } else {
        unsetenv("VELA_GAMMA");
    }
#endif
}

// ---- Scenes -----------------------------------------------------------------------------------

json camera(double zoom = 3.2, std::vector<double> rotation = {0, 0, 0}) {
    // Zoom 3.2 is the default that PlainBeams also uses to build its camera rays.
    return {{"type", "camera"},
            {"name", "Camera"},
            {"position", {0, 0, 0}},
            {"rotation", rotation},
            {"zoom", zoom}};
}

json light(const std::string& name, std::vector<double> at, std::vector<double> colour = {1, 1, 1},
           int flags = 0, const char* kind = "point") {
    // flags are passed through as given. The tests use 2 for a light that diffuse effects skip,
    // and the kind "distant" for a light the beams ignore.
    return {{"type", "light"}, {"name", name},     {"light", kind},
            {"position", at},  {"colour", colour}, {"flags", flags}};
}

// A block of the filter's settings with a white byte-scale fog, no envelopes and these names.
std::vector<std::string> selecting(const std::string& density, std::vector<std::string> names) {
    // The layout is: a settings line with density and then fog red, green and blue on a byte
    // scale, a comment line "//", the name count, and one "//"-prefixed line per name.
    // selecting("20", {"Lamp"}) gives "20 255 255 255 1  0 0", "//", "1", "//Lamp".
    std::vector<std::string> block = {density + " 255 255 255 1  0 0", "//",
                                      std::to_string(names.size())};
    for (const std::string& name : names) block.push_back("//" + name);
    return block;
}

// ---- One pixel as the host hands it ------------------------------------------------------------

struct PixelProbe {
    // PixelSample hands the filter plain function pointers with no context argument, so the pixel
    // they serve lives in this one global probe.
    unsigned char rgba[4] = {0, 0, 0, 0};
    float depth = 0;
    int writes = 0;
    unsigned char written[4] = {0, 0, 0, 0};
};
PixelProbe probe;

void readBytes(int buffer, int count, unsigned char* out) {
    // Only a four-byte read starting at the red buffer is answered. Any other read leaves out
    // untouched.
    if (buffer == bufferRed && count == 4) std::memcpy(out, probe.rgba, 4);
}
void readFloats(int buffer, int count, float* out) {
    if (buffer == bufferDepth && count == 1) *out = probe.depth;
}
void writePixel(const unsigned char rgba[4]) {
    // Writes are counted so that evaluate can tell a pixel the filter never wrote from one it
    // wrote, and can catch a double write.
    ++probe.writes;
    std::memcpy(probe.written, rgba, 4);
}

// ---- The filter, loaded as the host loads it ---------------------------------------------------

struct BeamFilterTest : ::testing::Test {
    // Gamma 1: the beams add k itself, so the worked values show in the bytes.
    void SetUp() override {
        // Gamma is set before activation, so the first gamma the module reads in these tests is 1.
        setGamma("1");
        HandlerTable table;
        // Zeroing the table leaves null any handler the module does not fill.
        std::memset(&table, 0, sizeof table);
        // Activation with version 3 must succeed; a later test shows version 2 is refused.
        ASSERT_EQ(module.activate(pixelFilterHandlerClass, "VelaLight_Beam", 3,
                                  StandInHost::globalFunc(), &table),
                  activateOK);
        beam = table.pixelFilter;
    }

    // Whatever a test did, every instance has gone and taken its envelopes and globals along.
    void TearDown() override {
        setGamma(nullptr);
        // Every envelope the instances created must be gone, and each global acquired must have
        // been released without errors.
        EXPECT_TRUE(host.envelopes.alive().empty());
        EXPECT_TRUE(host.globals.unreleased().empty());
        EXPECT_TRUE(host.globals.errors().empty());
    }

    // The scene the host's item, light, camera and scene queries answer from. A scene file needs
    // a camera; a host may have none.
    void serve(json items, int width = 2, int height = 2, bool withCamera = true) {
        // The old services are dropped before the scene they were built from is replaced.
        services.reset();
        const json file = {{"frame", {{"width", width}, {"height", height}}}, {"items", items}};
        scene = parseScene(file.dump(), "beam.json");
        if (!withCamera) {
            // The parser needs a camera in a scene file, so a camera-less host is made by removing
            // camera items after parsing.
            std::erase_if(scene.items, [](const Item& item) { return item.type == itemCamera; });
        }
        services.emplace(scene, host.globals);
    }

    void* create() {
        void* instance = beam.create();
        EXPECT_NE(instance, nullptr);
        return instance;
    }
    void* create(const std::vector<std::string>& block) {
        void* instance = create();
        TextLoadStream in(block);
        // Loading runs through the same text records a host would deliver, one line per record.
        beam.load(instance, in.record());
        return instance;
    }
    std::vector<std::string> saved(void* instance) {
        TextSaveStream out;
        beam.save(instance, out.record());
        return out.lines();
    }

    // What evaluate writes for one pixel; nothing written shows as -1s.
    Rgba evaluate(void* instance, double x, double y, Rgba in, float depth) {
        // The probe is reset so that writes and bytes from the previous pixel can't carry over.
        probe = {};
        for (int i = 0; i < 4; ++i) probe.rgba[i] = static_cast<unsigned char>(in[i]);
        probe.depth = depth;
        const PixelSample sample = {x, y, readBytes, readFloats, writePixel};
        beam.evaluate(instance, &sample);
        // -1 can't be a byte value, so four of them mark a pixel with no write.
        if (probe.writes == 0) return {-1, -1, -1, -1};
        EXPECT_EQ(probe.writes, 1);
        return {probe.written[0], probe.written[1], probe.written[2], probe.written[3]};
    }
    // The centre pixel of the default 2 x 2 frame looks straight along +z.
    Rgba centre(void* instance, Rgba in, float depth = 10) {
        // In a 2 x 2 frame, pixel (1, 1) sits at the centre, where the ray runs straight along +z.
        return evaluate(instance, 1, 1, in, depth);
    }

    StandInHost host;
    Module module{"VelaLight"};
    Scene scene;
    std::optional<SceneServices> services;
    // Zeroed until SetUp copies the handler the module filled in.
    PixelFilterHandler beam{};
};

// ---- The beams --------------------------------------------------------------------------------

TEST_F(BeamFilterTest, AddsTheInScatteringOfEachLightAlongTheCentreRay) {
    // The camera sits at the origin and the centre ray is (0, 0, 1).
    struct Case {
        const char* what;
        json light;
        std::string density;
        Rgba in;
        float depth;
        Rgba out;
    };
    // Case two: with the light on the ray, k is about 628, and 628 x 255 saturates every channel.
    // Bright pixel: green 100 + 140 = 240, red 200 + 140 is capped at 255. Density 5 gives
    // 0.027468 x 5 x 255 = 35.02. Depth 0 integrates over no distance.
    const Case cases[] = {
        // k = 0.01 (atan 5 + atan 5) = 0.027468; x 20 x 255 = 140.09, and per channel of the
        // light's colour 70.04 and 35.02.
        {"a light at (0, 1, 5), depth 10",
         light("Lamp", {0, 1, 5}, {1, 0.5, 0.25}),
         "20",
         {0, 0, 0, 77},
         10,
         {140, 70, 35, 77}},
        {"on the ray's line the root is replaced: k = 628.31",
         light("Lamp", {0, 0, 5}),
         "1",
         {10, 20, 30, 40},
         10,
         {255, 255, 255, 40}},
        {"depth 0 adds nothing",
         light("Lamp", {0, 1, 5}),
         "20",
         {10, 20, 30, 40},
         0,
         {10, 20, 30, 40}},
        {"a light that diffuse effects skip adds nothing",
         light("Lamp", {0, 0, 5}, {1, 1, 1}, 2),
         "1",
         {10, 20, 30, 40},
         10,
         {10, 20, 30, 40}},
        {"a distant light adds nothing",
         light("Lamp", {0, 0, 5}, {1, 1, 1}, 0, "distant"),
         "1",
         {10, 20, 30, 40},
         10,
         {10, 20, 30, 40}},
        {"a bright pixel stops at white; alpha stays",
         light("Lamp", {0, 1, 5}),
         "20",
         {200, 100, 200, 255},
         10,
         {255, 240, 255, 255}},
        {"the density weighs the beam",
         light("Lamp", {0, 1, 5}),
         "5",
         {0, 0, 0, 0},
         10,
         {35, 35, 35, 0}},
    };
    // Each case gets its own scene and instance, so no light or setting carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serve({camera(), c.light});
        void* instance = create(selecting(c.density, {"Lamp"}));
        // newTime answers 0, and it must run before evaluate writes anything.
        EXPECT_EQ(beam.newTime(instance, 1, 0.0), 0);
        EXPECT_EQ(centre(instance, c.in, c.depth), c.out);
        beam.destroy(instance);
    }
}

TEST_F(BeamFilterTest, TheSumIsGammaEncodedBeforeTheFogWeighsIt) {
    setGamma(nullptr);  // before the module's first gamma call: the exponent 0.68
    serve({camera(), light("Lamp", {0, 1, 5})});
    void* instance = create(selecting("1", {"Lamp"}));
    beam.newTime(instance, 1, 0.0);
    // 0.027468 ^ 0.68 = 0.08678, x 255 = 22.13.
    EXPECT_EQ(centre(instance, {0, 0, 0, 0}), (Rgba{22, 22, 22, 0}));
    beam.destroy(instance);
}

// A byte-scale channel brought to unit scale, as a colour does.
float byteToUnit(double byte) {
    // The product is taken in double with the float constant, then rounded to float, the way the
    // test expects a colour's channel to be converted.
    return static_cast<float>(byte * double(0.003921569f));
}

// The plain maths of one pixel, step by step, as the bytes have always been made: the camera at
// the origin unturned, zoom 3.2, and gamma the module's exponent.
struct PlainBeams {
    int width, height;
    double gamma;
    float density;
    float fog[3];
    std::vector<std::array<double, 6>> lights;  // position, colour

    static unsigned char toByte(float unit) {
        const float v = unit * 255;
        // !(v >= 0) sends NaN as well as negatives to 0. Values above 255 are capped.
        return static_cast<unsigned char>(!(v >= 0) ? 0 : v <= 255 ? v : 255);
    }
    float encode(float v) const {
        // 0, 1 and a gamma of 1 pass unchanged without calling pow, so those values carry no
        // rounding from it.
        if (v == 0 || v == 1 || gamma == 1) return v;
        return static_cast<float>(std::pow(v, gamma));
    }
    Rgba pixel(int x, int y, Rgba in, float t) const {
        // The camera sits at the origin unturned, so each ray leaves the origin along this
        // direction.
        const Vector d = plainCamera(width, height, 0, 3.2f).direction(x, y);
        float sum[3] = {0, 0, 0};
        for (const auto& l : lights) {
            // w is the camera position minus the light position, with the camera at the origin.
            const Vector w = Vector() - Vector(l[0], l[1], l[2]);
            // The squared distance from the ray point d t + w to the light is a t^2 + b t + c. Its
            // reciprocal integrates from 0 to t as (2/q)(atan((2at + b)/q) - atan(b/q)), with q =
            // sqrt(4ac - b^2).
            const double a = d.dot(d), b = 2 * d.dot(w), c = w.dot(w);
            const double discriminant = 4 * a * c - b * b;
            // When the ray's line passes through the light, the discriminant is 0 and q would be
            // 0. The small constant 0.0001 replaces the root, giving a very large but finite k,
            // about 628 for a depth of 10.
            const double q = discriminant > 0 ? std::sqrt(discriminant) : 0.0001;
            const double k = 0.01 * (2 / q) * (std::atan((2 * a * t + b) / q) - std::atan(b / q));
            for (int i = 0; i < 3; ++i) {
                // Each term is rounded to float before it is added, and the sum is kept in float,
                // so the rounding follows the same steps as the bytes being compared.
                sum[i] = static_cast<float>(double(sum[i]) + static_cast<float>(k * l[3 + i]));
            }
        }
        Rgba out;
        for (int i = 0; i < 3; ++i) {
            float unit = static_cast<unsigned char>(in[i]) * 0.003921569f;
            // The gamma-encoded beam is weighted by the density and this channel's fog colour,
            // then added to the pixel's own unit-scale value.
            unit += encode(sum[i]) * density * fog[i];
            out[i] = toByte(unit > 1 ? 1 : unit);
        }
        // Alpha only round-trips through unit scale: no beam is added to it.
        out[3] = toByte(static_cast<unsigned char>(in[3]) * 0.003921569f);
        return out;
    }
};

// Same fixture, with each test run once per gamma value.
class BeamFilterGammaTest : public BeamFilterTest,
                            public ::testing::WithParamInterface<const char*> {};

// The bytes the filter takes from its bounds, or from the exact maths where they do not settle,
// are those of the plain maths: every byte value in every channel, depths from 0 to far beyond
// the lights, beams from nothing to saturation (a light on a ray's line), a light that darkens.
TEST_P(BeamFilterGammaTest, EveryPixelHasTheBytesOfThePlainMaths) {
    const char* gamma = GetParam();
    // This must come before the module's first gamma read, or an earlier value would stay in
    // force.
    setGamma(gamma);  // before the module's first gamma call
    const int width = 96, height = 64;
    // Each row is a position and then a colour. The last light has a negative green, so it darkens
    // that channel.
    const std::vector<std::array<double, 6>> lights = {{-1, 0.5, 6, 1, 0.75, 0.45},
                                                       {2, -0.3, 3, 0.45, 0.65, 1},
                                                       {0, 0, 8, 0.2, 0.2, 0.2},
                                                       {0.5, 1, 2, 0.3, -0.6, 0}};
    json items = {camera()};
    for (std::size_t i = 0; i < lights.size(); ++i) {
        const auto& l = lights[i];
        items.push_back(light("Lamp " + std::to_string(i), {l[0], l[1], l[2]}, {l[3], l[4], l[5]}));
    }
    serve(items, width, height);
    // The lights go in pairs: an odd count leaves the last pair with one light.
    for (const std::size_t count : {lights.size(), lights.size() - 1}) {
        SCOPED_TRACE(std::to_string(count) + " lights");
        // Density 3, fog colour (255, 200, 120), no envelopes.
        std::vector<std::string> block = {"3 255 200 120 1  0 0", "//", std::to_string(count)};
        for (std::size_t i = 0; i < count; ++i) block.push_back("//Lamp " + std::to_string(i));
        void* instance = create(block);
        beam.newTime(instance, 1, 0.0);
        const PlainBeams plain{width,
                               height,
                               gamma == nullptr ? double(0.68f) : std::atof(gamma),
                               3,
                               {byteToUnit(255), byteToUnit(200), byteToUnit(120)},
                               {lights.begin(), lights.begin() + count}};
        // Depth 0 adds nothing. 1e6 lies far beyond every light. -1 is a negative depth.
        const float depths[] = {0, 0.5f, 2, 5.5f, 10, 40, 1e6f, -1};
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int n = y * width + x;
                // The multipliers 1, 7, 31 and 13 are odd and so coprime with 256. Every run of
                // 256 consecutive pixels therefore gives every byte value in every channel, and
                // the frame has 6144 pixels.
                const Rgba in = {n % 256, (n * 7 + 3) % 256, (n * 31 + 100) % 256, (n * 13) % 256};
                // The depth cycles through the eight depths along each diagonal, so every depth
                // meets every region of the frame.
                const float depth = depths[(x + y) % 8];
                const Rgba expected = plain.pixel(x, y, in, depth);
                const Rgba got = evaluate(instance, x, y, in, depth);
                // Only the first five differing pixels are reported, to keep the output short. The
                // total count is checked after the loop.
                if (got != expected && ++wrong <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") depth " << depth;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        beam.destroy(instance);
    }
}

INSTANTIATE_TEST_SUITE_P(Gammas, BeamFilterGammaTest, ::testing::Values(nullptr, "1", "2.2"),
                         [](const auto& info) {
                             // Test names can't hold a dot or a null, so each gamma gets a
                             // readable name from its first character.
                             return std::string(info.param == nullptr ? "unset"
                                                : *info.param == '1'  ? "one"
                                                                      : "two_point_two");
                         });

TEST_F(BeamFilterTest, EachPixelLooksAlongItsOwnCameraRay) {
    // A light 5 units along the ray that the pixel should have: the pixel's beam passes through
    // it and saturates, even with a thin fog; the next pixel's ray misses it and stays dim.
    struct Case {
        const char* what;
        std::vector<double> rotation;
        double x, y;
        std::vector<double> direction;
    };
    const double quarter = 1.5707963267948966;
    const Case cases[] = {
        {"the centre", {0, 0, 0}, 320, 240, {0, 0, 1}},
        {"the top left corner", {0, 0, 0}, 0, 0, {-0.36955, 0.27716, 0.88691}},
        {"the far corner", {0, 0, 0}, 640, 480, {0.36955, -0.27716, 0.88691}},
        {"heading 90 degrees turns the centre to +x", {quarter, 0, 0}, 320, 240, {1, 0, 0}},
        {"pitch 90 degrees turns it down", {0, quarter, 0}, 320, 240, {0, -1, 0}},
        // (0, 1, 3.2) becomes (-1, 0, 3.2), normalised.
        {"bank 90 degrees turns the top centre left",
         {0, 0, quarter},
         320,
         0,
         {-0.29827, 0, 0.95448}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The light sits 5 units along the expected direction, so that pixel's ray passes through
        // it.
        const std::vector<double> at = {5 * c.direction[0], 5 * c.direction[1], 5 * c.direction[2]};
        serve({camera(3.2, c.rotation), light("Lamp", at)}, 640, 480);
        // Density 0.01 is thin, but a ray through the light gives k about 628: 628 x 0.01 x 255 is
        // still over 255.
        void* instance = create(selecting("0.01", {"Lamp"}));
        beam.newTime(instance, 1, 0.0);
        EXPECT_EQ(evaluate(instance, c.x, c.y, {0, 0, 0, 0}, 10)[0], 255);
        // The neighbour is taken toward the frame's inside, so it stays in the frame at either
        // edge.
        const double beside = c.x < 320 ? c.x + 1 : c.x - 1;
        EXPECT_LT(evaluate(instance, beside, c.y, {0, 0, 0, 0}, 10)[0], 32);
        beam.destroy(instance);
    }
}

TEST_F(BeamFilterTest, LightsAreMatchedByTheirExactNames) {
    // Scene order: a light off the centre ray, then one on it, both named "Lamp".
    serve(
        {camera(), light("Lamp", {0, 1, 5}), light("Lamp", {0, 0, 5}), light("Lamp 2", {0, 0, 5})});
    struct Case {
        const char* what;
        std::vector<std::string> names;
        int red;
        std::vector<std::string> savedNames;
    };
    // Only the first "Lamp", off the ray, is lit: 140. Naming it twice also lights the second
    // "Lamp", which is on the ray and saturates. A name no light bears, or an empty name, is
    // removed from the settings, and the saved block shows the removal.
    const Case cases[] = {
        {"a name selected once lights the first light of that name", {"Lamp"}, 140, {"Lamp"}},
        {"a name selected twice lights both", {"Lamp", "Lamp"}, 255, {"Lamp", "Lamp"}},
        {"a name no light bears is dropped", {"Lamp 22", "Lamp"}, 140, {"Lamp"}},
        {"an empty name matches nothing", {""}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* instance = create(selecting("20", c.names));
        beam.newTime(instance, 1, 0.0);
        EXPECT_EQ(centre(instance, {0, 0, 0, 0})[0], c.red);
        EXPECT_EQ(saved(instance), selecting("20", c.savedNames)) << "the removal lasts";
        beam.destroy(instance);
    }
}

TEST_F(BeamFilterTest, WithNoLightSelectedEveryPixelKeepsItsBytes) {
    serve({camera(), light("Lamp", {0, 0, 5})}, 256, 1);
    // Each channel gets its own pattern, so a change to any byte of any pixel would show in the
    // comparison.
    FrameBuffers frame(256, 1, 10.0f);
    for (int x = 0; x < 256; ++x) {
        std::uint8_t* p = frame.pixel(x, 0);
        p[0] = std::uint8_t(x);
        p[1] = std::uint8_t(255 - x);
        p[2] = std::uint8_t(x * 7);
        p[3] = std::uint8_t(x * 13);
    }
    void* instance = create();
    // Before the first newTime the filter writes no pixel, not even an unchanged one.
    EXPECT_EQ(centre(instance, {1, 2, 3, 4}), (Rgba{-1, -1, -1, -1}))
        << "before the first new-time nothing is written";
    beam.newTime(instance, 1, 0.0);
    FrameBuffers output;
    FilterPassLog log;
    // The host's pixel pass runs the filter over the whole frame into output. With no light
    // selected, each byte must come back as it went in.
    runPixelFilter(beam, instance, frame, output, {true}, log);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(output.rgba, frame.rgba);
    beam.destroy(instance);
}

// ---- The host's services ----------------------------------------------------------------------

TEST_F(BeamFilterTest, WithoutTheFrameSizeTheLastOneStays) {
    serve({camera(), light("Lamp", {0, 1, 5})});
    void* instance = create(selecting("20", {"Lamp"}));
    beam.newTime(instance, 1, 0.0);
    // With the scene info global gone, the second newTime can't read the frame size. The size from
    // the first call must stay in use.
    host.globals.setAbsent(sceneInfo2Global);
    beam.newTime(instance, 2, 0.1);
    EXPECT_EQ(centre(instance, {0, 0, 0, 0}), (Rgba{140, 140, 140, 0}))
        << "pixel (1, 1) is still the centre of a 2 x 2 frame";

    void* fresh = create(selecting("20", {"Lamp"}));
    beam.newTime(fresh, 1, 0.0);
    // A new instance has never read a size, so it adds no beam. It still writes the pixel
    // unchanged, so the result is not -1s.
    EXPECT_EQ(centre(fresh, {9, 8, 7, 6}), (Rgba{9, 8, 7, 6})) << "no size yet: no beams";
    beam.destroy(fresh);
    beam.destroy(instance);
}

TEST_F(BeamFilterTest, WithoutACameraOrTheLightsTableNothingIsAdded) {
    // A light on the centre ray, which saturates the pixel whenever the host tells enough.
    struct Case {
        const char* what;
        bool withCamera;
        const char* absent;
        Rgba out;
    };
    // Without a camera, camera info or light info, the pixel keeps its bytes. The messages global
    // is not needed: its absence still lets the light on the ray saturate the pixel.
    const Case cases[] = {{"no camera in the scene", false, nullptr, {1, 2, 3, 4}},
                          {"no camera info", true, cameraInfoGlobal, {1, 2, 3, 4}},
                          {"no light info", true, lightInfo2Global, {1, 2, 3, 4}},
                          {"no messages are needed", true, infoMessagesGlobal, {255, 255, 255, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serve({light("Lamp", {0, 0, 5}), camera()}, 2, 2, c.withCamera);
        for (const char* global : {cameraInfoGlobal, lightInfo2Global, infoMessagesGlobal}) {
            // Each case marks only its own global absent and restores the other two.
            host.globals.setAbsent(global, c.absent == global);
        }
        void* instance = create(selecting("1", {"Lamp"}));
        beam.newTime(instance, 1, 0.0);
        EXPECT_EQ(centre(instance, {1, 2, 3, 4}), c.out);
        beam.destroy(instance);
    }
    // None of these missing services leads the filter to post a message.
    EXPECT_TRUE(host.messages.messages().empty());
}

TEST_F(BeamFilterTest, WithoutTheItemTableTheNamesStayAndNothingIsAdded) {
    serve({camera(), light("Lamp", {0, 0, 5})});
    host.globals.setAbsent(itemInfoGlobal);
    void* instance = create(selecting("1", {"Lamp", "Fill"}));
    beam.newTime(instance, 1, 0.0);
    // Without the item table, no light can be found, so the pixel keeps its bytes. The names are
    // still saved as loaded, and "Fill" is not dropped.
    EXPECT_EQ(centre(instance, {1, 2, 3, 4}), (Rgba{1, 2, 3, 4}));
    EXPECT_EQ(saved(instance), selecting("1", {"Lamp", "Fill"}));
    beam.destroy(instance);
    // The item table was never acquired, so it must not be released either.
    EXPECT_EQ(host.globals.acquires(itemInfoGlobal), 0);
    EXPECT_EQ(host.globals.releases(itemInfoGlobal), 0) << "released only when acquired";
}

TEST_F(BeamFilterTest, ACopyTakesTheSettingsAndTheFrameButNotTheLights) {
    serve({camera(), light("Lamp", {0, 1, 5})});
    void* source = create(selecting("20", {"Lamp"}));
    void* destination = create();
    beam.newTime(source, 1, 0.0);
    // copy answers 0 and gives the destination the same settings block.
    EXPECT_EQ(beam.copy(source, destination), 0);
    EXPECT_EQ(saved(destination), saved(source));
    // The destination has run no newTime of its own, so it writes nothing, although the source has
    // found its lights.
    EXPECT_EQ(centre(destination, {0, 0, 0, 0}), (Rgba{-1, -1, -1, -1}))
        << "its lights are found by its own new-time";
    beam.destroy(source);
    beam.newTime(destination, 1, 0.0);
    EXPECT_EQ(centre(destination, {0, 0, 0, 0}), (Rgba{140, 140, 140, 0}));
    beam.destroy(destination);
    // Two instances each ran newTime once, and each table was acquired twice in all.
    EXPECT_EQ(host.globals.acquires(itemInfoGlobal), 2);
    EXPECT_EQ(host.globals.acquires(lightInfo2Global), 2);
}

TEST_F(BeamFilterTest, ACopiedFrameIsDrawnWithTheDestinationsOwnLightsUntilItsNextNewTime) {
    // The camera moves from the origin at time 0 to (0, 0, 5) at time 1 (frame 24): along the
    // centre ray a light at (0, 1, 5) gives 140 from the first place and 75 from the second.
    json moving = camera();
    // Keyed position: the origin at frame 0, and (0, 0, 5) at frame 24.
    moving["position"] = {
        {"keys", {{{"frame", 0}, {"value", {0, 0, 0}}}, {{"frame", 24}, {"value", {0, 0, 5}}}}}};
    // Seen from (0, 0, 5), the light is 1 unit off the ray: a = 1, b = 0, c = 1, q = 2, k = 0.01
    // atan 10 = 0.014711, and 0.014711 x 20 x 255 = 75.03.
    serve({moving, light("Lamp", {0, 1, 5}), light("Key", {0, 1, 5}, {1, 0, 0})});
    struct Case {
        const char* what;
        const char* sourceLight;
        Rgba afterItsNewTime;  // the destination's, once it has taken the copied names
    };
    const Case cases[] = {
        {"the source lights the same lamp", "Lamp", {140, 140, 140, 0}},
        {"the source lights another: the copy draws the lamp it found itself",
         "Key",
         {140, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* source = create(selecting("20", {c.sourceLight}));
        void* destination = create(selecting("20", {"Lamp"}));
        beam.newTime(source, 24, 1.0);
        // The source is placed at frame 24 and the destination at frame 0, so their cameras
        // differ.
        beam.newTime(destination, 0, 0.0);
        EXPECT_EQ(centre(destination, {0, 0, 0, 0}), (Rgba{140, 140, 140, 0}));
        EXPECT_EQ(beam.copy(source, destination), 0);
        beam.destroy(source);
        // After the copy, the destination uses the source's camera and time, but its own lights:
        // grey 75 even when the source lit the red "Key".
        EXPECT_EQ(centre(destination, {0, 0, 0, 0}), (Rgba{75, 75, 75, 0}))
            << "the source's camera and frame time";
        // A new newTime finds lights for the copied names: "Key" gives red 140 alone.
        beam.newTime(destination, 0, 0.0);
        EXPECT_EQ(centre(destination, {0, 0, 0, 0}), c.afterItsNewTime);
        beam.destroy(destination);
    }
}

TEST_F(BeamFilterTest, AsksForTheDepthBufferAndAnswersItsName) {
    void* instance = create();
    // The flags the host reads before evaluation must be exactly this value.
    EXPECT_EQ(beam.flags(instance), 0x1000);
    EXPECT_STREQ(beam.description(instance), "VelaLight Beam");
    beam.destroy(instance);
    HandlerTable table{};
    // Version 2 of the handler class is refused, unlike version 3 in SetUp.
    EXPECT_EQ(module.activate(pixelFilterHandlerClass, "VelaLight_Beam", 2,
                              StandInHost::globalFunc(), &table),
              activateRefused);
}

// ---- Settings block ---------------------------------------------------------------------------

TEST_F(BeamFilterTest, TheDefaultBlockIsThreeLinesOf512Bytes) {
    void* instance = create();
    TextSaveStream block;
    beam.save(instance, block.record());
    // The default block is three records, each written as a full 512 bytes, zero-padded past the
    // text.
    ASSERT_EQ(block.writes().size(), 3u);
    const char* texts[] = {"1 255 255 255 1  0 0", "//", "0"};
    for (int i = 0; i < 3; ++i) {
        std::vector<unsigned char> expected(512, 0);
        std::memcpy(expected.data(), texts[i], std::strlen(texts[i]));
        EXPECT_EQ(block.writes()[i].bytes, expected) << texts[i];
    }
    beam.destroy(instance);
}

TEST_F(BeamFilterTest, ABlockWithNamesAndEnvelopesComesBackRecordForRecord) {
    // A settings line whose last two fields are 1 1, a comment, two envelopes in their own lines,
    // then the count and two names.
    const std::vector<std::string> block = {"0.5 0.25 0.5 1 0  1 1",
                                            "//misty night",
                                            "VelaEnvelope 7 1",
                                            "1",
                                            "0 4",
                                            "VelaEnvelope 8 1",
                                            "1",
                                            "0 0.5",
                                            "2",
                                            "//Key light",
                                            "//Fill"};
    void* instance = create(block);
    // Loading the block creates both envelopes, and saving writes the block back line for line.
    EXPECT_EQ(host.envelopes.alive().size(), 2u);
    EXPECT_EQ(saved(instance), block);

    TextSaveStream first;
    beam.save(instance, first.record());
    std::vector<int> counts;
    for (const StreamWrite& write : first.writes()) counts.push_back(write.count);
    // The settings, comment, count and name lines are written at 512 bytes, the envelope lines at
    // 256.
    EXPECT_EQ(counts, (std::vector<int>{512, 512, 256, 256, 256, 256, 256, 256, 512, 512, 512}))
        << "the envelopes' own lines lie between the comment and the count";
    // A block saved and loaded again must save to the same bytes, record for record.
    void* again = create(first.lines());
    TextSaveStream second;
    beam.save(again, second.record());
    ASSERT_EQ(second.writes().size(), first.writes().size());
    for (std::size_t i = 0; i < first.writes().size(); ++i) {
        EXPECT_EQ(second.writes()[i].bytes, first.writes()[i].bytes) << "record " << i;
    }
    beam.destroy(again);
    beam.destroy(instance);
}

TEST_F(BeamFilterTest, TheEnvelopesGiveTheFramesDensityAndColour) {
    serve({camera(), light("Lamp", {0, 1, 5})});
    // Density 20 and a fog colour of (255, 127.5, 0) from their envelopes; the constants say 1
    // and black.
    void* instance =
        create({"1 0 0 0 1  1 1", "//", "VelaEnvelope 1 1", "1", "0 20", "VelaEnvelope 2 3", "1",
                "0 255", "1", "0 127.5", "1", "0 0", "1", "//Lamp"});
    beam.newTime(instance, 1, 0.0);
    // The envelopes override the constant density 1 and black colour.
    EXPECT_EQ(centre(instance, {0, 0, 0, 0}), (Rgba{140, 70, 0, 0}));
    beam.destroy(instance);
}

TEST_F(BeamFilterTest, ADamagedCountOrNameLineLoadsWhatTheBlockHolds) {
    // Past its end the stand-in delivers empty lines, answered 0 as any empty line is: a count
    // past the names reads the rest as empty names.
    struct Case {
        const char* what;
        std::vector<std::string> block;
        std::vector<std::string> names;
        bool readsPastTheEnd;
    };
    const std::vector<std::string> head = {"1 255 255 255 1  0 0", "//"};
    auto with = [&](std::vector<std::string> rest) {
        std::vector<std::string> block = head;
        block.insert(block.end(), rest.begin(), rest.end());
        return block;
    };
    // A negative count, a non-number and 70000, which is beyond 16 bits, all load no name. A count
    // of 5 over two names reads three empty lines past the end. A name line too short for its "//"
    // gives an empty name, which is kept because no newTime has run.
    const Case cases[] = {
        {"a negative count", with({"-1", "//Lamp"}), {}, false},
        {"a count that is no number", with({"many", "//Lamp"}), {}, false},
        {"a count beyond 16 bits", with({"70000", "//Lamp"}), {}, false},
        {"a count past the names",
         with({"5", "//Key", "//Fill"}),
         {"Key", "Fill", "", "", ""},
         true},
        {"no count at all", head, {}, true},
        {"lines too short for their slashes", with({"2", "L", ""}), {"", ""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* instance = create();
        TextLoadStream in(c.block);
        beam.load(instance, in.record());
        // The block is read past its end only in the cases that ask for more lines than it holds.
        EXPECT_EQ(in.overran(), c.readsPastTheEnd);
        EXPECT_EQ(saved(instance), selecting("1", c.names));
        beam.destroy(instance);
    }
}

// A host that marks the end of its data (a read answered below 0) stops the names there.
TEST_F(BeamFilterTest, ACountPastTheNamesStopsAtTheEnd) {
    struct Counted {
        const LoadStream* inner;
        int readsPastTheEnd = 0;
        // Forwards each read and counts answers below 0, which mark the end of the data.
        static int read(void* data, void* buffer, int count) {
            auto& self = *static_cast<Counted*>(data);
            const int delivered = self.inner->read(self.inner->data, buffer, count);
            if (delivered < 0) ++self.readsPastTheEnd;
            return delivered;
        }
    };
    // 65535 fits 16 bits, so the count is taken, but only one name follows.
    EndMarkingTextStream block({"1 255 255 255 1  0 0", "//", "65535", "//Key"});
    Counted counted{block.record()};
    const LoadStream stream = {streamText, &counted, Counted::read};
    void* instance = create();
    beam.load(instance, &stream);
    // Loading stops at the first end-marked read, so exactly one read goes past the end, and not
    // 65534.
    EXPECT_EQ(counted.readsPastTheEnd, 1);
    EXPECT_EQ(saved(instance), selecting("1", {"Key"}));
    beam.destroy(instance);
}

// ---- Through the renderer ---------------------------------------------------------------------

TEST_F(BeamFilterTest, TheRendererHandsItTheDepthItAsksFor) {
    const std::string settings = temporaryPath("beam.txt");
    {
        std::ofstream file(settings);
        // The renderer loads the settings from this file in text mode.
        for (const std::string& line : selecting("20", {"Lamp"})) file << line << '\n';
    }
    // A wall 10 units away behind a light off the centre ray; strict buffers hand the filter
    // only what its flags ask for.
    const json file = {{"frame", {{"width", 2}, {"height", 2}}},
                       {"modules", {"VelaLight"}},
                       {"strictBuffers", true},
                       {"surfaces", {{{"name", "Wall"}, {"colour", {0, 0, 0}}, {"diffuse", 0}}}},
                       {"items",
                        {camera(),
                         light("Lamp", {0, 1, 5}),
                         {{"type", "object"},
                          {"name", "Wall"},
                          {"shape", "card"},
                          {"size", {100, 100}},
                          {"position", {0, 0, 10}},
                          {"surface", "Wall"}}}},
                       {"pixelFilters",
                        {{{"module", "VelaLight"},
                          {"server", "VelaLight_Beam"},
                          {"settings", settings},
                          {"settingsMode", "text"}}}}};
    const Scene parsed = parseScene(file.dump(), "beam.json");
    {
        Renderer renderer(parsed, host);
        const FrameBuffers frame = renderer.renderFrame(1);
        EXPECT_TRUE(renderer.log().errors.empty());
        // The wall at depth 10 on the centre ray: the worked k for that depth.
        const std::uint8_t* p = frame.pixel(1, 1);
        // The wall gives the depth 10 used in the worked value, hence 140, and its own alpha 255
        // stays.
        EXPECT_EQ((Rgba{p[0], p[1], p[2], p[3]}), (Rgba{140, 140, 140, 255}));
    }
    std::filesystem::remove(settings);
}

TEST_F(BeamFilterTest, TheDemoLampsShineThroughFogAndNothingDarkens) {
    RenderLog plainLog, beamsLog;
    const FrameBuffers plain = renderExample("fog.json", plainLog);
    const FrameBuffers beams = renderExample("fog_beams.json", beamsLog);
    EXPECT_TRUE(beamsLog.errors.empty());
    ASSERT_EQ(beams.rgba.size(), plain.rgba.size());
    // Without its settings file the filter selects no light and changes nothing.
    int hazed = 0;
    int brightest = 0;
    for (int y = 0; y < plain.height; ++y) {
        for (int x = 0; x < plain.width; ++x) {
            const std::uint8_t* before = plain.pixel(x, y);
            const std::uint8_t* after = beams.pixel(x, y);
            // Beams only add: no colour byte may fall, and alpha must not change.
            for (int c = 0; c < 3; ++c) ASSERT_GE(after[c], before[c]) << x << ", " << y;
            ASSERT_EQ(after[3], before[3]) << "alpha at " << x << ", " << y;
            const int gain = after[0] + after[1] + after[2] - before[0] - before[1] - before[2];
            // A pixel counts as hazed when its three channels together gain at least 6.
            hazed += gain >= 6;
            brightest = std::max<int>(brightest, after[0]);
        }
    }
    EXPECT_GT(hazed, plain.width * plain.height / 2) << "fog lies over most of the frame";
    // At least one pixel's red reaches 255, so some lamp saturates through the fog.
    EXPECT_EQ(brightest, 255) << "the warm lamp shines through it";
}

}  // namespace
