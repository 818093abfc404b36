// VelaLandscape_Mist through the loaded module: the pixel filter on one pixel and over a frame,
// the shader on samples made by the shader fixture, the text settings block, the colour image
// and the globals a host may lack. Expected bytes were worked out apart from this code, with the
// same single- and double-precision steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/filter_passes.h"
#include "host/streams.h"
#include "library/curves.h"
#include "library/small_math.h"
#include "tests/host/shader_sample.h"
#include "tests/image_files.h"
#include "tests/plain_camera.h"

namespace {

using Rgba = std::array<int, 4>;

// The server name every activation and every LoadedShader in these tests asks the module for.
constexpr char server[] = "VelaLandscape_Mist";

// ---- The settings block -----------------------------------------------------------------------

// The seventeen numbers of a block; a test changes the ones it needs.
struct Numbers {
    // Declared in the order of the settings line: transparency, affectAlpha, mode, three colour
    // values, scale, layering, baseline, height, falloff, density, two linear values, three custom
    // values. That makes seventeen tokens.
    std::string transparency = "0", affectAlpha = "1", mode = "0";
    std::string rgb = "200 200 200", scale = "1", layering = "0", baseline = "0", height = "10";
    std::string falloff = "0", density = "1", linear = "0 100", custom = "0 25 100";
    // Joins with single spaces. rgb, linear and custom carry their own inner spaces, so the
    // defaults give "0 1 0 200 200 200 1 0 0 10 0 1 0 100 0 25 100", as the default-block test
    // expects.
    std::string line() const {
        return transparency + " " + affectAlpha + " " + mode + " " + rgb + " " + scale + " " +
               layering + " " + baseline + " " + height + " " + falloff + " " + density + " " +
               linear + " " + custom;
    }
};

// Four lines, in the order load reads them: a "//" line, "//" followed by the image path (a bare
// "//" when there is none), the numbers and six flags. A test sets a flag to 1 where it supplies
// an envelope on load.
std::vector<std::string> block(const Numbers& n, const std::string& image = "",
                               const std::string& flags = "0 0 0 0 0 0") {
    return {"//", "//" + image, n.line(), flags};
}

// ---- One pixel as the host hands it ------------------------------------------------------------

struct Pixel {
    // The colour every "left alone" expectation repeats, with alpha 0. So a misted alpha shows
    // plainly. writes lets onePixel tell an untouched pixel from a written one.
    unsigned char rgba[4] = {51, 102, 153, 0};
    float depth = 0;
    int writes = 0;
    unsigned char written[4] = {0, 0, 0, 0};
} pixel;

// Only a single four-byte read from bufferRed is answered, and any other request leaves out
// untouched. The filter therefore has to fetch RGBA in one call.
void readBytes(int buffer, int count, unsigned char* out) {
    if (buffer == bufferRed && count == 4) std::memcpy(out, pixel.rgba, 4);
}
// Answers only a one-float read of bufferDepth; other buffers or counts are ignored.
void readFloats(int buffer, int count, float* out) {
    if (buffer == bufferDepth && count == 1) *out = pixel.depth;
}
// Keeps only the last write but counts them all.
void writePixel(const unsigned char rgba[4]) {
    ++pixel.writes;
    std::memcpy(pixel.written, rgba, 4);
}

// A camera at height 2 over a 2 x 2 frame; its centre pixel (1, 1) looks along +z, or up at 30
// degrees when raised.
std::string sceneText(bool raised) {
    // Pitch -0.5236 rad is the "raised" 30 degrees up. The Preview sphere is left unlisted, so the
    // shader test can show an object outside the scene.
    return std::string(R"({"frame": {"width": 2, "height": 2}, "surfaces": [{"name": "Card"}],
        "items": [{"type": "camera", "name": "Camera", "position": [0, 2, 0], "rotation": [0, )") +
           (raised ? "-0.5235987755982988" : "0") + R"(, 0], "zoom": 1},
                  {"type": "object", "name": "Card", "shape": "card", "surface": "Card"},
                  {"type": "object", "name": "Preview", "shape": "sphere", "surface": "Card",
                   "listed": false}]})";
}

struct MistTest : ::testing::Test {
    // Activates the pixel filter at version 3 into a zeroed table, so any entry the module does
    // not set stays null. It then resets the global pixel so no earlier test's bytes or write
    // count leak in.
    void SetUp() override {
        HandlerTable table;
        std::memset(&table, 0, sizeof table);
        ASSERT_EQ(landscape.activate(pixelFilterHandlerClass, server, 3, StandInHost::globalFunc(),
                                     &table),
                  activateOK);
        filter = table.pixelFilter;
        pixel = Pixel();
    }
    void TearDown() override {
        // Every test must destroy what it creates. No live envelopes, no unreleased globals and no
        // global or image errors may remain.
        EXPECT_TRUE(host.envelopes.alive().empty());
        EXPECT_TRUE(host.globals.unreleased().empty());
        EXPECT_TRUE(host.globals.errors().empty());
        EXPECT_TRUE(host.images.errors().empty());
    }

    // A filter instance with the block, through init and the frame's new-time.
    void* filterWith(const std::vector<std::string>& lines) {
        // Load comes before init, and newTime for frame 1 at time 0 comes last. Every pixel test
        // evaluates only after all three.
        void* instance = filter.create();
        EXPECT_NE(instance, nullptr);
        TextLoadStream in(lines);
        filter.load(instance, in.record());
        filter.init(instance);
        filter.newTime(instance, 1, 0.0);
        return instance;
    }
    std::vector<std::string> saved(void* instance) {
        TextSaveStream out;
        filter.save(instance, out.record());
        return out.lines();
    }
    // Samples (1, 1), the centre of the 2 x 2 frame in sceneText. Resetting writes first makes an
    // empty result mean "not written", not "written as zeros".
    std::vector<int> onePixel(void* instance, float depth) {
        pixel.depth = depth;
        pixel.writes = 0;
        const PixelSample sample{1, 1, readBytes, readFloats, writePixel};
        filter.evaluate(instance, &sample);
        if (pixel.writes == 0) return {};
        return {pixel.written[0], pixel.written[1], pixel.written[2], pixel.written[3]};
    }
    // cleanup before destroy, so that what init acquired is given back before the instance goes;
    // TearDown checks it.
    void destroy(void* instance) {
        filter.cleanup(instance);
        filter.destroy(instance);
    }

    // Declared before landscape, so the host outlives the loaded module: members are destroyed in
    // reverse order of declaration.
    StandInHost host;
    Module landscape{"VelaLandscape"};
    PixelFilterHandler filter{};
};

// ---- The mist on one pixel --------------------------------------------------------------------

TEST_F(MistTest, ThePixelIsMistedAsWorkedByHand) {
    struct Case {
        const char* what;
        Numbers numbers;
        float depth;
        std::vector<int> rgba;  // empty: not written
        bool raised = false;
    };
    // Applies a change to default Numbers, so each case names only the fields it differs in.
    auto with = [](auto change) {
        Numbers n;
        change(n);
        return n;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"realistic at depth 0", {}, 0, {51, 102, 153, 0}},
        // q = 1 - 0.98f^100 = 0.86738; grey 200 brought to 0..1 by the float 1/255.
        {"realistic at depth 100", {}, 100, {180, 187, 193, 221}},
        {"transparency 50",
         with([](Numbers& n) { n.transparency = "50"; }),
         100,
         {115, 144, 173, 110}},
        {"transparency 100",
         with([](Numbers& n) { n.transparency = "100"; }),
         100,
         {51, 102, 153, 0}},
        {"linear mid-way without alpha",
         with([](Numbers& n) {
             // 50 on the 0..100 ramp gives q = 0.5. Red is 0.2 x 0.5 + (200/255) x 0.5 = 0.492,
             // times 255 truncated to 125. Alpha is left at 0.
             n.falloff = "1";
             n.affectAlpha = "0";
         }),
         50,
         {125, 151, 176, 0}},
        {"linear beyond its end",
         with([](Numbers& n) { n.falloff = "1"; }),
         150,
         {200, 200, 200, 255}},
        // Bias exponent from the middle: 0.25 at mid-way maps 0.5 to about 0.25.
        {"custom at 10", with([](Numbers& n) { n.falloff = "2"; }), 10, {52, 102, 153, 2}},
        {"custom at 60", with([](Numbers& n) { n.falloff = "2"; }), 60, {104, 137, 169, 91}},
        {"a falloff code no panel writes",
         with([](Numbers& n) { n.falloff = "7"; }),
         100,
         {51, 102, 153, 0}},
        {"a depth that is no number", {}, nan, {}},
        {"an infinite depth", {}, inf, {200, 200, 200, 255}},
        {"layered, a ray rising at 30 degrees",
         with([](Numbers& n) { n.layering = "1"; }),
         100,
         {108, 140, 171, 99},
         true},
        // k = 0.000001: the mist barely thins over 100 units.
        {"layered, a horizontal ray",
         with([](Numbers& n) { n.layering = "1"; }),
         100,
         {174, 183, 191, 211}},
        {"layered with height 0: unlayered",
         with([](Numbers& n) {
             n.layering = "1";
             n.height = "0";
         }),
         100,
         {180, 187, 193, 221}},
    };
    // A fresh scene and instance per case, so the raised camera of one case does not reach the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ServedScene scene(host, sceneText(c.raised));
        void* instance = filterWith(block(c.numbers));
        EXPECT_EQ(onePixel(instance, c.depth), c.rgba);
        destroy(instance);
    }
}

// The filter's pixel in plain maths, step by step as the bytes have always been made: a mist of
// one colour or from an image along the ray through (x, y) of a camera at height 2, pitched up.
struct PlainMist {
    int width, height;
    double pitch;
    float transparency, baseline, layerHeight, density;
    int affectAlpha, layering, falloff;
    std::array<int, 3> rgb = {200, 200, 200};
    const std::vector<unsigned char>* image = nullptr;  // rgb rows, or none: solid
    int imageWidth = 0, imageHeight = 0;

    double mistAt(const Vector& d, int channel) const {
        // Solid colour: the channel times the float 1/255 widened to double, then rounded to
        // float. This is the same single-precision step as the filter's.
        if (image == nullptr) return static_cast<float>(rgb[channel] * double(0.003921569f));
        // Clamped before acos, so a y rounded just past ±1 cannot give NaN.
        const double y = d.y < -1 ? -1 : d.y > 1 ? 1 : d.y;
        // Longitude from atan2(z, x), truncated toward zero. For (0, 0, -1) it is -pi/2, giving
        // column -1 of 4, which the wrap below turns into column 3.
        int column = static_cast<int>(std::atan2(d.z, d.x) * imageWidth / (2 * 3.141592653589793));
        // Latitude from the top: y = 1 gives row 0, and y = -1 gives acos = pi, row imageHeight,
        // which the clamp pulls back to the last row.
        int row = static_cast<int>(std::acos(y) * imageHeight / 3.141592653589793);
        if (column < 0) column += imageWidth;
        column = std::clamp(column, 0, imageWidth - 1);
        row = std::clamp(row, 0, imageHeight - 1);
        // Three bytes per pixel, rows imageWidth pixels wide.
        const int byte = (*image)[(row * imageWidth + column) * 3 + channel];
        return static_cast<float>(byte * double(0.003921569f));
    }

    Rgba pixel(int x, int y, Rgba in, float distance) const {
        const Vector d = plainCamera(width, height, pitch).direction(x, y);
        double m = distance;
        // Density halves every layerHeight units above the baseline. m becomes the integral of
        // 0.5^(h0 + k t) over the distance, that is 0.5^h0 (0.5^(kD) - 1) / (k ln 0.5). For the
        // camera at 2 with height 10 and a ray rising at 30 degrees, 100 units count as about
        // 24.3, so q falls from 0.867 to 0.388.
        if (layering != 0) {
            double k = d.y / layerHeight;
            // A level ray would divide by zero. With k = 0.000001 the result tends to D x 0.5^h0,
            // so 100 units at h0 = 0.2 count as about 87.
            if (k == 0) k = 0.000001;
            const double h0 = (2 - baseline) / layerHeight;
            const double b = std::pow(0.5, k * distance);
            const double thinned = (b - 1) * std::pow(0.5, h0) / (k * std::log(0.5));
            // With height 0, k and h0 are infinite or NaN, so b is not finite and the plain
            // distance is kept. That is why layering at height 0 matches the unlayered bytes.
            if (std::isfinite(b) && std::isfinite(thinned)) m = thinned;
        }
        // falloff 0: 1 - 0.98^(density x m), with 0.98 taken as a float; at density 1 and m = 100
        // this gives 0.86738. falloff 1: the ramp over 0..100. falloff 2: the bias curve over
        // 2..40 around 12, the values these tests load as the linear and custom settings.
        double q = falloff == 0 ? 1 - std::pow(double(0.98f), density * m)
                   : falloff == 1
                       ? rampBetween(m, 0, 100, 0, 1)
                       : biasCurve(rampBetween(m, 2, 40, 0, 1), rampBetween(12, 2, 40, 0, 1));
        // The share is clamped to 0..1 and then scaled to at most 1 - transparency/100, with that
        // product in float. At transparency 50, 0.86738 becomes 0.43369, giving alpha 110.
        // Transparencies beyond 100 or below 0 push the top below 0 or above 1.
        q = rampBetween(clampRange(q, 0, 1), 0, 1, 0, 1 - double(transparency * 0.01f));
        Rgba out;
        for (int i = 0; i < 4; ++i) {
            double c = static_cast<unsigned char>(in[i]) / 255.0;
            // Colour channels move toward the mist by q. Alpha moves toward 1 only when
            // affectAlpha is set, and otherwise passes through.
            if (i < 3) c = c * (1 - q) + mistAt(d, i) * q;
            if (i == 3 && affectAlpha != 0) c = c * (1 - q) + q;
            // Clamped to 0..255 and then truncated, not rounded: 0.7068 x 255 = 180.2 becomes 180.
            out[i] = static_cast<unsigned char>(clampRange(c * 255, 0, 255));
        }
        return out;
    }
};

// Every byte value in every channel, rays up and down through the layers, depths from 0 to
// infinity, each falloff, shares of the mist beyond 0..1 and channels on the edge of 255: the
// bytes of the plain maths, whether the filter took them from its bounds or from the exact maths.
TEST_F(MistTest, EveryPixelHasTheBytesOfThePlainMaths) {
    // Width, height and pitch match the camera in sceneFile, so PlainMist traces the same rays.
    const int width = 80, height = 60;
    const double pitch = -0.3;
    struct Case {
        const char* what;
        std::string transparency, affectAlpha, layering, baseline, height, falloff, density;
        bool fromImage = false;
        std::string rgb = "200 200 200";
        bool white = false;  // every other pixel 255 in every channel
    };
    const Case cases[] = {
        {"realistic", "0", "1", "0", "0", "10", "0", "1"},
        {"realistic and thin, half transparent, alpha kept", "30", "0", "0", "0", "10", "0", "0.3"},
        {"realistic in layers", "0", "1", "1", "0", "1.5", "0", "1"},
        {"custom in layers", "0", "1", "1", "0", "1.5", "2", "1"},
        {"custom", "0", "1", "0", "0", "10", "2", "1"},
        {"linear in layers below the camera", "0", "1", "1", "3", "0.7", "1", "1"},
        {"realistic, its colour from an image", "0", "1", "0", "0", "10", "0", "1", true},
        {"custom in layers, from an image", "0", "1", "1", "0", "1.5", "2", "1", true},
        {"white mist over white pixels", "0", "1", "0", "0", "10", "0", "1", false, "255 255 255",
         true},
        {"white mist in layers, alpha kept", "0", "0", "1", "0", "1.5", "2", "1", false,
         "255 255 255", true},
        {"black mist, a transparency beyond 100", "130", "1", "0", "0", "10", "0", "1", false,
         "0 0 0", true},
        {"a transparency below 0", "-40", "1", "1", "0", "1.5", "0", "1", false, "255 0 90"},
        {"a colour beyond the byte range", "0", "1", "0", "0", "10", "0", "1", false,
         "300 -20 128"},
        {"no density", "0", "1", "0", "0", "10", "0", "0"},
        {"a density below 0", "0", "1", "1", "0", "1.5", "0", "-0.02"},
    };
    // A panorama of a pixel for every degree, each its own colour, so that many rays fall near
    // the edge of one.
    std::vector<unsigned char> rgb;
    // 360 x 180, one pixel per degree. The byte casts wrap, so neighbouring pixels differ in every
    // channel.
    for (int row = 0; row < 180; ++row) {
        for (int column = 0; column < 360; ++column) {
            rgb.insert(rgb.end(), {static_cast<unsigned char>(column * 7),
                                   static_cast<unsigned char>(row * 3 + column),
                                   static_cast<unsigned char>(row * 11)});
        }
    }
    const ImageFile panorama("degrees.png", 360, 180, rgb, ImageFormat::png);
    // Fourteen depths, cycled by (x + 3y) % 14 below, so every row and column meets each of them.
    const float depths[] = {
        0,    0.5f,  3,   20,     100,  1e4f, std::numeric_limits<float>::infinity(),
        7.3f, 41.9f, 263, 1e-30f, 2.5f, 64,   1e38f};
    const std::string sceneFile =
        R"({"frame": {"width": 80, "height": 60}, "items": [{"type": "camera", "name": "Camera",
            "position": [0, 2, 0], "rotation": [0, -0.3, 0], "zoom": 1}]})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ServedScene scene(host, sceneFile);
        Numbers n;
        n.transparency = c.transparency;
        n.affectAlpha = c.affectAlpha;
        n.layering = c.layering;
        n.baseline = c.baseline;
        n.height = c.height;
        n.falloff = c.falloff;
        n.density = c.density;
        n.linear = "0 100";
        // These must match the 0, 100 and 2, 12, 40 written into PlainMist::pixel.
        n.custom = "2 12 40";
        n.mode = c.fromImage ? "1" : "0";
        n.rgb = c.rgb;
        void* instance = filterWith(block(n, c.fromImage ? panorama.path : ""));
        // Aggregate order: width, height, pitch, transparency, baseline, layerHeight, density,
        // affectAlpha, layering, falloff.
        PlainMist plain{width,
                        height,
                        pitch,
                        std::stof(c.transparency),
                        std::stof(c.baseline),
                        std::stof(c.height),
                        std::stof(c.density),
                        std::stoi(c.affectAlpha),
                        std::stoi(c.layering),
                        std::stoi(c.falloff)};
        // Read as plain ints, so "300 -20 128" reaches the plain maths unclamped.
        std::istringstream(c.rgb) >> plain.rgb[0] >> plain.rgb[1] >> plain.rgb[2];
        if (c.fromImage) {
            plain.image = &rgb;
            plain.imageWidth = 360;
            plain.imageHeight = 180;
        }
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int i = y * width + x;
                // In white cases every even-indexed pixel is 255 throughout, putting channels on
                // the edge of the byte range.
                const Rgba in = c.white && i % 2 == 0 ? Rgba{255, 255, 255, 255}
                                                      : Rgba{i % 256, (i * 7 + 3) % 256,
                                                             (i * 31 + 100) % 256, (i * 13) % 256};
                for (int k = 0; k < 4; ++k) pixel.rgba[k] = static_cast<unsigned char>(in[k]);
                pixel.depth = depths[(x + 3 * y) % 14];
                pixel.writes = 0;
                const PixelSample sample{double(x), double(y), readBytes, readFloats, writePixel};
                filter.evaluate(instance, &sample);
                const Rgba got = {pixel.written[0], pixel.written[1], pixel.written[2],
                                  pixel.written[3]};
                // Every mismatch is counted, but only the first five are reported, so a broken
                // case stays readable.
                if (got != plain.pixel(x, y, in, pixel.depth) && ++wrong <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") depth " << pixel.depth;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        destroy(instance);
    }
}

// A copy takes the frame the original took: its pixels before a new-time of its own are the
// original's, in layers of the custom falloff too.
TEST_F(MistTest, ACopyMistsAsTheOriginalDid) {
    const ServedScene scene(host, sceneText(false));
    Numbers n;
    n.layering = "1";
    n.baseline = "1";
    n.height = "1.5";
    n.falloff = "2";
    n.custom = "2 12 40";
    void* instance = filterWith(block(n));
    void* copy = filter.create();
    // The copy gets no newTime of its own, so any frame state it uses has to come from the
    // original.
    EXPECT_EQ(filter.copy(instance, copy), 0);
    for (const float depth : {10.0f, 20.0f, 35.0f}) {
        SCOPED_TRACE(depth);
        const std::vector<int> original = onePixel(instance, depth);
        // Rules out a pass where both instances leave the pixel as rendered.
        EXPECT_NE(original, (std::vector<int>{51, 102, 153, 0}));
        EXPECT_EQ(onePixel(copy, depth), original);
    }
    destroy(copy);
    destroy(instance);
}

TEST_F(MistTest, AColourEnvelopeIsHeldToTheByteRange) {
    const ServedScene scene(host, sceneText(false));
    Numbers n;
    n.falloff = "1";
    // Three single-key colour envelopes at 300, -20 and 51, enabled by the second flag. At depth
    // 500 the linear ramp is past its end and q = 1. The output is the colour held to 0..255 with
    // alpha 255.
    host.envelopes.supplyOnLoad({{{{0, 300}}, {{0, -20}}, {{0, 51}}}});
    void* instance = filterWith(block(n, "", "0 1 0 0 0 0"));
    EXPECT_EQ(onePixel(instance, 500), (std::vector<int>{255, 0, 51, 255}));
    destroy(instance);
}

// ---- Settings ---------------------------------------------------------------------------------

TEST_F(MistTest, TheDefaultBlockIsFourLinesOf512Bytes) {
    // Saved without load or init. Each of the four lines goes out as its own 512-byte write.
    void* instance = filter.create();
    TextSaveStream out;
    filter.save(instance, out.record());
    ASSERT_EQ(out.writes().size(), 4u);
    for (const StreamWrite& write : out.writes()) EXPECT_EQ(write.count, 512);
    EXPECT_EQ(out.lines(),
              (std::vector<std::string>{"//", "//", "0 1 0 200 200 200 1 0 0 10 0 1 0 100 0 25 100",
                                        "0 0 0 0 0 0"}));
    filter.destroy(instance);
}

TEST_F(MistTest, BlocksRoundTripAndADamagedLineKeepsWhatItCannotGive) {
    const ServedScene scene(host, sceneText(false));
    Numbers n;
    n.transparency = "12.5";
    n.rgb = "0.25 0.5 0.75";
    n.scale = "0";
    n.falloff = "2";
    // Six envelopes of 1, 3, 2, 1, 2 and 3 keys, one for each flag set to 1 below.
    host.envelopes.supplyOnLoad({{{{0, 10}}},
                                 {{{0, 1}}, {{0, 2}}, {{0, 3}}},
                                 {{{0, 1}}, {{0, 2}}},
                                 {{{0, 1}}},
                                 {{{0, 1}}, {{0, 2}}},
                                 {{{0, 1}}, {{0, 2}}, {{0, 3}}}});
    void* first = filterWith({"//fog over the lake", "//sky.png", n.line(), "1 1 1 1 1 1"});
    const std::vector<std::string> lines = saved(first);
    EXPECT_EQ(lines[2], "12.5 1 0 0.25 0.5 0.75 0 0 0 10 2 1 0 100 0 25 100");
    EXPECT_EQ(lines[3], "1 1 1 1 1 1");
    void* second = filter.create();
    TextLoadStream in(lines);
    filter.load(second, in.record());
    EXPECT_EQ(saved(second), lines);
    // The twelve acquisitions must be matched by twelve releases once both instances are
    // destroyed, as checked further down.
    EXPECT_EQ(host.globals.acquires("EnvelopeHandler"), 12);

    // A numbers line that breaks off keeps the fields it does not reach.
    TextLoadStream damaged({"//", "//", "30 0 0 1 x", "0 0 0 0 0 0"});
    filter.load(second, damaged.record());
    EXPECT_EQ(saved(second)[2], "30 0 0 1 0.5 0.75 0 0 0 10 2 1 0 100 0 25 100");
    destroy(first);
    destroy(second);
    EXPECT_EQ(host.globals.releases("EnvelopeHandler"), 12);
    EXPECT_EQ(host.globals.acquires("LW Image List"), host.globals.releases("LW Image List"));
}

// ---- The colour image -------------------------------------------------------------------------

// Columns by longitude around the view, rows by latitude: a 4 x 3 panorama whose every pixel is
// its own colour (column x 60, row x 100, 7).
struct Panorama {
    // Red is column x 60, green is row x 100 and blue is 7, so each lookup can be read back from
    // the sample colour.
    Panorama() {
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 4; ++column) {
                rgb.insert(rgb.end(), {static_cast<unsigned char>(column * 60),
                                       static_cast<unsigned char>(row * 100), 7});
            }
        }
    }
    std::vector<unsigned char> rgb;
};

TEST_F(MistTest, FromImageLooksUpTheDirectionAndStaysInsideTheImage) {
    const ServedScene scene(host, sceneText(false));
    const ImageFile image("panorama.png", 4, 3, Panorama().rgb, ImageFormat::png);
    LoadedShader shader(landscape, server, 3);
    Numbers n;
    n.mode = "1";
    n.falloff = "1";
    // Linear over 0..1 with a trace at 5 puts q at 1. With transparency 1 the sample colour is the
    // image colour alone.
    n.linear = "0 1";
    shader.loadText(block(n, image.path));
    EXPECT_EQ(shader.init(), 0);
    shader.newTime(1, 0.0);
    EXPECT_TRUE(host.messages.messages().empty());
    struct Case {
        const char* what;
        Vector direction;
        int column, row;  // column -1: straight up or down, where every longitude meets
    };
    const Case cases[] = {
        {"along +x: the first column, the middle row", {1, 0, 0}, 0, 1},
        {"along -z: a quarter turn back, which wraps to the last column", {0, 0, -1}, 3, 1},
        {"straight up: the top row", {0, 1, 0}, -1, 0},
        {"straight down: the bottom row, not one below it", {0, -1, 0}, -1, 2},
    };
    RayStubs rays;
    rays.script.traceDistance = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Seen head-on, so that the refraction passes the ray straight through.
        ShadingSample sample = makeSample({.worldPosition = c.direction,
                                           .geometricNormal = -c.direction,
                                           .worldNormal = -c.direction,
                                           .raySource = {0, 0, 0},
                                           .object = scene.item("Card"),
                                           .transparency = 1});
        EXPECT_TRUE(shader.evaluate(sample).unannounced.empty());
        if (c.column >= 0) {
            // Skipped at the poles, where the longitude is not defined.
            EXPECT_NEAR(sample.color[0], c.column * 60 * 0.003921569, 1e-6);
        }
        EXPECT_NEAR(sample.color[1], c.row * 100 * 0.003921569, 1e-6);
    }
    shader.cleanup();
}

TEST_F(MistTest, FromImageWithoutAnImageWarnsOnceAndTurnsSolid) {
    const ServedScene scene(host, sceneText(false));
    Numbers n;
    n.mode = "1";
    void* instance = filterWith(block(n, "no such panorama.png"));
    ASSERT_EQ(host.messages.messages().size(), 1u);
    EXPECT_EQ(host.messages.messages()[0].kind, "warning");
    // The solid fallback also shows in the saved mode going back to 0 and in the pixel taking the
    // solid depth-100 bytes.
    EXPECT_EQ(host.messages.messages()[0].text, "[Mist] Color map invalid. Using solid color.");
    EXPECT_TRUE(host.messages.messages()[0].secondWasNull);
    EXPECT_EQ(saved(instance)[2].substr(0, 6), "0 1 0 ");
    EXPECT_EQ(onePixel(instance, 100), (std::vector<int>{180, 187, 193, 221}));
    destroy(instance);

    // Without "Info Messages" the mist still turns solid, and says nothing.
    host.globals.setAbsent("Info Messages");
    instance = filterWith(block(n, "no such panorama.png"));
    EXPECT_EQ(host.messages.messages().size(), 1u);
    EXPECT_EQ(saved(instance)[2].substr(0, 6), "0 1 0 ");
    destroy(instance);
}

// ---- Missing globals and the frame pass -------------------------------------------------------

TEST_F(MistTest, WithoutAFrameSizeEveryPixelStaysAsRendered) {
    // Without the frame size the filter writes nothing, so onePixel returns empty.
    host.globals.setAbsent("LW Scene Info 2");
    const ServedScene scene(host, sceneText(false));
    void* instance = filterWith(block(Numbers()));
    EXPECT_TRUE(onePixel(instance, 100).empty());
    destroy(instance);
}

TEST_F(MistTest, AFramePassInTheStrictModeReadsOnlyWhatTheFlagsAskFor) {
    const ServedScene scene(host, sceneText(false));
    void* instance = filterWith(block(Numbers()));
    EXPECT_EQ(filter.flags(instance), 4096);
    EXPECT_STREQ(filter.description(instance), "VelaLandscape Mist");
    FrameBuffers source(2, 2, 100);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) std::memcpy(source.pixel(x, y), pixel.rgba, 4);
    }
    FrameBuffers output;
    FilterPassLog log;
    // The output red 180 is the red of the depth-100 case worked above, taken through a full frame
    // pass in strict mode.
    runPixelFilter(filter, instance, source, output, FilterPassOptions{true}, log);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(output.pixel(1, 1)[0], 180);
    destroy(instance);
}

// ---- The shader -------------------------------------------------------------------------------

TEST_F(MistTest, TheShaderMistsWhatItsTraceSees) {
    const ServedScene scene(host, sceneText(false));
    LoadedShader shader(landscape, server, 3);
    EXPECT_EQ(shader.flags(), 1230);
    Numbers n;
    n.falloff = "1";
    n.linear = "0 20";
    shader.loadText(block(n));
    shader.init();
    shader.newTime(1, 0.0);
    RayStubs rays;
    rays.script.traceColour = {0.2, 0.4, 0.6};
    // With the linear ramp at 0..20, a trace distance of 5 gives q = 0.25.
    rays.script.traceDistance = 5;  // a quarter of the way: q = 0.25
    const SampleSpec card{.worldPosition = {0, 0, 4},
                          .raySource = {0, 0, 0},
                          .object = scene.item("Card"),
                          .colour = {1, 1, 1},
                          .luminosity = 0.25,
                          .diffuse = 0.75,
                          .transparency = 0.5,
                          .refractiveIndex = 1};
    ShadingSample sample = makeSample(card);
    const SampleRun run = shader.evaluate(sample);
    EXPECT_TRUE(run.unannounced.empty());
    ASSERT_EQ(rays.calls.size(), 1u);
    // The trace runs from raySource toward worldPosition (0, 0, 4), along +z.
    EXPECT_EQ(rays.calls[0].direction.z, 1.0);
    // 200 times the float 1/255, rounded to float, as the filter makes it.
    const double m = float(200 * 0.003921569f);
    // The trace colour 0.2 is blended with the mist at q = 0.25 and weighted by transparency 0.5.
    // The other half is the white surface colour.
    EXPECT_NEAR(sample.color[0], 0.5 * (0.2 * 0.75 + m * 0.25) + 0.5, 1e-12);
    EXPECT_NEAR(sample.color[2], 0.5 * (0.6 * 0.75 + m * 0.25) + 0.5, 1e-12);
    EXPECT_EQ(sample.luminosity, 0.75);
    EXPECT_EQ(sample.diffuse, 0.25);
    EXPECT_EQ(sample.transparency, 0.0);
    EXPECT_EQ(sample.refractiveIndex, 1.0);

    // Nothing met: the mist at 10000000, full.
    rays.script.traceDistance = -1;
    sample = makeSample(card);
    shader.evaluate(sample);
    EXPECT_NEAR(sample.color[1], 0.5 * m + 0.5, 1e-12);

    // Outside the scene nothing changes.
    SampleSpec preview = card;
    preview.object = scene.item("Preview");
    sample = makeSample(preview);
    // The unlisted Preview object leaves every field of the sample as it was.
    EXPECT_TRUE(shader.evaluate(sample).changed.empty());
    shader.cleanup();
}

TEST_F(MistTest, TheShaderMakesNoHostCheckAndTheFilterDoes) {
    // The three activations each check a different case with "Product Info" absent. The shader at
    // version 3 is expected to give 0, while the shader at version 2 and the pixel filter are each
    // expected to give 1.
    host.globals.setAbsent("Product Info");
    HandlerTable table{};
    EXPECT_EQ(landscape.activate(shaderHandlerClass, server, 3, StandInHost::globalFunc(), &table),
              0);
    EXPECT_EQ(landscape.activate(shaderHandlerClass, server, 2, StandInHost::globalFunc(), &table),
              1);
    EXPECT_EQ(
        landscape.activate(pixelFilterHandlerClass, server, 3, StandInHost::globalFunc(), &table),
        1);
}

// A way to the stand-in's globals that counts what is asked through it.
template <int* asked>
void* countingLookup(const char* name, int use) {
    ++*asked;
    return StandInHost::globalFunc()(name, use);
}
int takenLookups = 0;
int refusedLookups = 0;

TEST_F(MistTest, TheShaderBuildsThroughTheLookupOfTheActivationItTookNotOfOneItRefused) {
    struct Case {
        const char* what;
        int version;
        GlobalFunc* globalFunc;
    };
    const Case cases[] = {{"another version", 2, countingLookup<&refusedLookups>},
                          {"no lookup", 3, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandlerTable table{};
        ASSERT_EQ(landscape.activate(shaderHandlerClass, server, 3, countingLookup<&takenLookups>,
                                     &table),
                  activateOK);
        HandlerTable refused{};
        EXPECT_EQ(landscape.activate(shaderHandlerClass, server, c.version, c.globalFunc, &refused),
                  activateRefused);
        // The counters are reset after both activations, so only lookups made by create are
        // counted. They must all go through the lookup of the activation that was taken.
        takenLookups = refusedLookups = 0;
        const ShaderHandler& shader = table.shader3.shader;
        void* instance = shader.create();
        ASSERT_NE(instance, nullptr);
        EXPECT_GT(takenLookups, 0);
        EXPECT_EQ(refusedLookups, 0);
        shader.destroy(instance);
    }
}

}  // namespace
