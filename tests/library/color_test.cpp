/*
 * Exercises Color's channel arithmetic, its operators across the unit and byte scales, blend,
 * indexed access, clamping, division and the scale conversions, and checks each result with
 * expectColor. When two colours on different scales meet, the right-hand one is brought to the
 * left one's scale, and the result keeps the left one's scale. Division by zero or by NaN fills
 * the channels with the top of the scale's range instead of a quotient.
 */
#include "library/color.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A float NaN, used as an unordered blend weight, as a channel that clamp must settle and as a
// divisor.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// The tolerance grows with the expected value, 1e-5 times (1 + |value|), so 12750 allows about
// 0.13; the scale must match exactly.
void expectColor(const Color& c, float r, float g, float b, int scale) {
    EXPECT_NEAR(c.r, r, 1e-5f * (1 + std::abs(r)));
    EXPECT_NEAR(c.g, g, 1e-5f * (1 + std::abs(g)));
    EXPECT_NEAR(c.b, b, 1e-5f * (1 + std::abs(b)));
    EXPECT_EQ(c.scale, scale);
}

TEST(Color, TheOtherColourComesToThisColoursScale) {
    Color unit(1, 0.5f, 0, unitScale);
    unit += Color(255, 0, 0, byteScale);
    expectColor(unit, 2, 0.5f, 0, unitScale);

    const Color byte(100, 0, 10, byteScale);
    expectColor(byte + Color(1, 0.5f, 0, unitScale), 355, 127.5f, 10, byteScale);
    // The unit colour is raised to bytes before multiplying: 100 * 127.5 = 12750, 0 * 255 = 0 and
    // 10 * 510 = 5100.
    expectColor(byte * Color(0.5f, 1, 2, unitScale), 12750, 0, 5100, byteScale);
    // Reversed, the byte colour is first divided by 255, so red is 0.5 * 100 / 255, about 0.196.
    expectColor(Color(0.5f, 1, 2, unitScale) * byte, 0.5f * 100 / 255, 0, 2 * 10 / 255.0f,
                unitScale);

    Color product(2, 2, 2, unitScale);
    // Bytes 51, 102 and 255 become 0.2, 0.4 and 1, then double to 0.4, 0.8 and 2; the product is
    // not clamped.
    product *= Color(51, 102, 255, byteScale);
    expectColor(product, 0.4f, 0.8f, 2, unitScale);
}

TEST(Color, BlendHoldsItsWeightToTheUnitRange) {
    // There is 1, 0, 0.2 on the unit scale, so a quarter of the way gives 0.25, 0.75 and 0.5 +
    // 0.25 * (0.2 - 0.5) = 0.425.
    const Color here(0, 1, 0.5f, unitScale), there(255, 0, 51, byteScale);
    const struct {
        const char* what;
        float t;
        float r, g, b;
    } cases[] = {{"above 1 gives the other colour", 1.5f, 1, 0, 0.2f},
                 {"1 gives the other colour", 1, 1, 0, 0.2f},
                 {"below 0 gives this colour", -1, 0, 1, 0.5f},
                 {"unordered gives this colour", nan, 0, 1, 0.5f},
                 {"a quarter of the way", 0.25f, 0.25f, 0.75f, 0.425f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The output starts on the byte scale with 9s, so the expected results show that blend
        // overwrites both the channels and the scale.
        Color result(9, 9, 9, byteScale);
        EXPECT_EQ(&here.blend(result, there, c.t), &result);
        expectColor(result, c.r, c.g, c.b, unitScale);
    }
}

TEST(Color, AtThrowsForAChannelPastBlue) {
    Color c(1, 2, 3, unitScale);
    EXPECT_EQ(c.at(2), &c.b);
    EXPECT_EQ(c.at(0), &c.r);
    EXPECT_EQ(c[1], &c.g);
    EXPECT_THROW(c.at(3), COLOR_EXCEPTION);
    try {
        c.at(1000);
        FAIL() << "no exception";
    } catch (COLOR_EXCEPTION e) {
        // The thrown COLOR_EXCEPTION value here equals 0.
        EXPECT_EQ(e, 0);
    }
}

TEST(Color, ClampUsesTheRangeOfTheScale) {
    // NaN clamps to the bottom of the range, just as a negative does.
    Color unit(-0.5f, 2, nan, unitScale);
    unit.clamp();
    expectColor(unit, 0, 1, 0, unitScale);
    Color byte(300, -1, 128, byteScale);
    byte.clamp();
    expectColor(byte, 255, 0, 128, byteScale);
}

TEST(Color, DivisionByZeroGivesTheTopOfTheRange) {
    Color result;
    expectColor(Color(10, 20, 30, byteScale).divide(result, 0), 255, 255, 255, byteScale);
    expectColor(Color(0.1f, 0.2f, 0.3f, unitScale).divide(result, nan), 1, 1, 1, unitScale);
    expectColor(Color(10, 20, 30, byteScale).divide(result, 4), 2.5f, 5, 7.5f, byteScale);

    Color byte(10, 20, 30, byteScale);
    byte /= 0;
    expectColor(byte, 255, 255, 255, byteScale);
    Color unit(0.5f, 0.5f, 0.5f, unitScale);
    unit /= 2;
    expectColor(unit, 0.25f, 0.25f, 0.25f, unitScale);
    // Negative zero counts as zero, so the channels take the unit top, 1.
    unit /= -0.0f;
    expectColor(unit, 1, 1, 1, unitScale);

    Color oddScale(0.5f, 0.5f, 0.5f, 2);  // neither unit nor byte: the unit top
    expectColor(oddScale.divide(result, 0), 1, 1, 1, unitScale);
    // /= also fills with the unit top of 1, but it keeps the scale of 2, unlike divide above.
    oddScale /= 0;
    expectColor(oddScale, 1, 1, 1, 2);
}

TEST(Color, ConversionsAndChannelArithmetic) {
    Color c(255, 0, 51, byteScale);
    c.toUnit();
    expectColor(c, 1, 0, 0.2f, unitScale);
    c.toUnit();  // already unit: unchanged
    expectColor(c, 1, 0, 0.2f, unitScale);
    c.toByte();
    expectColor(c, 255, 0, 51, byteScale);

    EXPECT_FLOAT_EQ(Color(3, 6, 9, unitScale).average(), 6);
    expectColor(Color(1, 2, 3, byteScale) * 0.5f, 0.5f, 1, 1.5f, byteScale);
    Color sum(1, 2, 3, unitScale);
    // A float operand applies to every channel: (1 + 0.5) * 2 = 3, (2 + 0.5) * 2 = 5 and (3 + 0.5)
    // * 2 = 7.
    sum += 0.5f;
    sum *= 2.0f;
    expectColor(sum, 3, 5, 7, unitScale);

    Color target(0, 0, 0, byteScale);
    // copyTo moves the channel values unconverted: the target gets 0.1, 0.2 and 0.3 but keeps its
    // byte scale.
    Color(0.1f, 0.2f, 0.3f, unitScale).copyTo(target);
    expectColor(target, 0.1f, 0.2f, 0.3f, byteScale);
    expectColor(Color(), 0, 0, 0, unitScale);
}

}  // namespace
