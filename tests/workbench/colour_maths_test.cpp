// The Adjustments filter's colour maths: its tables, the HSV conversions, hue and saturation,
// each against values worked by hand from the steps they follow.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "workbench/colour_maths.h"

namespace {

// ---- A frame to take a mean from --------------------------------------------------------------

// The frame's colour planes, one row each after the other; FilterFrame's row function takes no
// context, so the frame being read is kept here.
struct Planes {
    int width = 0;
    std::vector<unsigned char> red, green, blue;
};
// Set only while contrastTable runs, and reset to null afterwards, because planeRow has no other
// way to reach the frame.
const Planes* readFrom = nullptr;

// Unknown buffer ids give null. Row y starts y * width bytes into its plane.
unsigned char* planeRow(int buffer, int y) {
    const std::vector<unsigned char>* plane = buffer == bufferRed     ? &readFrom->red
                                              : buffer == bufferGreen ? &readFrom->green
                                              : buffer == bufferBlue  ? &readFrom->blue
                                                                      : nullptr;
    if (plane == nullptr) return nullptr;
    // The row function returns a non-const pointer, so the const plane's data is cast.
    return const_cast<unsigned char*>(plane->data()) + std::size_t(y) * readFrom->width;
}

// The frame has height rows of planes.width pixels, and the table is built from the mean over
// them.
ColourTable contrastTable(float contrast, const Planes& planes, int height) {
    readFrom = &planes;
    FilterFrame frame{};
    frame.width = planes.width;
    frame.height = height;
    frame.row = planeRow;
    ColourTable table{};
    buildContrastTable(table, contrast, frame);
    readFrom = nullptr;
    return table;
}

// Four pixels whose largest bytes are 200, 100, 60 and 40: the mean is 100.
const Planes meanOf100{2, {200, 0, 0, 40}, {10, 100, 0, 40}, {10, 0, 60, 40}};

using Entries = std::vector<std::pair<int, int>>;  // index, entry

// Checks only the listed indices, leaving every other entry of the table untested.
void expectEntries(const ColourTable& table, const Entries& entries) {
    for (const auto& [index, entry] : entries) EXPECT_EQ(table[index], entry) << "entry " << index;
}

// ---- Tables -----------------------------------------------------------------------------------

TEST(ColourTables, FollowTheirStepsAtTheEndsAndBetween) {
    struct Case {
        const char* what;
        ColourTable table;
        Entries entries;
    };
    // Brightness b adds b * 2.55 and truncates: at 20 the sum is 50.999999, so 0 gives 50, 204
    // gives 254.999 and so 254, and 205 reaches 255.
    auto brightness = [](float b) {
        ColourTable t{};
        buildBrightnessTable(t, b);
        return t;
    };
    // The entries fit i + (255 - i) * l / 100 for raising and i * (1 + l / 100) for lowering. At
    // 50, 100 gives 177.5 and so 177; at -50, 255 gives 127.5 and so 127.
    auto lightness = [](float l) {
        ColourTable t{};
        buildLightnessTable(t, l);
        return t;
    };
    // The entries fit ((i - low) / (high - low)) ^ (1 / shift) scaled onto outLow..outHigh. With
    // shift 2, 64 gives sqrt(0.251) * 255 = 127.75, so 127; with shift 0.5, 200 gives 0.7843² *
    // 255 = 156.9, so 156. Onto 50..150, 200 gives 78.4 + 50, so 128. With equal input bounds,
    // input up to the bound gives outLow and anything above gives outHigh.
    auto levels = [](float low, float shift, float high, float outLow, float outHigh) {
        ColourTable t{};
        buildLevelsTable(t, low, shift, high, outLow, outHigh);
        return t;
    };
    // Around the mean 100 the contrast entries fit 100 + (i - 100) / (1 - k) for k above 0, and
    // 100 + (i - 100) * (1 + k) for k below 0. At 50, 51 gives 100 - 49 * 2 = 2 and 178 gives 256,
    // held to 255. At -25, 10 gives 100 - 67.5 = 32.5, so 32.
    const Case cases[] = {
        // 2.55 as a float is 2.5499999523: 100 points fall just short of 255.
        {"brightness 100", brightness(100), {{0, 254}, {1, 255}, {128, 255}, {255, 255}}},
        {"brightness -100", brightness(-100), {{0, 0}, {128, 0}, {254, 0}, {255, 0}}},
        {"brightness 20 adds 50.999999",
         brightness(20),
         {{0, 50}, {100, 150}, {204, 254}, {205, 255}, {255, 255}}},
        {"brightness -20 takes 50.999999",
         brightness(-20),
         {{0, 0}, {51, 0}, {100, 49}, {255, 204}}},
        {"brightness 0 is the identity", brightness(0), {{0, 0}, {77, 77}, {255, 255}}},
        {"contrast 100 is a threshold at the mean",
         contrastTable(100, meanOf100, 2),
         {{0, 0}, {99, 0}, {100, 100}, {101, 255}, {255, 255}}},
        {"contrast -100 draws everything onto the mean",
         contrastTable(-100, meanOf100, 2),
         {{0, 100}, {99, 100}, {100, 100}, {101, 100}, {255, 100}}},
        // k = 0.5: up to 50 goes to 0, from 177.5 to 255, the mean stays.
        {"contrast 50",
         contrastTable(50, meanOf100, 2),
         {{50, 0},
          {51, 2},
          {75, 50},
          {99, 98},
          {100, 100},
          {101, 102},
          {150, 200},
          {177, 254},
          {178, 255}}},
        // k = -0.25: black rises to 25, white falls to 216.25.
        {"contrast -25",
         contrastTable(-25, meanOf100, 2),
         {{0, 25}, {10, 32}, {99, 99}, {100, 100}, {101, 100}, {255, 216}}},
        {"lightness 100 leaves the first entry at 254", lightness(100), {{0, 254}}},
        {"lightness -100", lightness(-100), {{0, 0}, {128, 0}, {255, 0}}},
        {"lightness 50", lightness(50), {{0, 127}, {100, 177}, {255, 255}}},
        {"lightness -50", lightness(-50), {{1, 0}, {100, 50}, {255, 127}}},
        {"levels with shift 0 skip the power",
         levels(0, 0, 255, 0, 100),
         {{0, 0}, {16, 6}, {128, 50}, {200, 78}, {255, 100}}},
        {"levels with shift 2 brighten",
         levels(0, 2, 255, 0, 255),
         {{0, 0}, {16, 63}, {64, 127}, {128, 180}, {255, 255}}},
        {"levels with shift 0.5 darken",
         levels(0, 0.5f, 255, 0, 255),
         {{16, 1}, {64, 16}, {128, 64}, {200, 156}}},
        {"levels onto a narrowed output",
         levels(0, 1, 255, 50, 150),
         {{0, 50}, {64, 75}, {128, 100}, {200, 128}, {255, 150}}},
        {"equal input bounds make a threshold",
         levels(128, 1, 128, 20, 200),
         {{0, 20}, {128, 20}, {129, 200}, {255, 200}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectEntries(c.table, c.entries);
    }
}

TEST(ColourTables, ContrastBeyondItsRangeIsHeldToBytesNotWrapped) {
    // -200 is more than the panel gives; from a block it raises black to 200 and pulls white to
    // -55, which as a byte would wrap to 201.
    expectEntries(contrastTable(-200, meanOf100, 2), {{0, 200}, {100, 100}, {255, 0}});
    // A contrast far beyond 100 gives the same threshold as 100 itself: 0, the mean, and 255.
    expectEntries(contrastTable(1e30f, meanOf100, 2), {{0, 0}, {100, 100}, {255, 255}});
}

TEST(ColourTables, TheMeanSumsInSixtyFourBitsAndAnEmptyFrameHasMeanZero) {
    // 4096 x 2160 white pixels: 2.26e9, past the 32-bit range of a sum.
    const int width = 4096, height = 2160;
    Planes white{width, std::vector<unsigned char>(std::size_t(width) * height, 255), {}, {}};
    white.green = white.red;
    white.blue = white.red;
    // With the mean at 255 and contrast 100, only 255 stays white and everything below it goes to
    // 0. A sum that wrapped would give a smaller mean and send entries below 255 to 255.
    expectEntries(contrastTable(100, white, height), {{0, 0}, {254, 0}, {255, 255}});

    const Planes none{0, {}, {}, {}};
    // Mean 0: every value above it goes up to 255 at contrast 100.
    expectEntries(contrastTable(100, none, 0), {{0, 0}, {1, 255}, {255, 255}});
}

TEST(ColourTables, ApplyTableLooksUpEachChannelHeldToAByte) {
    ColourTable red{}, green{}, blue{};
    for (int i = 0; i < 256; ++i) {
        red[i] = std::uint8_t(i / 2);
        green[i] = std::uint8_t(255 - i);
        blue[i] = std::uint8_t(i == 255 ? 7 : 1);
    }
    // Each channel is truncated and held to 0..255 before the lookup: 100.9 reads entry 100 (50),
    // 20 reads entry 20 (235), and 1e38 reads entry 255 (7). In the next colour, -3 reads entry 0
    // and 256.5 reads entry 255.
    Color colour(100.9f, 20, 1e38f, byteScale);
    applyTable(colour, red, green, blue);
    EXPECT_EQ(colour.r, 50) << "truncated to 100";
    EXPECT_EQ(colour.g, 235);
    EXPECT_EQ(colour.b, 7) << "a channel beyond 255 reads entry 255";
    Color below(-3, 256.5f, 0, byteScale);
    applyTable(below, red, green, blue);
    EXPECT_EQ(below.r, 0);
    EXPECT_EQ(below.g, 0);
}

// ---- HSV --------------------------------------------------------------------------------------

TEST(Hsv, PrimariesSecondariesBlackAndWhiteGoThereAndBack) {
    struct Case {
        float r, g, b;
        float h, s, v;
    };
    // Hue is in degrees, and saturation and value run from 0 to 1. For (0.5, 0.25, 0), value is
    // 0.5, saturation is (0.5 - 0) / 0.5 = 1, and hue is 60 * 0.25 / 0.5 = 30. Black and white
    // both give hue 0.
    const Case cases[] = {{1, 0, 0, 0, 1, 1},  {0, 1, 0, 120, 1, 1}, {0, 0, 1, 240, 1, 1},
                          {1, 1, 0, 60, 1, 1}, {0, 1, 1, 180, 1, 1}, {1, 0, 1, 300, 1, 1},
                          {0, 0, 0, 0, 0, 0},  {1, 1, 1, 0, 0, 1},   {0.5f, 0.25f, 0, 30, 1, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
        float h = -1, s = -1, v = -1;
        rgbToHsv(c.r, c.g, c.b, h, s, v);
        EXPECT_FLOAT_EQ(h, c.h);
        EXPECT_FLOAT_EQ(s, c.s);
        EXPECT_FLOAT_EQ(v, c.v);
        float r = -1, g = -1, b = -1;
        hsvToRgb(c.h, c.s, c.v, r, g, b);
        EXPECT_FLOAT_EQ(r, c.r);
        EXPECT_FLOAT_EQ(g, c.g);
        EXPECT_FLOAT_EQ(b, c.b);
    }
}

TEST(Hsv, HuesOutsideTheCircleWrapAndJustBelow360IsRed) {
    float r = -1, g = -1, b = -1;
    hsvToRgb(-30, 1, 1, r, g, b);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0.5f) << "sector 5, halfway";
    float r2 = -1, g2 = -1, b2 = -1;
    hsvToRgb(330, 1, 1, r2, g2, b2);
    EXPECT_EQ(std::vector<float>({r, g, b}), std::vector<float>({r2, g2, b2}));

    // -1e-6 wraps to 359.999999, which rounds to sector 6 as a float: red, not nothing.
    for (float hue : {-1e-6f, -1e-5f}) {
        SCOPED_TRACE(hue);
        float red = -1, green = -1, blue = -1;
        hsvToRgb(hue, 1, 0.5f, red, green, blue);
        EXPECT_EQ(red, 0.5f);
        EXPECT_EQ(green, 0.0f);
        EXPECT_EQ(blue, 0.0f);
    }
}

// ---- Hue and saturation on pixels -------------------------------------------------------------

std::vector<int> truncatedChannels(const Color& c) {
    return {static_cast<int>(c.r), static_cast<int>(c.g), static_cast<int>(c.b)};
}

TEST(HueAndSaturation, TurnAndSpreadPixelsAsWorkedByHand) {
    struct Case {
        const char* what;
        float hue, saturation;
        Color in;
        std::vector<int> out;
    };
    // For saturation -50, each channel goes halfway to the grey (100 + 200) / 2 = 150: 100 gives
    // 125 and 200 gives 175.
    const Case cases[] = {
        {"hue 120 turns red into green", 120, 0, {255, 0, 0, byteScale}, {0, 255, 0}},
        {"hue -120 turns red into blue", -120, 0, {255, 0, 0, byteScale}, {0, 0, 255}},
        {"hue 0 leaves the pixel", 0, 0, {12.5f, 200, 7, byteScale}, {12, 200, 7}},
        // e is about a million: lo falls below 0 (hi = 300, lo = 0), hi beyond 255 (hi = 255,
        // lo = 100 - 55); the middle maps from 100..200 onto 45..255.
        {"saturation 100", 0, 100, {100, 150, 200, byteScale}, {45, 150, 255}},
        // k = 0.5: e = 80, each outer channel moves 40, the middle maps from 100..180 onto
        // 60..220.
        {"saturation 50", 0, 50, {100, 150, 180, byteScale}, {60, 160, 220}},
        {"saturation -50 goes halfway to the grey 150",
         0,
         -50,
         {100, 150, 200, byteScale},
         {125, 150, 175}},
        {"grey stays grey, truncated when raised",
         0,
         80,
         {120.5f, 120.5f, 120.5f, byteScale},
         {120, 120, 120}},
        {"grey stays grey when lowered", 0, -80, {64, 64, 64, byteScale}, {64, 64, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Color colour = c.in;
        // Each case sets either hue or saturation to 0, so only one of the two calls changes the
        // pixel.
        shiftHue(colour, c.hue);
        adjustSaturation(colour, c.saturation);
        EXPECT_EQ(truncatedChannels(colour), c.out);
        EXPECT_EQ(colour.scale, byteScale);
    }
}

TEST(HueAndSaturation, MinusHundredGivesTheGreyWithinAMillionth) {
    Color colour(100, 150, 201, byteScale);  // grey trunc(301 / 2) = 150
    adjustSaturation(colour, -100);
    EXPECT_NEAR(colour.r, 150, 1e-6);
    EXPECT_NEAR(colour.g, 150, 1e-6);
    EXPECT_NEAR(colour.b, 150, 1e-6);
}

TEST(HueAndSaturation, SortChannelsCountsTheLaterOfATieAsLarger) {
    struct Case {
        const char* what;
        Color colour;
        int smallest, middle, largest;  // 0 red, 1 green, 2 blue
    };
    const Case cases[] = {{"red and green tie above blue", {50, 50, 10, byteScale}, 2, 0, 1},
                          {"all equal", {7, 7, 7, byteScale}, 0, 2, 1},
                          {"blue largest", {3, 2, 9, byteScale}, 1, 0, 2},
                          {"blue smallest", {3, 2, 1, byteScale}, 2, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Color colour = c.colour;
        const SortedChannels sorted = sortChannels(colour);
        // sortChannels gives references, so comparing addresses checks which channel each is bound
        // to; colour[i] is the address of channel i.
        EXPECT_EQ(&sorted.smallest, colour[c.smallest]);
        EXPECT_EQ(&sorted.middle, colour[c.middle]);
        EXPECT_EQ(&sorted.largest, colour[c.largest]);
    }
}

}  // namespace
