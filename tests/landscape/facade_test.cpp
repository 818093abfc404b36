// VelaLandscape_Facade through the loaded module: where the viewing ray meets the card that faces
// the viewer, read back as the pixel it writes from images whose pixels name their column and
// row; the channels, the settings block byte for byte, bad input and the globals a host may
// lack. Expected pixels were worked by hand from the ray, the card's plane and its axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "host/renderer.h"
#include "host/scene.h"
#include "host/streams.h"
#include "library/settings_io.h"
#include "tests/host/shader_sample.h"
#include "tests/image_files.h"
#include "tests/landscape/facade_settings.h"
#include "tests/temporary_path.h"

namespace {
using nlohmann::json;

constexpr char server[] = "VelaLandscape_Facade";
constexpr int cylindrical = 0, spherical = 1;

// ---- The settings block -----------------------------------------------------------------------

using Settings = FacadeSettings;

std::vector<unsigned char> words(std::initializer_list<std::uint32_t> list) {
    std::vector<unsigned char> bytes;
    for (std::uint32_t w : list) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back((w >> shift) & 0xFF);
    }
    return bytes;
}

// ---- Images whose pixels say where they are ---------------------------------------------------

// Red 17 x column, green the row: read back exactly from the colour channel. 15 by 255, odd, so
// that the places worked out here (u and v of 0.25, 0.5, 0.75) fall inside pixels, not on their
// edges.
std::vector<unsigned char> indexPixels(int width, int height, int step) {
    std::vector<unsigned char> rgb;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            rgb.insert(rgb.end(), {static_cast<unsigned char>(column * step),
                                   static_cast<unsigned char>(row), 0});
        }
    }
    return rgb;
}

struct Pixel {
    int column, row;
    bool operator==(const Pixel& o) const { return column == o.column && row == o.row; }
};
std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "(" << p.column << ", " << p.row << ")";
}

constexpr Pixel unchanged{-1, -1};

Pixel pixelOf(const ShadingSample& s, int step) {
    return {static_cast<int>(std::lround(s.color[0] * 255 / step)),
            static_cast<int>(std::lround(s.color[1] * 255))};
}

// ---- The host: upright, pitched, banked and parented cards at the origin ----------------------

constexpr char sceneText[] = R"({
    "frame": {"width": 4, "height": 4},
    "surfaces": [{"name": "Card"}],
    "items": [
        {"type": "camera", "name": "Camera", "position": [0, 0, -10]},
        {"type": "object", "name": "Card", "shape": "card", "surface": "Card"},
        {"type": "object", "name": "Pitched", "shape": "card", "surface": "Card",
         "rotation": [0, 0.5, 0]},
        {"type": "object", "name": "Banked", "shape": "card", "surface": "Card",
         "rotation": [0, 0, 0.4]},
        {"type": "object", "name": "Parent", "shape": "sphere", "surface": "Card",
         "rotation": [0, 0.3, 0]},
        {"type": "object", "name": "Child", "shape": "card", "surface": "Card",
         "parent": "Parent", "rotation": [0, 0.2, 0]},
        {"type": "object", "name": "Aside", "shape": "card", "surface": "Card",
         "position": [3, 0, 0]}
    ]})";

struct FacadeTest : ::testing::Test {
    void TearDown() override {
        EXPECT_TRUE(host.globals.unreleased().empty());
        EXPECT_TRUE(host.globals.errors().empty());
        EXPECT_TRUE(host.images.errors().empty());
    }

    // An instance with the block, its image loaded and its frame given.
    std::unique_ptr<LoadedShader> shader(const Settings& settings) {
        auto s = std::make_unique<LoadedShader>(landscape, server);
        s->load(settings.block());
        s->init();
        s->newTime(1, 0.0);
        return s;
    }

    // The pixel the shader writes for a point seen from the ray source, or `unchanged`.
    Pixel seen(const LoadedShader& s, const std::string& object, Vector source, Vector point,
               int step = 17) {
        ShadingSample sample =
            makeSample({.worldPosition = point, .raySource = source, .object = scene.item(object)});
        const SampleRun run = s.evaluate(sample);
        EXPECT_TRUE(run.unannounced.empty());
        if (run.changed.empty()) return unchanged;
        return pixelOf(sample, step);
    }

    StandInHost host;
    Module landscape{"VelaLandscape"};
    ServedScene scene{host, sceneText};
    RayStubs rays;
    ImageFile index{"facade_index.png", 15, 255, indexPixels(15, 255, 17), ImageFormat::png};
};

// ---- Where the ray meets the card -------------------------------------------------------------

TEST_F(FacadeTest, TheRayMeetsTheCardWhereWorkedByHand) {
    struct Case {
        const char* what;
        int rotation;
        Vector source, point;
        Pixel pixel;
        float size = 2;
    };
    const Vector front{0, 0, -10}, raised{0, 10, -10}, above{0, 10, 0};
    const Case cases[] = {
        {"the pivot: the image's centre", spherical, front, {0, 0, 0}, {7, 127}},
        {"half a unit above: v 0.25, the upper part", spherical, front, {0, 0.5, 0}, {7, 63}},
        // The camera's right is +x: u grows that way, as the image's columns do.
        {"half a unit towards +x: u 0.75", spherical, front, {0.5, 0, 0}, {11, 127}},
        {"half a unit towards -x: u 0.25", spherical, front, {-0.5, 0, 0}, {3, 127}},
        // Seen from -x the camera's right is -z.
        {"cylindrical from -x, half a unit towards -z: u 0.75",
         cylindrical,
         {-10, 0, 0},
         {0, 0, -0.5},
         {11, 127}},
        {"a size to one side repeats the pivot's pixel", spherical, front, {2, 0, 0}, {7, 127}},
        {"and to the other side", spherical, front, {-2, 0, 0}, {7, 127}},
        {"a size of 0 leaves the distance undivided: u 0.75",
         spherical,
         front,
         {0.25, 0, 0},
         {11, 127},
         0},
        {"a negative size turns the image half round: u 0.25, v 0.75",
         spherical,
         front,
         {0.5, 0.5, 0},
         {3, 191},
         -2},
        // The card stays upright, facing -z: the ray to (0.5, 1, 1) crosses z = 0 at
        // (5/11, 20/11, 0); u = 0.7273, v = -0.4091, which wraps to 0.5909.
        {"cylindrical from a raised camera", cylindrical, raised, {0.5, 1, 1}, {10, 150}},
        // The card tilts back to face the camera at 45 degrees; the ray to (0, 0.5, 0) meets it
        // at (0, 10/39, 10/39), 0.3626 down the card: v = 0.3187 (0.5 were the down axis to leave
        // the card).
        {"spherical from a raised camera", spherical, raised, {0, 0.5, 0}, {7, 81}},
        {"a ray along the card", spherical, front, {5, 0, -10}, unchanged},
        {"a card behind the ray source", spherical, front, {0, 0, -20}, unchanged},
        {"spherical straight from above: no axis across",
         spherical,
         above,
         {0.3, 0, 0.2},
         unchanged},
        {"cylindrical straight from above: no card", cylindrical, above, {0.3, 0, 0.2}, unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = shader({.rotation = c.rotation, .size = c.size, .name = index.path});
        EXPECT_EQ(seen(*s, "Card", c.source, c.point), c.pixel);
    }
}

// Points half a unit from the pivot along two perpendicular directions in the card's plane land
// a quarter of the image (63.75 pixels of 255) from its centre, in perpendicular directions,
// however the card is turned.
TEST_F(FacadeTest, TheImageAxesArePerpendicularInTheCard) {
    const ImageFile grid("facade_grid.png", 255, 255, indexPixels(255, 255, 1), ImageFormat::png);
    struct Case {
        const char* what;
        int rotation;
        const char* object;
        Vector source;
        Vector across, down;  // unit, perpendicular, in the card
    };
    auto elevated = [](double degrees) {
        const double e = degrees * 3.141592653589793 / 180;
        return Case{"",        spherical,
                    "Card",    {0, 10 * std::sin(e), -10 * std::cos(e)},
                    {1, 0, 0}, {0, std::cos(e), std::sin(e)}};
    };
    std::vector<Case> cases;
    for (double degrees : {0.0, 30.0, 45.0, 60.0, 80.0}) cases.push_back(elevated(degrees));
    const double p = 0.5, b = 0.4;
    // The pitched card's up axis (0, cos p, sin p) stays in the card either way.
    cases.push_back({"pitched, from the side",
                     cylindrical,
                     "Pitched",
                     {10, 0, 0},
                     {0, std::cos(p), std::sin(p)},
                     {0, -std::sin(p), std::cos(p)}});
    cases.push_back({"pitched, from the front: the card tilts with it",
                     cylindrical,
                     "Pitched",
                     {0, 0, -10},
                     {1, 0, 0},
                     {0, std::cos(p), std::sin(p)}});
    cases.push_back(
        {"banked, from the front", cylindrical, "Banked", {0, 0, -10}, {1, 0, 0}, {0, 1, 0}});
    cases.push_back({"banked, spherical from above the side",
                     spherical,
                     "Banked",
                     {0, 10 * std::sin(b), -10 * std::cos(b)},
                     {1, 0, 0},
                     {0, std::cos(b), std::sin(b)}});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " from " + std::to_string(c.source.y));
        auto s = shader({.rotation = c.rotation, .size = 2, .name = grid.path});
        const Pixel centre = seen(*s, c.object, c.source, {0, 0, 0}, 1);
        const Pixel a = seen(*s, c.object, c.source, c.across * 0.5, 1);
        const Pixel d = seen(*s, c.object, c.source, c.down * 0.5, 1);
        ASSERT_NE(centre, unchanged);
        const double ax = a.column - centre.column, ay = a.row - centre.row;
        const double dx = d.column - centre.column, dy = d.row - centre.row;
        EXPECT_NEAR(std::hypot(ax, ay), 63.75, 1.5);
        EXPECT_NEAR(std::hypot(dx, dy), 63.75, 1.5);
        EXPECT_NEAR((ax * dx + ay * dy) / (63.75 * 63.75), 0, 0.03);
    }
}

// Child's pitch 0.2 under Parent's 0.3: its up axis is (0, cos 0.5, sin 0.5), and a point half a
// unit up it sits straight above the centre, a quarter of the image up.
TEST_F(FacadeTest, ACardUnderARotatedParentTurnsByTheSum) {
    const ImageFile grid("facade_grid.png", 255, 255, indexPixels(255, 255, 1), ImageFormat::png);
    auto s = shader({.rotation = cylindrical, .size = 2, .name = grid.path});
    const Vector up(0, std::cos(0.5), std::sin(0.5));
    EXPECT_EQ(seen(*s, "Child", {10, 0, 0}, up * 0.5, 1), (Pixel{127, 63}));
}

TEST_F(FacadeTest, TheCardStandsAtTheObjectsPivot) {
    auto s = shader({.rotation = spherical, .size = 2, .name = index.path});
    EXPECT_EQ(seen(*s, "Aside", {3, 0, -10}, {3, 0.5, 0}), (Pixel{7, 63}));
}

// ---- The image as drawn, in the rendered frame ------------------------------------------------

// One colour a quarter: yellow at the top left, blue at the top right, red at the bottom left,
// green at the bottom right; any mirroring or turning of the image shows.
constexpr std::uint8_t quarterColours[2][2][3] = {{{255, 255, 0}, {0, 0, 255}},
                                                  {{255, 0, 0}, {0, 255, 0}}};

// The stand-in host renders a 4-unit box at the origin, wearing the image on a card of size 3,
// from a camera 10 units from the box's pivot and looking at it with a zoom of 10: the frame
// spans 2 of the card's 3 units, so every pixel shows the image's one repetition around the
// pivot. The frame's centre lines map onto the lines through the pivot along the image's axes,
// whichever way the card leans, so each quarter of the frame must show one quarter of the image:
// its left on the frame's left, its top at the top. 15 pixels, odd, put no pixel on those lines.
TEST(FacadeRender, TheImageShowsAsDrawnFromEverySide) {
    constexpr double pi = 3.141592653589793;
    struct Case {
        const char* what;
        int rotation;
        Vector camera;
        double heading, pitch;  // the camera's, turning it to face the pivot
        Vector turn{0, 0, 0};   // the object's heading, pitch and bank
    };
    const double s30 = 10 * std::sin(pi / 6), c30 = 10 * std::cos(pi / 6);
    const double s45 = 10 * std::sin(pi / 4), s80 = 10 * std::sin(pi * 4 / 9),
                 c80 = 10 * std::cos(pi * 4 / 9);
    const Case cases[] = {
        {"cylindrical, from the front", cylindrical, {0, 0, -10}, 0, 0},
        {"cylindrical, from -x", cylindrical, {-10, 0, 0}, pi / 2, 0},
        {"cylindrical, from +x", cylindrical, {10, 0, 0}, -pi / 2, 0},
        {"cylindrical, from behind", cylindrical, {0, 0, 10}, pi, 0},
        {"cylindrical, from a raised camera", cylindrical, {0, s30, -c30}, 0, pi / 6},
        {"cylindrical, an object turned, from +x",
         cylindrical,
         {10, 0, 0},
         -pi / 2,
         0,
         {0.7, 0, 0}},
        {"cylindrical, an object pitched, from the front",
         cylindrical,
         {0, 0, -10},
         0,
         0,
         {0, 0.5, 0}},
        {"spherical, from the front", spherical, {0, 0, -10}, 0, 0},
        {"spherical, from a raised camera", spherical, {0, s45, -s45}, 0, pi / 4},
        {"spherical, raised, from -x", spherical, {-s45, s45, 0}, pi / 2, pi / 4},
        {"spherical, from nearly above", spherical, {0, s80, -c80}, 0, pi * 4 / 9},
        // Its up axis leans toward the camera: the card's down axis stays down the frame.
        {"spherical, an object turned and pitched, raised, from +x",
         spherical,
         {s45, s45, 0},
         -pi / 2,
         pi / 4,
         {pi / 2, 0.3, 0}},
    };
    const std::uint8_t* drawn = &quarterColours[0][0][0];
    const ImageFile quarters("facade_quarters.png", 2, 2, {drawn, drawn + 12});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string settings = temporaryPath("facade_quarters.blk");
        {
            const std::vector<unsigned char> block =
                FacadeSettings{.rotation = c.rotation, .size = 3, .name = quarters.path}.block();
            std::ofstream(settings, std::ios::binary)
                .write(reinterpret_cast<const char*>(block.data()),
                       static_cast<std::streamsize>(block.size()));
        }
        const json scene = {{"frame", {{"width", 15}, {"height", 15}}},
                            {"modules", {"VelaLandscape"}},
                            {"surfaces",
                             {{{"name", "Poster"},
                               {"luminosity", 1},
                               {"diffuse", 0},
                               {"shaders",
                                {{{"module", "VelaLandscape"},
                                  {"server", "VelaLandscape_Facade"},
                                  {"settings", settings}}}}}}},
                            {"items",
                             {{{"type", "camera"},
                               {"name", "Camera"},
                               {"position", {c.camera.x, c.camera.y, c.camera.z}},
                               {"rotation", {c.heading, c.pitch, 0}},
                               {"zoom", 10}},
                              {{"type", "object"},
                               {"name", "Box"},
                               {"shape", "box"},
                               {"size", {4, 4, 4}},
                               {"rotation", {c.turn.x, c.turn.y, c.turn.z}},
                               {"surface", "Poster"}}}}};
        StandInHost host;
        const Scene parsed = parseScene(scene.dump(), "facade.json");
        Renderer renderer(parsed, host);
        const FrameBuffers frame = renderer.renderFrame(1);
        EXPECT_TRUE(renderer.log().errors.empty());
        int wrong = 0;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const std::uint8_t* seen = frame.pixel(x, y);
                const std::uint8_t* quarter =
                    quarterColours[2 * y / frame.height][2 * x / frame.width];
                if (!std::equal(quarter, quarter + 3, seen)) ++wrong;
            }
        }
        std::ostringstream quartersSeen;
        for (const auto& [x, y] : {std::pair{3, 3}, std::pair{11, 3}, {3, 11}, {11, 11}}) {
            const std::uint8_t* p = frame.pixel(x, y);
            quartersSeen << " (" << int{p[0]} << ", " << int{p[1]} << ", " << int{p[2]} << ")";
        }
        EXPECT_EQ(wrong, 0) << "the quarters, top left to bottom right:" << quartersSeen.str();
    }
}

// ---- The channels -----------------------------------------------------------------------------

TEST_F(FacadeTest, EachChannelTakesTheColourOrTheGreyOfThePixel) {
    // White, (200, 100, 50), black; size 3 puts x = -1, 0 and 1 on them.
    const ImageFile strip("facade_strip.png", 3, 1, {255, 255, 255, 200, 100, 50, 0, 0, 0},
                          ImageFormat::png);
    auto colour = shader({.channel = 0, .size = 3, .name = strip.path});
    EXPECT_EQ(colour->flags(), 0x2);
    ShadingSample sample = makeSample({.object = scene.item("Card")});
    const SampleRun run = colour->evaluate(sample);
    EXPECT_EQ(run.changed, std::vector<std::string>{"colour"});
    EXPECT_NEAR(sample.color[0], 200 / 255.0, 1e-6);
    EXPECT_NEAR(sample.color[1], 100 / 255.0, 1e-6);
    EXPECT_NEAR(sample.color[2], 50 / 255.0, 1e-6);

    struct Channel {
        int channel, flags;
        double ShadingSample::*field;
        const char* name;
    };
    const Channel channels[] = {{1, 0x4, &ShadingSample::luminosity, "luminosity"},
                                {2, 0x8, &ShadingSample::diffuse, "diffuse"},
                                {3, 0x10, &ShadingSample::specular, "specular"},
                                {4, 0x20, &ShadingSample::mirror, "mirror"},
                                {5, 0x40, &ShadingSample::transparency, "transparency"}};
    for (const Channel& c : channels) {
        SCOPED_TRACE(c.name);
        auto s = shader({.channel = c.channel, .size = 3, .name = strip.path});
        EXPECT_EQ(s->flags(), c.flags);
        for (const auto& [x, expected] : {std::pair{-1.0, 1.0}, std::pair{1.0, 0.0}}) {
            ShadingSample grey = makeSample({.worldPosition = {x, 0, 0},
                                             .object = scene.item("Card"),
                                             .luminosity = 0.5,
                                             .diffuse = 0.5,
                                             .specular = 0.5,
                                             .mirror = 0.5,
                                             .transparency = 0.5});
            const SampleRun r = s->evaluate(grey);
            EXPECT_EQ(r.changed, std::vector<std::string>{c.name});
            EXPECT_EQ(grey.*c.field, expected);
        }
    }

    // A channel no panel writes: no flags, nothing written.
    auto foreign = shader({.channel = 6, .size = 3, .name = strip.path});
    EXPECT_EQ(foreign->flags(), 0);
    EXPECT_EQ(seen(*foreign, "Card", {0, 0, -10}, {0, 0, 0}), unchanged);
}

// ---- Bad input --------------------------------------------------------------------------------

TEST_F(FacadeTest, PointsOffTheImageOrOffTheNumbersLeaveTheSampleOrStayInside) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto s = shader({.rotation = spherical, .size = 2, .name = index.path});
    // u a hair below 0 repeats from the right: the last column, not column 0, and not one past.
    EXPECT_EQ(seen(*s, "Card", {0, 0, -10}, {-1.0000002, 0, 0}), (Pixel{14, 127}));
    EXPECT_EQ(seen(*s, "Card", {0, 0, -10}, {nan, 0, 0}), unchanged);
    EXPECT_EQ(seen(*s, "Card", {0, 0, -10}, {0, 1e300, 0}), unchanged);
    EXPECT_EQ(seen(*s, "Card", {inf, 0, -10}, {0, 0, 0}), unchanged);
    EXPECT_EQ(seen(*s, "Card", {0, 0, nan}, {0, 0, 0}), unchanged);
    // A tiny size sends u past an int.
    auto tiny = shader({.rotation = spherical, .size = 1e-30f, .name = index.path});
    EXPECT_EQ(seen(*tiny, "Card", {0, 0, -10}, {0.5, 0, 0}), unchanged);
    EXPECT_TRUE(host.images.errors().empty());
}

// The host's image list, but every image it loads reports no pixels.
ImageListFuncs sizelessList;
void noSize(ImageId /*image*/, int* width, int* height) {
    *width = 0;
    *height = 0;
}

TEST_F(FacadeTest, WithoutAnImageOrItsPixelsTheSampleStaysAsItWas) {
    const NotAnImageFile notAnImage("facade_not_an_image.png");
    for (const std::string& name :
         {std::string(), std::string("no such tree.png"), notAnImage.path}) {
        SCOPED_TRACE(name);
        auto s = shader({.name = name});
        EXPECT_EQ(seen(*s, "Card", {0, 0, -10}, {0, 0, 0}), unchanged);
    }
    sizelessList = *ImageList::table();
    sizelessList.size = noSize;
    host.globals.provide("LW Image List", &sizelessList);
    {
        const int loads = host.images.moduleLoads();
        auto s = shader({.name = index.path});
        EXPECT_EQ(host.images.moduleLoads(), loads + 1);
        EXPECT_EQ(seen(*s, "Card", {0, 0, -10}, {0, 0, 0}), unchanged);
        s->cleanup();
    }
    host.globals.provide("LW Image List", ImageList::table());
}

TEST_F(FacadeTest, WithoutTheItemQueriesTheSampleStaysAsItWas) {
    host.globals.setAbsent("LW Item Info");
    auto s = shader({.name = index.path});
    host.globals.setAbsent("LW Item Info", false);
    EXPECT_EQ(seen(*s, "Card", {0, 0, -10}, {0, 0, 0}), unchanged);
    s->cleanup();
    EXPECT_EQ(host.globals.acquires("LW Item Info"), 0);
    EXPECT_EQ(host.globals.releases("LW Item Info"), 0);
}

// ---- Activation and the settings block --------------------------------------------------------

TEST_F(FacadeTest, AnswersItsNameAtVersionTwoWithTheHostCheck) {
    LoadedShader s(landscape, server);
    EXPECT_STREQ(s.callbacks().description(s.instance()), "VelaLandscape Facade");
    EXPECT_EQ(s.flags(), 0x2);
    HandlerTable table{};
    EXPECT_EQ(landscape.activate("ShaderHandler", server, 3, StandInHost::globalFunc(), &table), 1);
    host.globals.setAbsent("Product Info");
    EXPECT_EQ(landscape.activate("ShaderHandler", server, 2, StandInHost::globalFunc(), &table), 1);
}

TEST_F(FacadeTest, TheDefaultBlockIsThreeWordsThenTwoRecords) {
    LoadedShader s(landscape, server);
    std::vector<unsigned char> expected = words({0, 0, 0x3F800000});
    expected.resize(12 + 2 * 512, 0);
    EXPECT_EQ(s.save(), expected);
}

TEST_F(FacadeTest, BlocksRoundTripAndTheNameReachesTheImage) {
    Settings settings{.rotation = 1,
                      .channel = 5,
                      .size = 2.5f,
                      .name = index.path,
                      .comment = std::string(600, 'c')};
    auto s = shader(settings);
    const std::vector<unsigned char> saved = s->save();
    settings.comment.resize(511);
    EXPECT_EQ(saved, settings.block());
    EXPECT_EQ(saved[12 + 512 + 510], 'c');
    EXPECT_EQ(saved[12 + 512 + 511], 0);
    // The name loaded is the image the shader reads: channel 5 writes the pixel's grey.
    EXPECT_EQ(host.images.moduleLoads(), 1);
    ShadingSample sample = makeSample({.object = scene.item("Card")});
    EXPECT_EQ(s->evaluate(sample).changed, std::vector<std::string>{"transparency"});

    // A name 600 characters long is cut to 511.
    Settings longName;
    longName.name = std::string(600, 'n');
    LoadedShader other(landscape, server);
    other.load(longName.block());
    longName.name.resize(511);
    EXPECT_EQ(other.save(), longName.block());
    s->cleanup();
}

TEST_F(FacadeTest, ABlockCutShortKeepsWhatItDoesNotReach) {
    const Settings settings{
        .rotation = 1, .channel = 3, .size = 4, .name = "tree.png", .comment = "a row of limes"};
    LoadedShader s(landscape, server);
    s.load(settings.block());
    std::vector<unsigned char> cut = Settings{.rotation = 0, .channel = 2}.block();
    cut.resize(8 + 2);  // rotation, channel, half the size
    s.load(cut);
    Settings expected = settings;
    expected.rotation = 0;
    expected.channel = 2;
    EXPECT_EQ(s.save(), expected.block());
    s.load({});
    EXPECT_EQ(s.save(), expected.block());

    // A name record with no NUL is the name whole, all 512 bytes.
    std::vector<unsigned char> unended = words({0, 0, 0x3F800000});
    unended.resize(12 + 512, 'n');
    unended.resize(12 + 1024, 0);
    s.load(unended);
    const std::vector<unsigned char> saved = s.save();
    EXPECT_EQ(std::string(saved.begin() + 12, saved.begin() + 12 + 511), std::string(511, 'n'));
}

TEST_F(FacadeTest, EachInstanceHoldsItsOwnItemQueriesAndImages) {
    {
        auto a = shader({.name = index.path});
        LoadedShader b(landscape, server);
        EXPECT_EQ(a->callbacks().copy(a->instance(), b.instance()), 0);
        EXPECT_EQ(b.save(), a->save());
        EXPECT_EQ(host.globals.acquires("LW Item Info"), 2);
        // The copy loaded the image on its own, and reads it.
        EXPECT_EQ(host.images.moduleLoads(), 2);
        EXPECT_NE(seen(b, "Card", {0, 0, -10}, {0, 0, 0}), unchanged);
        a->cleanup();
        b.cleanup();
    }
    EXPECT_EQ(host.globals.releases("LW Item Info"), 2);
    EXPECT_EQ(host.globals.acquires("LW Image List"), host.globals.releases("LW Image List"));
    EXPECT_EQ(host.images.moduleLoads(), host.images.moduleClears());
}

// ---- Facade beside Mist: each cleanup gives back its own image --------------------------------

TEST_F(FacadeTest, FacadeAndMistEachClearTheirOwnImage) {
    auto facade = shader({.name = index.path});
    LoadedShader mist(landscape, "VelaLandscape_Mist", 3);
    mist.loadText({"//", "//" + std::string(VELA_EXAMPLES_DIR) + "/mist_sky.png",
                   "0 1 1 200 200 200 1 0 0 10 0 1 0 100 0 25 100", "0 0 0 0 0 0"});
    mist.init();
    ASSERT_EQ(host.images.leftLoaded().size(), 2u);
    facade->cleanup();
    ASSERT_EQ(host.images.leftLoaded().size(), 1u);
    EXPECT_NE(host.images.leftLoaded()[0].find("mist_sky.png"), std::string::npos);
    mist.cleanup();
    EXPECT_TRUE(host.images.leftLoaded().empty());
    EXPECT_EQ(host.images.moduleLoads(), host.images.moduleClears());
}

}  // namespace

namespace {

// The demo, small, with the meadow's mist from its panorama laid over it: the trees stand out of
// the meadow in every frame, the shaders keep to their flags, and when the render ends every
// image the five instances loaded (two on each tree surface, one for the mist) is given back.
TEST(FacadeDemo, TheTreesFaceTheCameraUnderTheMistAndEveryImageIsGivenBack) {
    StandInHost host;
    Scene scene = loadScene(std::string(VELA_EXAMPLES_DIR) + "/facade_trees.json");
    scene.width = 80;
    scene.height = 60;
    EffectUse mist;
    mist.where = "pixelFilters[0]";
    mist.module = "VelaLandscape";
    mist.server = "VelaLandscape_Mist";
    mist.version = 3;
    mist.settingsFile = "mist_panorama.txt";
    mist.settingsMode = streamText;
    scene.pixelFilters.push_back(mist);
    {
        Renderer renderer(scene, host);
        for (int frame = scene.firstFrame; frame <= scene.lastFrame; ++frame) {
            SCOPED_TRACE(frame);
            const FrameBuffers image = renderer.renderFrame(frame);
            int trunk = 0, sky = 0;
            for (int y = 0; y < scene.height; ++y) {
                for (int x = 0; x < scene.width; ++x) {
                    const std::uint8_t* p = image.pixel(x, y);
                    if (p[0] > p[1] + 10 && p[1] > p[2]) ++trunk;  // brown: the images' trunks
                    if (p[2] > p[0] + 30) ++sky;
                }
            }
            EXPECT_GT(trunk, 3);
            EXPECT_GT(sky, 300);
        }
        EXPECT_TRUE(renderer.log().errors.empty());
        EXPECT_EQ(host.images.moduleLoads(), 5);
    }
    EXPECT_TRUE(host.images.leftLoaded().empty());
    EXPECT_EQ(host.images.moduleClears(), 5);
    EXPECT_TRUE(host.images.errors().empty());
    EXPECT_TRUE(host.globals.unreleased().empty());
}

}  // namespace
