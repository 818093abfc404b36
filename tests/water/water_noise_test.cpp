#include "water/water_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "landscape/random.h"
#include "tests/water/loaded_water_library.h"

// The expected values were worked apart from this code, by a short program that builds the
// table and the noises with the same float and double rounding at every step.

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

}  // namespace

// ---- latticeHash ------------------------------------------------------------------------------

TEST(LatticeHash, ByteArithmeticOverTheTable) {
    struct Case {
        const char* what;
        int i, j, k;
        int expected;
    };
    const Case cases[] = {
        // table[0] = 49, table[49] = 146, table[146] = 9.
        {"the origin", 0, 0, 0, 9},
        // table[3] = 236, table[238] = 156, table[157] = 188.
        {"a cell inside", 1, 2, 3, 188},
        {"-1 is its low 8 bits, 255", -1, 0, 0, 148},
        {"255", 255, 0, 0, 148},
        {"a negative j and a k past 255", 10, -3, 300, 214},
        {"the same by their low 8 bits", 10 + 512, 253, 44 - 1024, 214},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(latticeHash(c.i, c.j, c.k), c.expected);
    }
}

// ---- latticeNoise -----------------------------------------------------------------------------

TEST(LatticeNoise, WorkedValues) {
    struct Case {
        const char* what;
        Vector p;
        float expected;
    };
    const Case cases[] = {
        {"inside a cell", {0.3, 0.7, 0.1}, -0.3465554714202881f},
        {"the cell's centre", {0.5, 0.5, 0.5}, -0.17775943875312805f},
        {"a negative fraction", {-0.25, 1.5, 2.75}, 0.05484360456466675f},
        {"a whole-number y", {12.34, 5.0, -7.81}, 0.2634764015674591f},
        {"a negative whole-number y", {0.3, -1.0, 0.6}, -0.12134958803653717f},
        {"further out", {100.9, -200.1, 33.3}, -0.2756083309650421f},
        // -2.0 lies in cell -2 with fraction 0; -0.75 in cell -1 with fraction 0.25.
        {"a negative whole number", {-2.0, 0.5, 0.5}, 0.23247501254081726f},
        {"cell -1", {-0.75, 0.7, 0.1}, -0.032442715018987656f},
        // Far out, the cell's low 8 bits and the exact fraction are those of an unbounded integer.
        {"1e12 + 0.25, a multiple of 256 away from 0.25",
         {1e12 + 0.25, 0.7, 0.1},
         -0.34832853078842163f},
        {"-1e12 - 0.75, in cell -1e12 - 1", {-1e12 - 0.75, 0.7, 0.1}, -0.032442715018987656f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(latticeNoise(c.p), c.expected);
    }
}

TEST(LatticeNoise, AtAWholeNumberYTheFarLayerAddsNothing) {
    for (double y : {0.0, 3.0, -1.0, 250.0}) {
        for (int i = 0; i < 200; ++i) {
            const Vector p(i * 0.731 - 70, y, i * -0.587 + 9.25);
            EXPECT_EQ(latticeNoiseAtWholeY(p), latticeNoise(p)) << p.x << " " << p.y << " " << p.z;
        }
    }
    EXPECT_EQ(latticeNoiseAtWholeY({2, 0, 5}), 0) << "a lattice point";
    EXPECT_EQ(latticeNoiseAtWholeY({notANumber, 0, 1}), 0);
    EXPECT_EQ(latticeNoiseAtWholeY({1.5, 0, infinity}), 0);
}

TEST(LatticeNoise, ZeroAtLatticePointsAndPeriodic) {
    for (const Vector& p : {Vector(0, 0, 0), Vector(3, 4, 5), Vector(-2, -300, 7)}) {
        EXPECT_EQ(latticeNoise(p), 0.0f);
    }
    for (const Vector& p : {Vector(0.3, 0.7, 0.1), Vector(-0.25, 1.5, 2.75)}) {
        EXPECT_EQ(latticeNoise(p + Vector(256, 0, 0)), latticeNoise(p));
        EXPECT_EQ(latticeNoise(p + Vector(0, -256, 512)), latticeNoise(p));
    }
}

// No infinity or NaN reaches a conversion to int (the sanitizers would stop the test there).
TEST(LatticeNoise, NonFiniteAndHugeCoordinatesGiveFiniteValues) {
    for (const Vector& p :
         {Vector(notANumber, 0.3, 0.7), Vector(0.3, infinity, 0.7), Vector(0.3, 0.7, -infinity)}) {
        EXPECT_EQ(latticeNoise(p), 0.0f);
    }
    const double huge = std::numeric_limits<double>::max();
    for (const Vector& p :
         {Vector(1e12, 0.5, 0.5), Vector(huge, -huge, 0.5), Vector(-1e300, 1e20, 3)}) {
        EXPECT_TRUE(std::isfinite(latticeNoise(p)));
    }
}

// ---- hashNoise --------------------------------------------------------------------------------

TEST(HashNoise, WorkedValues) {
    // Every input 0 seeds with 0 (frexp gives 0 and 0): the first draw 7948 gives 0.896 five
    // times, s = 4.48 = 0.56 x 2^3 seeds 3 + 1120, and that seed's draw gives -0.56.
    EXPECT_EQ(hashNoise(0, 0, 0, 0, 0), -0.56);
    // 1.5 = 0.75 x 2^1 seeds 1 + 1500, and so on for each input and the sum.
    EXPECT_EQ(hashNoise(1.5, -2.25, 3.0, 0.5f, 1.0f), 0.16399999999999992);
    EXPECT_EQ(hashNoise(1.5, -2.25, 3.0, 0.5f, 3.0f), 0.24);
    EXPECT_EQ(hashNoise(123.456, 0.001, -7.0, 0.25f, 1.0f), -0.17199999999999993);
}

TEST(HashNoise, DependsOnItsInputsAlone) {
    const double first = hashNoise(123.456, 0.001, -7.0, 0.25f, 1.0f);
    for (int seed : {0, 1, 123459876, -5}) {
        seedRandom(seed);
        nextRandom();
        EXPECT_EQ(hashNoise(123.456, 0.001, -7.0, 0.25f, 1.0f), first);
    }
}

TEST(HashNoise, TheVectorsComponentsDifferOnlyThroughTheLastInput) {
    const Vector p(1.5, -2.25, 3.0);
    const Vector v = hashNoiseVector(p, 0.5f);
    EXPECT_EQ(v.x, 0.16399999999999992);
    EXPECT_EQ(v.y, hashNoise(1.5, -2.25, 3.0, 0.5f, 2.0f));
    EXPECT_EQ(v.z, 0.24);
}

TEST(HashNoise, NonFiniteInputsGiveZero) {
    EXPECT_EQ(hashNoise(notANumber, 0, 0, 0, 0), 0.0);
    EXPECT_EQ(hashNoise(0, infinity, 0, 0, 0), 0.0);
    EXPECT_EQ(hashNoise(0, 0, -infinity, 0, 0), 0.0);
    EXPECT_EQ(hashNoise(0, 0, 0, std::numeric_limits<float>::infinity(), 0), 0.0);
    EXPECT_EQ(hashNoise(0, 0, 0, 0, std::numeric_limits<float>::quiet_NaN()), 0.0);
    const Vector v = hashNoiseVector({1, notANumber, 2}, 0.5f);
    EXPECT_EQ(v.x, 0.0);
    EXPECT_EQ(v.z, 0.0);
}

// ---- State of one module ----------------------------------------------------------------------

// In a fresh load the first latticeNoise builds the gradients from seed 665, even though the hash
// noise has reseeded the generator before it.
TEST(WaterNoiseState, AFreshModuleBuildsItsGradientsAtTheFirstNoiseCall) {
    StandInHost host;
    LoadedWaterLibrary water;
    const WaterLibraryFunctions& f = *water;
    const LatticeGradient* g = f.latticeGradients();
    EXPECT_EQ(g[0].x, 0.0f);
    EXPECT_EQ(g[0].z, 0.0f);

    EXPECT_EQ(f.hashNoise(1.5, -2.25, 3.0, 0.5f, 1.0f), 0.16399999999999992);
    EXPECT_EQ(f.latticeNoise({0.3, 0.7, 0.1}), -0.3465554714202881f);

    struct Entry {
        int index;
        LatticeGradient expected;
    };
    const Entry entries[] = {
        {0, {-0.6524436473846436f, -0.4303380846977234f, -0.6237999796867371f}},
        {1, {-0.5126038193702698f, 0.5719485878944397f, -0.6403999924659729f}},
        {255, {0.46095502376556396f, 0.2820753753185272f, -0.8414000272750854f}},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.index);
        EXPECT_EQ(g[e.index].x, e.expected.x);
        EXPECT_EQ(g[e.index].y, e.expected.y);
        EXPECT_EQ(g[e.index].z, e.expected.z);
    }
    for (int i = 0; i < latticeSize; ++i) {
        const double length =
            std::sqrt(double(g[i].x) * g[i].x + double(g[i].y) * g[i].y + double(g[i].z) * g[i].z);
        EXPECT_NEAR(length, 1.0, 1e-6) << i;
    }
}

// The program that loads the module links the same library and keeps its own generator: the
// module's reseeding does not reach it, and a module loaded again starts afresh.
TEST(WaterNoiseState, EachModuleLoadHasItsOwn) {
    StandInHost host;
    seedRandom(42);
    const std::uint32_t expected[3] = {nextRandom(), nextRandom(), nextRandom()};
    seedRandom(42);
    const std::uint32_t first = nextRandom();
    {
        LoadedWaterLibrary water;
        water->latticeNoise({0.3, 0.7, 0.1});
        water->hashNoise(1, 2, 3, 4, 5);
        EXPECT_NE(water->latticeGradients(), latticeGradients());
    }
    EXPECT_EQ(first, expected[0]);
    EXPECT_EQ(nextRandom(), expected[1]);
    {
        LoadedWaterLibrary again;
        EXPECT_EQ(again->latticeGradients()[0].x, 0.0f);
        again->seedRandom(7);
    }
    EXPECT_EQ(nextRandom(), expected[2]);
}
