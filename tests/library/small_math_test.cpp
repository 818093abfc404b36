/*
 * Table tests for the small numeric helpers. ifloor and truncatedInt must give a defined int for
 * each listed float or double: NaN becomes 0, and values past the int range, infinities included,
 * saturate to INT_MAX or INT_MIN. clamp and clampRange send a NaN input to the low bound, because
 * no ordered comparison holds for it. heldToRange and toFloatRange saturate a wider value to the
 * limits of the narrower type.
 */
#include "library/small_math.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <limits>

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// The cases probe the edges of flooring. -0.25 must go down to -1, not toward zero. 8388607.5 lies
// below 2^23, so a float still holds its half, and flooring drops it: -8388607.5 goes down to
// -8388608. -0.0 must give plain 0.
TEST(SmallMath, IfloorIsTheFloorForEveryInput) {
    const struct {
        float x;
        int floor;
    } cases[] = {{-1.5f, -2},
                 {-2.0f, -2},
                 {1.7f, 1},
                 {0.0f, 0},
                 {-0.0f, 0},
                 {-0.25f, -1},
                 {8388607.5f, 8388607},
                 {-8388607.5f, -8388608},
                 {nan, 0},
                 {3e9f, INT_MAX},
                 {inf, INT_MAX},
                 {-3e9f, INT_MIN},
                 {-inf, INT_MIN},
                 {-2147483648.0f, INT_MIN}};
    for (const auto& c : cases) {
        EXPECT_EQ(ifloor(c.x), c.floor) << c.x;
    }
}

// 2147483646.5 is exact in a double and truncates toward zero to 2147483646. -2147483648.0 is
// INT_MIN itself, so it is a value in range and not a saturated overflow.
TEST(SmallMath, TruncationIsDefinedForEveryDouble) {
    const struct {
        double x;
        int truncated;
    } cases[] = {{2.9, 2},
                 {-2.9, -2},
                 {0.0, 0},
                 {nan, 0},
                 {1e10, INT_MAX},
                 {-1e10, INT_MIN},
                 {inf, INT_MAX},
                 {-inf, INT_MIN},
                 {2147483646.5, 2147483646},
                 {-2147483648.0, INT_MIN}};
    for (const auto& c : cases) {
        EXPECT_EQ(truncatedInt(c.x), c.truncated) << c.x;
    }
}

TEST(SmallMath, ClampsSendUnorderedValuesToTheLowEnd) {
    EXPECT_EQ(clamp(5, 0, 1), 1);
    EXPECT_EQ(clamp(-1, 0, 1), 0);
    EXPECT_EQ(clamp(0.5f, 0, 1), 0.5f);
    // A NaN input fails every comparison with the bounds, and the expected result is the low bound
    // 0.25, not NaN or the high bound.
    EXPECT_EQ(clamp(nan, 0.25f, 1), 0.25f);

    EXPECT_EQ(clampRange(0, 0, 1), 0);
    EXPECT_EQ(clampRange(2, 0, 1), 1);
    EXPECT_EQ(clampRange(0.75, 0, 1), 0.75);
    EXPECT_EQ(clampRange(std::numeric_limits<double>::quiet_NaN(), -1, 1), -1);
}

}  // namespace

// Negative input to an unsigned type gives 0. 1e-300 is positive but below the smallest normal
// float, and it is held to FLT_MIN rather than flushed to zero.
TEST(SmallMath, NarrowedSettingsAreHeldToTheirRange) {
    EXPECT_EQ(heldToRange<std::uint16_t>(70000), 65535);
    EXPECT_EQ(heldToRange<std::uint16_t>(-5), 0);
    EXPECT_EQ(heldToRange<std::int16_t>(std::intptr_t{40000}), 32767);
    EXPECT_EQ(heldToRange<std::int16_t>(-40000), -32768);
    EXPECT_EQ(heldToRange<std::int16_t>(-12), -12);
    EXPECT_EQ(toFloatRange(1e308), FLT_MAX);
    EXPECT_EQ(toFloatRange(-1e308), -FLT_MAX);
    EXPECT_EQ(toFloatRange(1e-300), FLT_MIN);
    EXPECT_EQ(toFloatRange(0.5), 0.5f);
}
