#include "library/bounded_maths.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

// Arguments over every branch of the reduction, both signs, from tiny to huge, and the ends.
std::vector<double> sweep() {
    std::vector<double> values = {0,
                                  1e-300,
                                  0.41421356237309503,
                                  0.41421356237309506,
                                  1,
                                  2.4142135623730949,
                                  2.4142135623730954,
                                  1e300};
    for (double x = 1e-6; x < 1e7; x *= 1.0137) values.push_back(x);
    const std::size_t positive = values.size();
    for (std::size_t i = 0; i < positive; ++i) values.push_back(-values[i]);
    return values;
}

TEST(BoundedMaths, TheArctangentLiesWithinItsBound) {
    for (const double n : sweep()) {
        for (const double m : {1.0, -1.0, 3.7, -0.02}) {
            EXPECT_NEAR(approximateAtanOf(n, m), std::atan(n / m), atanErrorBound)
                << n << " / " << m;
        }
    }
    EXPECT_NEAR(approximateAtanOf(2, 0), 1.5707963267948966, atanErrorBound);
    EXPECT_NEAR(approximateAtanOf(-2, 0), -1.5707963267948966, atanErrorBound);
    EXPECT_TRUE(std::isnan(approximateAtanOf(NAN, 1)));
}

// Both lanes of the two-lane form over a sweep of r, with a different argument in each lane, and
// its reciprocals of q beside them; then dense in z over each branch's whole interval, where a
// fitted polynomial's error peaks. The difference's tangent wraps where u v < -1: both directions
// of it, u above and below v.
TEST(BoundedMaths, TheTwoLaneDifferencesLieWithinTheirBound) {
    const auto lanes = [](double p, double r, double q, double p2, double r2, double q2) {
        const AnglesAndReciprocals got = quickAtanDifferences(
            _mm_set_pd(p2, p), _mm_set_pd(r2, r), _mm_set_pd(q2, q), _mm_set_pd(q2 * q2, q * q));
        double angles[2], reciprocals[2];
        _mm_storeu_pd(angles, got.angle);
        _mm_storeu_pd(reciprocals, got.reciprocal);
        return std::array<double, 4>{angles[0], angles[1], reciprocals[0], reciprocals[1]};
    };
    for (const double p : {0.0, 1e-9, 0.3, 2.0, 40.0, 1e6, -0.3, -40.0}) {
        for (const double r : sweep()) {
            for (const double q : {1e-4, 0.5, 9.0}) {
                const auto got = lanes(p, r, q, -p, r / 3, q * 2);
                if (std::fabs(r) > 1e150) {
                    EXPECT_TRUE(std::isnan(got[0])) << "r " << r;
                    continue;
                }
                const double exact = std::atan((p + r) / q) - std::atan(r / q);
                const double second =
                    std::atan((-p + r / 3) / (q * 2)) - std::atan(r / 3 / (q * 2));
                ASSERT_NEAR(got[0], exact, quickAtanErrorBound)
                    << "p " << p << ", r " << r << ", q " << q;
                ASSERT_NEAR(got[1], second, quickAtanErrorBound)
                    << "p " << -p << ", r " << r / 3 << ", q " << q * 2;
                ASSERT_NEAR(got[2] * q, 1, 1e-15);
                ASSERT_NEAR(got[3] * q * 2, 1, 1e-15);
            }
        }
    }
    // v = 0, so the angle is atan u, taken at u from 0 to far beyond tan(3 pi / 8).
    for (double u = 0; u < 6; u += 1.0 / 65536) {
        const auto got = lanes(u, 0, 1, -u, 0, 1);
        ASSERT_NEAR(got[0], std::atan(u), quickAtanErrorBound) << u;
        ASSERT_NEAR(got[1], -std::atan(u), quickAtanErrorBound) << -u;
    }
    EXPECT_TRUE(std::isnan(lanes(INFINITY, 1, 1, 1, 1, 1)[0]));
    EXPECT_TRUE(std::isnan(lanes(0, 0, 1e-200, 1, 1, 1)[0])) << "0 / 0";
    EXPECT_FALSE(std::isnan(lanes(0, 0, 1e-200, 1, 1, 1)[1])) << "each lane is its own";
}

// Rising and falling functions, within a slice, across several and at the range's ends.
TEST(BoundedMaths, ATableBracketsAMonotoneFunction) {
    const auto rising = [](double x) { return double(static_cast<float>(std::pow(x, 0.68))); };
    const auto falling = [](double x) { return std::pow(double(0.98f), x); };
    const BracketTable up(-20, 8, 3e-7, rising);
    const BracketTable down(-20, 8, 1e-12, falling);
    struct Range {
        double lo, hi;
    };
    std::vector<Range> ranges = {{std::ldexp(1.0, -20), std::ldexp(1.0, -20)},
                                 {0.3, 0.3 * (1 + 1e-7)},
                                 {0.3, 0.31},
                                 {1, 1},
                                 {200, 255.99}};
    for (double x = std::ldexp(1.0, -20); x < 256; x *= 1.00071) ranges.push_back({x, x});
    for (const Range& r : ranges) {
        for (const auto& [table, f] : {std::pair{&up, +rising}, std::pair{&down, +falling}}) {
            double lo = 0, hi = 0;
            ASSERT_TRUE(table->bracket(r.lo, r.hi, &lo, &hi)) << r.lo;
            for (const double x : {r.lo, (r.lo + r.hi) / 2, r.hi}) {
                EXPECT_LE(lo, f(x)) << x;
                EXPECT_GE(hi, f(x)) << x;
            }
        }
    }
    double lo = 0, hi = 0;
    EXPECT_FALSE(up.bracket(0, 1, &lo, &hi)) << "0 is outside every octave";
    EXPECT_FALSE(up.bracket(-1, 1, &lo, &hi));
    EXPECT_FALSE(up.bracket(std::ldexp(1.0, -21), 1, &lo, &hi));
    EXPECT_FALSE(up.bracket(1, 256, &lo, &hi)) << "the range ends before 2^8";
    EXPECT_FALSE(up.bracket(NAN, 1, &lo, &hi));
}

}  // namespace
