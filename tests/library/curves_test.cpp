/*
 * Checks each curve in library/curves.h against fixed tables: softLimit for its odd symmetry and
 * saturation, rampBetween for clamping and degenerate ranges, and biasCurve and gainCurve for
 * their fixed points.
 */
#include "library/curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Curves, SoftLimitApproachesTheLimitWithSlopeOneAndMirrorsBelowZero) {
    // Each expected value is m·(1 − e^(−|x|/m)) with the sign of x: x = 2, m = 4 gives 4·(1 −
    // e^−0.5) ≈ 1.574, and near zero the slope is one, so 1e-9 maps to itself.
    const struct {
        double x, m, expected;
    } cases[] = {{0, 2, 0},
                 {1, 1, 0.63212055882855767},
                 {-1, 1, -0.63212055882855767},
                 {2, 4, 1.5738773611494664},
                 {-2, 4, -1.5738773611494664},
                 {50, 1, 1},
                 {1e-9, 1, 1e-9}};
    for (const auto& c : cases) {
        EXPECT_NEAR(softLimit(c.x, c.m), c.expected, 1e-15) << c.x << " limit " << c.m;
    }
}

TEST(Curves, SoftLimitWithoutARoomAboveZeroIsZeroNotNaN) {
    // A zero, negative or NaN limit must give zero for every x rather than a NaN.
    for (const double m : {0.0, -0.0, -1.0, nan}) {
        for (const double x : {-1.0, 0.0, 1.0}) {
            EXPECT_EQ(softLimit(x, m), 0) << x << " limit " << m;
        }
    }
}

TEST(Curves, RampBetweenRunsFromAAtLoToBAtHi) {
    // Outside [lo, hi] the result clamps to a or b, and a NaN input gives a. With lo equal to hi,
    // a v at lo gives a and a v above it gives b.
    const struct {
        double v, lo, hi, a, b, expected;
    } cases[] = {{1, 1, 3, 10, 20, 10},     {3, 1, 3, 10, 20, 20}, {2, 1, 3, 10, 20, 15},
                 {0, 1, 3, 10, 20, 10},     {4, 1, 3, 10, 20, 20}, {nan, 1, 3, 10, 20, 10},
                 {2.5, 1, 3, 20, 10, 12.5}, {1, 1, 1, 10, 20, 10}, {2, 1, 1, 10, 20, 20}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(rampBetween(c.v, c.lo, c.hi, c.a, c.b), c.expected) << c.v;
    }
}

TEST(Curves, BiasMapsHalfToAboutItsParameterAndKeepsTheEnds) {
    EXPECT_NEAR(biasCurve(0.5, 0.25), 0.25, 1e-8);
    EXPECT_NEAR(biasCurve(0.5, 0.8), 0.8, 1e-8);
    EXPECT_NEAR(biasCurve(0.3, 0.5), 0.3, 1e-8);
    EXPECT_EQ(biasCurve(0, 0.25), 0);
    EXPECT_EQ(biasCurve(1, 0.25), 1);
    // The constant is 1 / 0.69314718, a little off 1 / ln 2: 0.25 gives 2.0000000025, not 2.
    EXPECT_NE(biasCurve(0.5, 0.25), 0.25);
}

TEST(Curves, GainKeepsHalfAndBendsEachSideByTheBias) {
    for (const double g : {0.0, 0.1, 0.5, 0.75, 0.99}) EXPECT_EQ(gainCurve(0.5, g), 0.5) << g;
    EXPECT_NEAR(gainCurve(0.25, 0.75), 0.125, 1e-8);
    EXPECT_NEAR(gainCurve(0.75, 0.75), 0.875, 1e-8);
    EXPECT_NEAR(gainCurve(0.25, 0.5), 0.25, 1e-8);
    EXPECT_EQ(gainCurve(0, 0.75), 0);
    EXPECT_EQ(gainCurve(1, 0.75), 1);
}

}  // namespace
