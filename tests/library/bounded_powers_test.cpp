#include "library/bounded_powers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// Every step of the table and both sides of it, whole numbers and halves of a 64th, both signs,
// from tiny to the ends of the range.
std::vector<double> exponents() {
    std::vector<double> values = {0,    1e-300, -1e-300,     1.0 / 128,   -1.0 / 128,
                                  1000, -1000,  999.9921875, -999.9921875};
    for (double t = -1000; t <= 1000; t += 0.37) values.push_back(t);
    for (int k = -200; k <= 200; ++k) {
        values.push_back(k / 64.0);
        values.push_back(std::nextafter(k / 128.0, 1e9));
        values.push_back(std::nextafter(k / 128.0, -1e9));
    }
    return values;
}

TEST(BoundedPowers, TwoToAPowerLiesWithinItsBound) {
    for (const double t : exponents()) {
        const double exact = std::exp2(t);
        EXPECT_LE(std::fabs(approximateExp2(t) - exact), exact * exp2RelativeBound) << t;
    }
    EXPECT_EQ(approximateExp2(0), 1);
}

TEST(BoundedPowers, TheLogarithmLiesWithinItsBound) {
    std::vector<double> values = {
        DBL_MIN, 1, 2, 0.5, DBL_MAX, std::nextafter(1.0, 0), std::nextafter(1.0, 2), double(0.98f)};
    for (double x = 1e-300; x < 1e300; x *= 1.37) values.push_back(x);
    // The edges of the mantissa's slices, around 1 and far from it.
    for (int j = 0; j <= 128; ++j) {
        for (const double octave : {1.0, 0x1p-700, 0x1p600}) {
            const double edge = (1 + j / 128.0) * octave;
            values.insert(values.end(),
                          {edge, std::nextafter(edge, 0), std::nextafter(edge, 1e308)});
        }
    }
    for (const double x : values) {
        const double exact = std::log2(x);
        EXPECT_LE(std::fabs(approximateLog2(x) - exact), log2ErrorAt(exact)) << x;
    }
}

// Both ends of the radius, up to half of x, from tiny x to huge and across an octave's edge.
TEST(BoundedPowers, TheLogarithmMovesNoFurtherThanTheRadiusAllows) {
    for (const double x :
         {DBL_MIN * 4, 1e-200, 0.3, 0.5, std::nextafter(1.0, 0), 1.0, 1.9999, 7.0, 1e200}) {
        for (const double share : {1e-12, 1e-6, 0.1, 0.5}) {
            const double radius = x * share;
            const double bound = log2ErrorWithin(x, radius);
            for (const double at : {x - radius, x + radius}) {
                EXPECT_LE(std::fabs(std::log2(at) - std::log2(x)), bound) << x << " " << share;
            }
            EXPECT_LE(bound, 2 * 2.8853900817779269 * share) << "no looser than twice the least";
        }
    }
}

// The bounds hold every power within the error of t; beyond the range, or with no number, there
// are none, and far below it only the bound of 2^-999.
TEST(BoundedPowers, BoundsHoldEveryPowerWithinTheErrorOrThereAreNone) {
    for (const double t : exponents()) {
        for (const double error : {0.0, 1e-12, 1e-7}) {
            double low = 0, high = 0;
            ASSERT_TRUE(exp2Bounds(t, error, &low, &high)) << t;
            for (const double at : {t - error, t, t + error}) {
                EXPECT_LE(low, std::exp2(at)) << t << " " << error;
                EXPECT_GE(high, std::exp2(at)) << t << " " << error;
            }
        }
    }
    struct Case {
        double t, error;
        bool bounded;
        double high;  // when bounded
    };
    const Case cases[] = {
        {-1000.5, 0.1, true, 0x1p-999},
        {-INFINITY, INFINITY, true, 0x1p-999},
        {-1000.5, 1, false, 0},
        {1000.5, 0, false, 0},
        {INFINITY, 0, false, 0},
        {NAN, 0, false, 0},
        {3, NAN, false, 0},
        {3, 1e-5, false, 0},
    };
    for (const Case& c : cases) {
        double low = -1, high = -1;
        EXPECT_EQ(exp2Bounds(c.t, c.error, &low, &high), c.bounded) << c.t << " " << c.error;
        if (c.bounded) {
            EXPECT_EQ(low, 0);
            EXPECT_EQ(high, c.high);
            EXPECT_LE(std::pow(0.5, -c.t), high);
        }
    }
}

}  // namespace
