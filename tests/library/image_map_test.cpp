// ImageMap over the stand-in's image list, with tiny image files written for each test.
#include "library/image_map.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/stand_in_host.h"
#include "host/streams.h"
#include "tests/image_files.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The block's words end here and the two names follow.
constexpr std::size_t namesOffset = 92;

// 4 x 2 pixels, each its own colour: red 40 x + 20, green 100 y + 50, blue 7.
Bytes fixturePixels() {
    // Rows are written top to bottom and pixels left to right, three bytes each; pixel (3, 1) is
    // (140, 150, 7).
    Bytes rgb;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            rgb.insert(rgb.end(), {static_cast<unsigned char>(40 * x + 20),
                                   static_cast<unsigned char>(100 * y + 50), 7});
        }
    }
    return rgb;
}

// The fixture's pixel as the integer lookup answers it.
Color texel(int x, int y) {
    // The same pixel expressed in byte scale, as lookups return it with texture antialiasing off.
    return {40.0f * x + 20, 100.0f * y + 50, 7, byteScale};
}

// The scale must match exactly; the channels are compared with float tolerance.
void expectColor(const Color& found, const Color& expected) {
    EXPECT_EQ(found.scale, expected.scale);
    EXPECT_FLOAT_EQ(found.r, expected.r);
    EXPECT_FLOAT_EQ(found.g, expected.g);
    EXPECT_FLOAT_EQ(found.b, expected.b);
}

// Big-endian, most significant byte first, matching the block's layout.
void appendWord(Bytes& block, std::uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8) block.push_back((word >> shift) & 0xFF);
}

void appendName(Bytes& block, const std::string& name) {
    // The length counts the terminating zero, so "a.png" is written as 6 followed by six bytes.
    appendWord(block, static_cast<std::uint32_t>(name.size() + 1));
    block.insert(block.end(), name.begin(), name.end());
    block.push_back(0);
}

Bytes saved(const ImageMap& map) {
    BinarySaveStream out;
    map.save(out.record());
    return out.bytes();
}

// The names of a saved block; the alpha name is only reachable through a block.
std::pair<std::string, std::string> savedNames(const ImageMap& map) {
    const Bytes block = saved(map);
    // The image name's characters begin after its length word, at 96.
    const char* image = reinterpret_cast<const char*>(block.data()) + namesOffset + 4;
    const std::string imageName = image;
    // The alpha name's characters follow the image name, its terminator and the alpha length word;
    // after "keep.png" they start at 96 + 9 + 4 = 109.
    return {imageName, image + imageName.size() + 1 + 4};
}

// The map's own settings with these names, loaded as the owner's block would bring them.
void setNames(ImageMap& map, const std::string& image, const std::string& alpha) {
    // Keeps the first 92 bytes of the map's own block, so any settings made before this call
    // survive the reload; only the names are replaced.
    const Bytes block = saved(map);
    Bytes renamed(block.begin(), block.begin() + namesOffset);
    appendName(renamed, image);
    appendName(renamed, alpha);
    BinaryLoadStream in(renamed);
    map.load(in.record());
}

struct Texture {
    Color colour;
    float opacity;
};

Texture sample(const ImageMap& map, double x, double y, double z, const double* normal = nullptr,
               int sx = 0, int sy = 0) {
    const double pos[3] = {x, y, z};
    // Opacity starts at -99 so that a lookup which never writes it cannot pass as 0 or 1.
    Texture texture{{}, -99};
    texture.colour = map.evaluate(pos, &texture.opacity, normal, sx, sy, 1.0);
    return texture;
}

class ImageMapTest : public ::testing::Test {
protected:
    ImageMapTest() {
        // Provided as scene info; newTime reads the frame size from it, which front projection
        // needs.
        scene.frameWidth = 640;
        scene.frameHeight = 480;
        host.globals.provide(sceneInfoGlobal, &scene);
    }

    // A map on the fixture image, looked up by integer pixel.
    void loadFixture(ImageMap& map, const std::string& alphaName = "") {
        // With antialiasing off, lookups read integer pixels in byte scale, which texel() matches.
        map.textureAntialiasing = 0;
        setNames(map, colour.path, alphaName);
        ASSERT_TRUE(map.loadImages());
        // Time 0 sets the frame size and leaves velocity with no effect.
        map.newTime(0);
    }

    StandInHost host;
    SceneInfoRecord scene{};
    ImageFile colour{"colour.png", 4, 2, fixturePixels()};
    // Two pixels: 255 on the left, 51 (0.2) on the right.
    ImageFile alpha{"alpha.png", 2, 1, {255, 255, 255, 51, 51, 51}};
};

// ---- Settings block ---------------------------------------------------------------------------

TEST_F(ImageMapTest, TheBlockOfTheDefaultsNamingATga) {
    ImageMap map(StandInHost::globalFunc());
    map.setImageName("a.png");
    BinarySaveStream out;
    map.save(out.record());

    Bytes expected;
    // Axis 2, projection 0, then the seven flags in block order: Pixel Blending, Width Repeat,
    // Height Repeat, World Coordinates, Texture Antialiasing, Negative Image, Negative Alpha.
    for (std::uint32_t word : {2u, 0u, 1u, 1u, 1u, 0u, 1u, 0u, 0u}) appendWord(expected, word);
    for (int axis = 0; axis < 3; ++axis) {
        // The same four words for each axis: size, falloff, velocity, center.
        for (std::uint32_t word : {0x3F800000u, 0u, 0u, 0u}) appendWord(expected, word);
    }
    appendWord(expected, 0x3F800000u);
    appendWord(expected, 0x3F800000u);
    appendName(expected, "a.png");
    appendName(expected, "");
    // 23 words make 92 bytes, plus 4 + 6 for "a.png" and 4 + 1 for the empty alpha name.
    ASSERT_EQ(expected.size(), 107u);
    EXPECT_EQ(out.bytes(), expected);

    // Every number is one word; each name is its length word, then one record of its bytes.
    const std::vector<StreamWrite>& writes = out.writes();
    // 23 numeric writes (9 + 12 + 2), then for each name a length write and one write of its
    // bytes.
    ASSERT_EQ(writes.size(), 27u);
    for (std::size_t i = 0; i < 23; ++i) EXPECT_EQ(writes[i].count, 4) << i;
    EXPECT_EQ(writes[23].count, 4);
    EXPECT_EQ(writes[24].count, 6);
    EXPECT_EQ(writes[25].count, 4);
    EXPECT_EQ(writes[26].count, 1);

    TextSaveStream text;
    map.save(text.record());
    // A text stream receives no writes at all.
    EXPECT_TRUE(text.writes().empty());
}

TEST_F(ImageMapTest, TheBlockReadsBackWhatWasSaved) {
    ImageMap original(StandInHost::globalFunc());
    original.axis = axisX;
    original.projection = projectionSpherical;
    original.pixelBlending = 0;
    original.widthRepeat = 0;
    original.heightRepeat = 0;
    original.worldCoordinates = 1;
    original.textureAntialiasing = 0;
    original.negativeImage = 1;
    original.negativeAlpha = 1;
    for (int i = 0; i < 3; ++i) {
        original.size[i] = 2.5f + i;
        original.falloff[i] = 0.125f * i;
        original.velocity[i] = -1.5f * i;
        original.center[i] = 10.0f + i;
    }
    original.widthWrap = 3;
    original.heightWrap = 0.5f;
    setNames(original, "images/colour.png", "images/alpha.png");
    const Bytes block = saved(original);
    // "images/colour.png" takes 17 + 1 bytes and "images/alpha.png" takes 16 + 1.
    ASSERT_EQ(block.size(), 100u + 18 + 17);

    ImageMap copy(StandInHost::globalFunc());
    BinaryLoadStream in(block);
    copy.load(in.record());
    // Loading reads exactly the block and no further.
    EXPECT_FALSE(in.overran());
    EXPECT_EQ(saved(copy), block);
    EXPECT_EQ(copy.projection, projectionSpherical);
    EXPECT_EQ(copy.velocity[2], -3.0f);
    EXPECT_STREQ(copy.imageName().data(), "images/colour.png");

    // A flag word keeps its low 16 bits; a text stream brings nothing.
    Bytes wideFlag = block;
    // Bytes 8 to 11 hold Pixel Blending; the word 0x00010002 is kept as its low 16 bits, giving 2.
    wideFlag[8] = 0x00, wideFlag[9] = 0x01, wideFlag[10] = 0x00, wideFlag[11] = 0x02;
    BinaryLoadStream wide(wideFlag);
    copy.load(wide.record());
    EXPECT_EQ(copy.pixelBlending, 2);
    TextLoadStream text({"1", "2", "3"});
    copy.load(text.record());
    // Loading from a text stream reads none of its entries.
    EXPECT_EQ(text.position(), 0u);
}

TEST_F(ImageMapTest, ADamagedNameLengthKeepsBothNames) {
    struct Case {
        const char* what;
        std::uint32_t imageLength;
        std::string imageBytes;  // what the block holds after the image length
        bool hasAlphaLength;
        std::uint32_t alphaLength;
    };
    // "new" with its terminator: four bytes, matching the length 4 used below.
    const std::string good("new", 4);
    const Case cases[] = {
        {"negative image length", 0xFFFFFFFFu, "abc", false, 0},
        {"zero image length", 0u, "abc", false, 0},
        {"image length past the limit", 4097u, std::string(4097, 'x'), false, 0},
        {"huge image length", 0x7FFFFFFFu, "abc", false, 0},
        {"image length beyond the block", 50u, "abc", false, 0},
        {"negative alpha length", 4u, good, true, static_cast<std::uint32_t>(-5)},
        {"alpha length beyond the block", 4u, good, true, 9},
        {"block ends before the alpha length", 4u, good, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageMap map(StandInHost::globalFunc());
        setNames(map, "keep.png", "keepalpha.png");
        const Bytes valid = saved(map);
        // The settings are kept valid and only the names part is damaged.
        Bytes block(valid.begin(), valid.begin() + namesOffset);
        appendWord(block, c.imageLength);
        block.insert(block.end(), c.imageBytes.begin(), c.imageBytes.end());
        if (c.hasAlphaLength) appendWord(block, c.alphaLength);
        BinaryLoadStream in(block);
        EXPECT_NO_THROW(map.load(in.record()));
        // In every case both old names stay, including when the image name read intact and only
        // the alpha part was damaged; the names change only when both are read whole.
        EXPECT_EQ(savedNames(map),
                  std::make_pair(std::string("keep.png"), std::string("keepalpha.png")));
    }

    // The longest name the limit lets through still reads.
    ImageMap map(StandInHost::globalFunc());
    const std::string longest(4095, 'n');
    setNames(map, longest, "");
    // 4095 characters plus the terminator make 4096, the longest length that loads, whereas 4097
    // is rejected above.
    EXPECT_EQ(map.imageName().size(), 4096u);
}

// ---- Projections ------------------------------------------------------------------------------

TEST_F(ImageMapTest, EachProjectionFindsItsTexel) {
    struct Case {
        const char* what;
        int projection = projectionPlanar;
        int axis = axisZ;
        double pos[3] = {0, 0, 0};
        double normal[3] = {0, 0, 0};
        int sx = 0, sy = 0;
        std::uint16_t widthRepeat = 1, heightRepeat = 1;
        float widthWrap = 1, heightWrap = 1;
        float sizeX = 1, sizeY = 1;
        int x = 0, y = 0;
        float opacity = 1;
    };
    // With size 1, planar Z puts x at column (x + 0.5) × 4 and y at row (0.5 − y) × 2: the origin
    // gives (2, 1), and x 0.7 gives u 1.2, which wraps to 0.2 and column 0.
    const Case cases[] = {
        {.what = "planar Z: the centre is the image centre", .x = 2, .y = 1},
        {.what = "planar Z: u 1.2 without width repeat loses the texture, looked up wrapped",
         .pos = {0.7, 0, 0},
         .widthRepeat = 0,
         .x = 0,
         .y = 1,
         .opacity = 0},
        {.what = "planar Z: u 1.2 with width repeat wraps", .pos = {0.7, 0, 0}, .x = 0, .y = 1},
        {.what = "planar Z: v -0.2 without height repeat",
         .pos = {0, 0.7, 0},
         .heightRepeat = 0,
         .x = 2,
         .y = 1,
         .opacity = 0},
        {.what = "planar Z: the size scales",
         .pos = {0.5, 0.5, 0},
         .sizeX = 2,
         .sizeY = 2,
         .x = 3,
         .y = 0},
        {.what = "planar X", .axis = axisX, .pos = {0, 0.25, -0.25}, .x = 1, .y = 0},
        {.what = "planar Y", .axis = axisY, .pos = {0.3, 0, -0.3}, .x = 3, .y = 1},
        {.what = "cylindrical Y: a quarter turn",
         .projection = projectionCylindrical,
         .axis = axisY,
         .pos = {-1, 0.25, 0},
         .x = 1,
         .y = 0},
        {.what = "cylindrical Y: width wrap 2",
         .projection = projectionCylindrical,
         .axis = axisY,
         .pos = {-1, 0.25, 0},
         .widthWrap = 2,
         .x = 2,
         .y = 0},
        {.what = "cylindrical Y: v -0.2 without height repeat",
         .projection = projectionCylindrical,
         .axis = axisY,
         .pos = {-1, 0.7, 0},
         .heightRepeat = 0,
         .x = 1,
         .y = 1,
         .opacity = 0},
        {.what = "cylindrical Z: three eighths of a turn",
         .projection = projectionCylindrical,
         .axis = axisZ,
         .pos = {1, 1, 0.25},
         .x = 2,
         .y = 0},
        {.what = "spherical Y: the pole is the top row",
         .projection = projectionSpherical,
         .axis = axisY,
         .pos = {0, 1, 0},
         .x = 0,
         .y = 0},
        {.what = "spherical Y: the equator a quarter turn round",
         .projection = projectionSpherical,
         .axis = axisY,
         .pos = {-1, 0, 0},
         .x = 1,
         .y = 1},
        {.what = "spherical Y: height wrap 2",
         .projection = projectionSpherical,
         .axis = axisY,
         .pos = {-1, 0, 0},
         .heightWrap = 2,
         .x = 1,
         .y = 0},
        {.what = "cubic: normal (0, 0.9, 0.1) takes the Y face",
         .projection = projectionCubic,
         .pos = {0.3, 0.3, -0.3},
         .normal = {0, 0.9, 0.1},
         .x = 3,
         .y = 1},
        {.what = "cubic: normal (0.2, 0.1, 0.1) the X face",
         .projection = projectionCubic,
         .pos = {0.3, 0.3, -0.3},
         .normal = {0.2, 0.1, 0.1},
         .x = 0,
         .y = 0},
        {.what = "cubic: normal (-1, 0, 0) the Z face",
         .projection = projectionCubic,
         .pos = {0.3, 0.3, -0.3},
         .normal = {-1, 0, 0},
         .x = 3,
         .y = 0},
        {.what = "front projection: (320, 120) of 640 x 480, wherever the point",
         .projection = projectionFront,
         .pos = {5, -7, 9},
         .sx = 320,
         .sy = 120,
         .x = 2,
         .y = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageMap map(StandInHost::globalFunc());
        map.projection = c.projection;
        map.axis = c.axis;
        map.widthRepeat = c.widthRepeat;
        map.heightRepeat = c.heightRepeat;
        map.widthWrap = c.widthWrap;
        map.heightWrap = c.heightWrap;
        map.size[0] = c.sizeX;
        map.size[1] = c.sizeY;
        // Runs after the settings are made, since setNames keeps everything in front of the names.
        loadFixture(map);
        const Texture texture = sample(map, c.pos[0], c.pos[1], c.pos[2], c.normal, c.sx, c.sy);
        expectColor(texture.colour, texel(c.x, c.y));
        // Opacity is 0 where a repeat is off and the coordinate left the range, while the colour
        // is still looked up at the wrapped coordinate.
        EXPECT_EQ(texture.opacity, c.opacity);
    }
    EXPECT_TRUE(host.images.errors().empty());
}

TEST_F(ImageMapTest, FalloffAndVelocityMoveTheTexture) {
    ImageMap map(StandInHost::globalFunc());
    loadFixture(map);
    const struct {
        float falloff[3];
        float center[3];
        double pos[3];
        float opacity;
    } cases[] = {{{1, 0, 0}, {0, 0, 0}, {3, 0, 0}, -2},  // no floor below 0
                 {{0, 0.5f, 0.25f}, {0, 0, 0}, {0, -2, 2}, -0.5f},
                 {{1, 0, 0}, {1, 0, 0}, {1.5, 0, 0}, 0.5f}};
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i) map.falloff[i] = c.falloff[i], map.center[i] = c.center[i];
        EXPECT_FLOAT_EQ(sample(map, c.pos[0], c.pos[1], c.pos[2]).opacity, c.opacity);
    }

    // Velocity 1 at time 2 moves the mapping 60 units along x.
    for (int i = 0; i < 3; ++i) map.falloff[i] = map.center[i] = 0;
    map.widthRepeat = 0;
    // Without width repeat, x 60.25 gives u 60.75, far outside, so there is no texture.
    EXPECT_EQ(sample(map, 60.25, 0, 0).opacity, 0);
    map.velocity[0] = 1;
    map.newTime(2);
    const Texture moved = sample(map, 60.25, 0, 0);
    EXPECT_EQ(moved.opacity, 1);
    // Moved back by 60, the point sits at x 0.25: u 0.75 is column 3 and v 0.5 is row 1.
    expectColor(moved.colour, texel(3, 1));
}

TEST_F(ImageMapTest, SpotLookupsAndNegatives) {
    ImageMap map(StandInHost::globalFunc());
    loadFixture(map);
    map.textureAntialiasing = 1;
    map.pixelBlending = 0;  // the stand-in then reads the nearest pixel
    // With antialiasing on, the centre's pixel (100, 150, 7) is returned in unit scale, divided by
    // 255.
    expectColor(sample(map, 0, 0, 0).colour, {100 / 255.0f, 150 / 255.0f, 7 / 255.0f, unitScale});
    map.negativeImage = 1;
    // Negative Image replaces each channel with 255 minus the channel: 100, 150, 7 becomes 155,
    // 105, 248.
    expectColor(sample(map, 0, 0, 0).colour, {155 / 255.0f, 105 / 255.0f, 248 / 255.0f, unitScale});
    map.textureAntialiasing = 0;
    expectColor(sample(map, 0, 0, 0).colour, {155, 105, 248, byteScale});
    // pixel() applies the negative as well: (60, 50, 7) becomes (195, 205, 248).
    expectColor(map.pixel(1, 0), {195, 205, 248, byteScale});
    // Pixel (2, 1) is (100, 150, 7), whose luma is 119; a negative image inverts the luma too.
    EXPECT_EQ(map.luma(2, 1), 255 - 119);
    map.negativeImage = 0;
    EXPECT_EQ(map.luma(2, 1), 119);
}

TEST_F(ImageMapTest, TheAlphaImageScalesTheOpacity) {
    const struct {
        const char* what;
        std::uint16_t antialiasing, negative;
        float left, right;
    } cases[] = {{"by integer pixel", 0, 0, 255 * 0.003921569f, 51 * 0.003921569f},
                 {"by integer pixel, negative", 0, 1, 0, 204 * 0.003921569f},
                 {"by spot", 1, 0, 1, 0.2f},
                 {"by spot, negative", 1, 1, 0, 0.8f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImageMap map(StandInHost::globalFunc());
        map.negativeAlpha = c.negative;
        map.pixelBlending = 0;
        loadFixture(map, alpha.path);
        // Set after loadFixture, which forces antialiasing off.
        map.textureAntialiasing = c.antialiasing;
        EXPECT_FLOAT_EQ(sample(map, -0.25, 0, 0).opacity, c.left);
        EXPECT_FLOAT_EQ(sample(map, 0.25, 0, 0).opacity, c.right);
    }

    // An alpha image that does not load leaves the opacity whole.
    ImageMap map(StandInHost::globalFunc());
    loadFixture(map, temporaryPath("no-such-alpha.png"));
    EXPECT_EQ(sample(map, 0.25, 0, 0).opacity, 1);
    // Four cases load two images each; the last map loads only its colour image because its alpha
    // file is missing.
    EXPECT_EQ(host.images.moduleLoads(), 4 * 2 + 1);
}

// ---- Inputs that give no texture or would read outside -----------------------------------------

TEST_F(ImageMapTest, NoTextureWhereTheMappingCannotBeMade) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        int projection;
        int axis;
        float sizeX, sizeY;
        double pos[3];
        bool withFrame;
    } cases[] = {
        {"planar, width size 0", projectionPlanar, axisZ, 0, 1, {0.1, 0, 0}, true},
        {"cubic, height size 0", projectionCubic, axisZ, 1, 0, {0.1, 0.1, 0}, true},
        {"cylindrical, axis size 0", projectionCylindrical, axisX, 0, 1, {0, 0, 1}, true},
        {"planar, NaN position", projectionPlanar, axisZ, 1, 1, {nan, 0, 0}, true},
        {"spherical, infinite position", projectionSpherical, axisY, 1, 1, {inf, 0, 0}, true},
        {"front projection before any frame size", projectionFront, axisZ, 1, 1, {0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImageMap map(StandInHost::globalFunc());
        map.projection = c.projection;
        map.axis = c.axis;
        map.size[0] = c.sizeX;
        map.size[1] = c.sizeY;
        map.textureAntialiasing = 0;
        setNames(map, colour.path, "");
        ASSERT_TRUE(map.loadImages());
        // The front projection case skips newTime, so no frame size is known.
        if (c.withFrame) map.newTime(0);
        const Texture texture = sample(map, c.pos[0], c.pos[1], c.pos[2], nullptr, 10, 10);
        EXPECT_EQ(texture.opacity, 0);
        EXPECT_EQ(texture.colour.r + texture.colour.g + texture.colour.b, 0);
    }
    EXPECT_TRUE(host.images.errors().empty());
}

TEST_F(ImageMapTest, NoLookupReadsOutsideTheImage) {
    const struct {
        const char* what;
        int projection;
        double x;
        int sx;
        int texelX;
    } cases[] = {
        // u = -1e-9 wraps to exactly 1 in single precision.
        {"a wrap that rounds up to 1", projectionPlanar, -0.5 - 1e-9, 0, 3},
        {"a position far beyond the int range", projectionPlanar, 1e30, 0, 3},
        {"a pixel beyond the frame", projectionFront, 0, 100000, 3},
        {"a pixel before the frame", projectionFront, 0, -5, 0},
    };
    for (const auto& c : cases) {
        for (std::uint16_t antialiasing : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.what << ", antialiasing " << antialiasing);
            ImageMap map(StandInHost::globalFunc());
            map.projection = c.projection;
            map.pixelBlending = 0;
            setNames(map, colour.path, alpha.path);
            ASSERT_TRUE(map.loadImages());
            map.newTime(0);
            map.textureAntialiasing = antialiasing;
            Color expected = texel(c.texelX, 1);
            // With antialiasing on, the colour comes back in unit scale.
            if (antialiasing != 0) expected.toUnit();
            const Texture texture = sample(map, c.x, 0, 0, nullptr, c.sx, 300);
            expectColor(texture.colour, expected);
        }
    }
    ImageMap map(StandInHost::globalFunc());
    loadFixture(map);
    // pixel() clamps each coordinate to the image: (-5, 9) reads (0, 1) and (4, -1) reads (3, 0).
    expectColor(map.pixel(-5, 9), texel(0, 1));
    expectColor(map.pixel(4, -1), texel(3, 0));
    EXPECT_EQ(map.luma(1000, 1000), map.luma(3, 1));
    EXPECT_TRUE(host.images.errors().empty());
}

// ---- Images: loading, release, assignment -----------------------------------------------------

TEST_F(ImageMapTest, WithoutAnImageNameNothingLoadsAndLookupsAreBlack) {
    ImageMap map(StandInHost::globalFunc());
    // With no image name, loadImages fails before any module load.
    EXPECT_FALSE(map.loadImages());
    EXPECT_EQ(host.images.moduleLoads(), 0);
    const Texture texture = sample(map, 0, 0, 0);
    EXPECT_EQ(texture.colour.r + texture.colour.g + texture.colour.b, 0);
    expectColor(map.pixel(0, 0), {0, 0, 0, unitScale});
    EXPECT_EQ(map.luma(0, 0), 0);

    // A missing file makes loadImages return false and leaves nothing in the list and no errors.
    map.setImageName(temporaryPath("missing.png").c_str());
    EXPECT_FALSE(map.loadImages());
    EXPECT_EQ(host.images.count(), 0u);
    EXPECT_TRUE(host.images.errors().empty());
}

TEST_F(ImageMapTest, LoadsAfterTheImagesAlreadyListed) {
    ImageFile other("scene.png", 1, 1, {200, 200, 200});
    // The list already holds another image, so the map must find its own images rather than the
    // first one in the list.
    ASSERT_NE(host.images.load(other.path), nullptr);
    ImageMap map(StandInHost::globalFunc());
    loadFixture(map, alpha.path);
    int width = 0, height = 0;
    map.imageSize(&width, &height);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 2);
    expectColor(map.pixel(3, 1), texel(3, 1));
    EXPECT_FLOAT_EQ(sample(map, 0.25, 0, 0).opacity, 51 * 0.003921569f);
}

TEST_F(ImageMapTest, LoadsAndClearsBalanceOverRendersAndReleaseTheList) {
    {
        ImageMap map(StandInHost::globalFunc());
        setNames(map, colour.path, alpha.path);
        for (int render = 0; render < 2; ++render) {
            ASSERT_TRUE(map.loadImages());  // init
            map.prepareImages();
            ASSERT_EQ(host.images.count(), 2u);
            for (ImageId image = ImageList::table()->first(); image != nullptr;
                 image = ImageList::table()->next(image)) {
                // prepareImages prepares each of the map's two images once per render.
                EXPECT_EQ(host.images.find(image)->prepareCalls, 1);
            }
            map.clearImages();  // cleanup
            EXPECT_EQ(host.images.count(), 0u);
        }
        ASSERT_TRUE(map.loadImages());
        // Setting a name releases the images loaded under the old name, and the size then reads 0
        // x 0.
        map.setImageName(colour.path.c_str());  // the images belong to the old name
        EXPECT_EQ(host.images.count(), 0u);
        int width = -1, height = -1;
        map.imageSize(&width, &height);
        EXPECT_EQ(width + height, 0);
        // These two images are released by the destructor at the closing brace.
        ASSERT_TRUE(map.loadImages());  // left for the destructor
    }
    // Two renders, the reload before the rename and the final load make 4 loads of two images
    // each; each one is matched by a clear.
    EXPECT_EQ(host.images.moduleLoads(), 8);
    EXPECT_EQ(host.images.moduleClears(), 8);
    EXPECT_TRUE(host.images.leftLoaded().empty());
    // The image list is acquired once for the map's whole life and released by its destructor.
    EXPECT_EQ(host.globals.acquires(imageListGlobal), 1);
    EXPECT_TRUE(host.globals.unreleased().empty());
    EXPECT_TRUE(host.images.errors().empty());
}

TEST_F(ImageMapTest, AssignmentCopiesSettingsAndLoadsItsOwnImages) {
    ImageMap source(StandInHost::globalFunc());
    source.projection = projectionCylindrical;
    source.axis = axisY;
    loadFixture(source, alpha.path);
    ImageMap target(StandInHost::globalFunc());
    target.newTime(0);

    target = source;
    // The source's two images plus two loaded by the target itself.
    EXPECT_EQ(host.images.count(), 4u) << "the target holds images of its own";
    const Texture fromSource = sample(source, -1, 0.25, 0);
    const Texture fromTarget = sample(target, -1, 0.25, 0);
    expectColor(fromTarget.colour, fromSource.colour);
    EXPECT_EQ(fromTarget.opacity, fromSource.opacity);
    EXPECT_EQ(saved(target), saved(source));

    // Self-assignment neither loads nor releases anything.
    target = target;
    EXPECT_EQ(host.images.count(), 4u);

    // A source without loaded images leaves the target without any, names and all.
    source.clearImages();
    // The target releases its images but keeps the source's names.
    target = source;
    EXPECT_EQ(host.images.count(), 0u);
    EXPECT_EQ(savedNames(target), std::make_pair(colour.path, alpha.path));
    EXPECT_EQ(sample(target, -1, 0.25, 0).colour.r, 0);
}

TEST_F(ImageMapTest, TheFrameSizeStaysWhenTheHostHasNoSceneInfo) {
    ImageMap map(StandInHost::globalFunc());
    map.projection = projectionFront;
    loadFixture(map);
    // With the scene info global absent, newTime keeps the 640 x 480 frame size read at time 0.
    host.globals.setAbsent(sceneInfoGlobal);
    map.newTime(1);
    const Texture texture = sample(map, 0, 0, 0, nullptr, 320, 120);
    EXPECT_EQ(texture.opacity, 1);
    // (320, 120) still maps to column 2, row 0.
    expectColor(texture.colour, texel(2, 0));
}

TEST(ImageMapConstruction, NeedsAGlobalFuncAndTheImageList) {
    StandInHost host;
    try {
        // A null global function makes the constructor throw invalid_argument.
        ImageMap map(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& failure) {
        EXPECT_STREQ(failure.what(), "NULL GlobalFunc pointer.");
    }
    host.globals.setAbsent(imageListGlobal);
    try {
        // Without the image list global, the constructor throws runtime_error.
        ImageMap map(StandInHost::globalFunc());
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "Cannot access LW Image List.");
    }
    // Neither failed construction records an image list acquisition or logs a global error.
    EXPECT_EQ(host.globals.acquires(imageListGlobal), 0);
    EXPECT_TRUE(host.globals.errors().empty());
}

}  // namespace
