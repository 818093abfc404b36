#include "landscape/noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "landscape/random.h"

// The expected values were worked out apart from this code, by a short program that builds the
// tables and the noise with the same float and double rounding at every step.

TEST(Noise, WorkedValues) {
    struct Case {
        Vector p;
        double expected;
    };
    const Case cases[] = {
        {{0.3, 0.7, 0.1}, 0.37843872606754303},
        {{0.5, 0.5, 0.5}, 0.4196188151836395},
        {{1.5, -2.25, 3.75}, -0.21845823526382446},
        {{-0.4, 12.6, -7.3}, 0.21356476843357086},
        {{1234.567, -89.01, 0.5}, 0.2230089157819748},
        // Points where rounding any one step otherwise (the fractions, the s-curve, a dot
        // product, a gradient, the final scaling) changes the answer.
        {{49.711, 7.447, -8.89}, -0.04965989850461483},
        {{47.574, -0.605, -11.744}, -0.17235397920012474},
        // Below -10000 the lattice truncates toward zero instead of taking the floor.
        {{-10000.5, 0.5, 0.5}, 0.12217046320438385},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y << ", " << c.p.z);
        EXPECT_EQ(textures::noise(c.p), c.expected);
    }
}

TEST(Noise, ZeroAtLatticePoints) {
    for (const Vector& p : {Vector(0, 0, 0), Vector(3, 4, 5), Vector(-9999, 17, -256)}) {
        EXPECT_EQ(textures::noise(p), 0.0);
    }
}

TEST(Noise, BuildingTheTablesReseedsTheGenerator) {
    // A fresh build is forced to show the reseeding whether or not earlier tests built the tables.
    seedRandom(1);
    textures::buildNoiseTables();
    const std::uint32_t afterBuild = nextRandom();
    seedRandom(12345);
    textures::buildNoiseTables();
    EXPECT_EQ(nextRandom(), afterBuild);
    EXPECT_EQ(afterBuild, 22424u);
}

TEST(Noise, NonFiniteCoordinatesGiveZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const Vector& p : {Vector(nan, 0.3, 0.7), Vector(0.3, inf, 0.7), Vector(0.3, 0.7, -inf)}) {
        EXPECT_EQ(textures::noise(p), 0.0);
    }
}

// Far outside an int the coordinate keeps its cell and its fraction: the noise repeats every 256
// lattice units out there as it does near the origin.
TEST(Noise, HugeCoordinatesKeepTheLatticePeriod) {
    const double far = std::ldexp(1.0, 33);  // a multiple of 256
    EXPECT_EQ(textures::noise({far + 0.25, 0.7, 0.1}), textures::noise({0.25, 0.7, 0.1}));
    // Negative: t = -(2^33 - 10000.25) keeps t's truncation toward zero, as t = -239.75 does.
    EXPECT_EQ(textures::noise({0.3, -far + 0.25, 0.1}), textures::noise({0.3, -10239.75, 0.1}));
    const double huge = std::numeric_limits<double>::max();
    for (const Vector& p : {Vector(huge, 0.5, 0.5), Vector(-1e300, 1e20, 0.5)}) {
        const double n = textures::noise(p);
        EXPECT_TRUE(n >= -1.5 && n <= 1.5) << n;
    }
}

TEST(FractalTable, WeightsAreDividedByTheSumOfTheirSquares) {
    const std::unique_ptr<FractalTable, decltype(&fractalTableFree)> t(fractalTableCreate(2, 1, 3),
                                                                       fractalTableFree);
    ASSERT_EQ(t->count, 3);
    EXPECT_EQ(t->frequencies[0], 1.0);
    EXPECT_EQ(t->frequencies[1], 2.0);
    EXPECT_EQ(t->frequencies[2], 4.0);
    // Raw weights 1, 0.5, 0.25 over 1 + 0.25 + 0.0625 = 1.3125.
    EXPECT_DOUBLE_EQ(t->weights[0], 0.7619047619047619);
    EXPECT_DOUBLE_EQ(t->weights[1], 0.38095238095238093);
    EXPECT_DOUBLE_EQ(t->weights[2], 0.19047619047619047);
}

TEST(FractalTable, ACopyHasItsOwnOctavesAndSumsAlike) {
    FractalTable* t = fractalTableCreate(2.0, 1.0, 4);
    FractalTable* copy = fractalTableCopy(t);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->count, 4);
    EXPECT_NE(copy->weights.get(), t->weights.get());
    EXPECT_NE(copy->frequencies.get(), t->frequencies.get());
    const Vector p(0.37, -1.21, 2.5);
    const double sum = fractalSum(t, p);
    fractalTableFree(t);  // the copy outlives its source
    EXPECT_EQ(fractalSum(copy, p), sum);
    fractalTableFree(copy);
    EXPECT_EQ(fractalTableCopy(nullptr), nullptr);
    FractalTable* none = fractalTableCreate(2.0, 1.0, 0);
    FractalTable* noneCopy = fractalTableCopy(none);
    EXPECT_EQ(noneCopy->count, 0);
    fractalTableFree(none);
    fractalTableFree(noneCopy);
}

TEST(FractalSum, WorkedValue) {
    // As the Landscape shader builds it for a roughness of 0.5.
    FractalTable* t = fractalTableCreate(2, (1 - 0.5) * 2, 10);
    EXPECT_EQ(fractalSum(t, {0.37, -1.21, 2.5}), -0.26413279043418236);
    fractalTableFree(t);
}

TEST(FractalSum, NoOctavesOrNoTableGiveZero) {
    for (int octaves : {0, -3}) {
        FractalTable* t = fractalTableCreate(2, 1, octaves);
        EXPECT_EQ(t->count, 0);
        EXPECT_EQ(fractalSum(t, {0.3, 0.7, 0.1}), 0.0);
        fractalTableFree(t);
    }
    EXPECT_EQ(fractalSum(nullptr, {0.3, 0.7, 0.1}), 0.0);
    fractalTableFree(nullptr);
}
