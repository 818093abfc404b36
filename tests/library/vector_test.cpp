/*
 * Tests Vector. normalize leaves zero-length or NaN vectors as they are. Rotations about each axis
 * take the angle by pointer, in radians or degrees, and return the same object. The
 * sine-and-cosine rotations read all components as they were before the call. reflect works with
 * unit vectors. Division in place skips zero and NaN divisors, but divide does not. The file also
 * checks arithmetic, dot, midpoint, the accessors, and != with NaN.
 */
#include "library/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double pi = 3.141592653589793;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The 1e-15 tolerance absorbs rounding in sin and cos of pi/2, since cos(pi/2) in doubles is about
// 6e-17, not 0.
void expectNear(const Vector& v, double x, double y, double z) {
    EXPECT_NEAR(v.x, x, 1e-15);
    EXPECT_NEAR(v.y, y, 1e-15);
    EXPECT_NEAR(v.z, z, 1e-15);
}

TEST(Vector, NormalizeLeavesAVectorWithoutLengthAsItIs) {
    Vector zero;
    zero.normalize();
    expectNear(zero, 0, 0, 0);

    Vector v(0, 3, 4);
    v.normalize();
    // (0, 3, 4) has length 5, so each component is divided by 5.
    expectNear(v, 0, 0.6, 0.8);
    EXPECT_DOUBLE_EQ(v.length(), 1.0);

    // With NaN the length is undefined. The vector keeps x as NaN and y as exactly 1, instead of
    // being scaled to all NaN.
    Vector undefined(nan, 1, 0);
    undefined.normalize();
    EXPECT_TRUE(std::isnan(undefined.x));
    EXPECT_EQ(undefined.y, 1.0);
}

TEST(Vector, QuarterTurnsAboutEachAxis) {
    // The same quarter turn is given as radians and as degrees, so both forms of each rotation are
    // checked against one table.
    const double quarter = pi / 2, degrees = 90;
    const struct {
        const char* what;
        // A pointer to any of the six angle rotations: each takes the angle by pointer and returns
        // a reference for chaining.
        Vector& (Vector::*rotate)(const double*);
        const double* angle;
        Vector from, to;
    } cases[] = {
        {"Z radians", &Vector::rotateZRadians, &quarter, {1, 0, 0}, {0, -1, 0}},
        {"Z radians, y", &Vector::rotateZRadians, &quarter, {0, 1, 0}, {1, 0, 0}},
        {"X degrees", &Vector::rotateXDegrees, &degrees, {0, 1, 0}, {0, 0, 1}},
        {"X degrees, z", &Vector::rotateXDegrees, &degrees, {0, 0, 1}, {0, -1, 0}},
        {"Y degrees", &Vector::rotateYDegrees, &degrees, {1, 0, 0}, {0, 0, -1}},
        {"Y radians, z", &Vector::rotateYRadians, &quarter, {0, 0, 1}, {1, 0, 0}},
        {"X radians", &Vector::rotateXRadians, &quarter, {0, 1, 0}, {0, 0, 1}},
        {"Z degrees", &Vector::rotateZDegrees, &degrees, {1, 0, 0}, {0, -1, 0}},
        {"the axis itself stays", &Vector::rotateZDegrees, &degrees, {0, 0, 2}, {0, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector v = c.from;
        Vector& result = (v.*c.rotate)(c.angle);
        // The rotation must return the rotated object itself, not a copy.
        EXPECT_EQ(&result, &v);
        expectNear(v, c.to.x, c.to.y, c.to.z);
    }
}

TEST(Vector, RotationsReadTheComponentsFromBeforeTheCall) {
    const double s = std::sqrt(0.5), c = std::sqrt(0.5);
    Vector v(1, 1, 0);
    // If y' were computed from the already-updated x' = sqrt 2, it would be (1 - sqrt 2)c instead
    // of 0, so the expected (sqrt 2, 0, 0) catches an update in place.
    v.rotateZ(&s, &c);  // x' = (1 + 1)c, y' = (1 - 1)c
    expectNear(v, std::sqrt(2.0), 0, 0);

    Vector w(0, 1, 1);
    w.rotateX(&s, &c);
    expectNear(w, 0, 0, std::sqrt(2.0));

    Vector u(1, 0, 1);
    u.rotateY(&s, &c);
    expectNear(u, std::sqrt(2.0), 0, 0);
}

TEST(Vector, ReflectUsesUnitVectorsOrTheVectorItselfAtLengthZero) {
    Vector result;
    const Vector n(0, 2, 0);
    // n has length 2. The result still comes out with unit length, so the normal is taken as a
    // unit vector before use. reflect writes into result and returns it.
    EXPECT_EQ(&Vector(0, -1, 0).reflect(result, &n, 1), &result);
    expectNear(result, 0, 1, 0);

    // The incoming vector has length 4, yet the result (0, 1, -1) does not scale with it, so the
    // incoming vector is used at unit length too.
    Vector(0, 0, -4).reflect(result, &n, 0.5);
    expectNear(result, 0, 1, -1);

    const Vector none;
    Vector(3, 0, 4).reflect(result, &none, 1);
    // With a zero normal, the result is the incoming vector normalised: (3, 0, 4) divided by 5.
    expectNear(result, 0.6, 0, 0.8);
}

TEST(Vector, DivisionInPlaceSkipsAZeroOrUndefinedDivisor) {
    Vector v(2, 4, 6);
    const double two = 2, zero = 0, undefined = nan;
    // Division by zero and by NaN are both skipped, leaving (2, 4, 6) unchanged, and only the
    // divide by two takes effect.
    v /= &zero;
    v /= &undefined;
    expectNear(v, 2, 4, 6);
    v /= &two;
    expectNear(v, 1, 2, 3);
    v *= &two;
    expectNear(v, 2, 4, 6);

    Vector quotient;
    // divide has no such guard: IEEE division gives +inf for 1/0 and -inf for -1/0.
    Vector(1, -1, 0).divide(quotient, &zero);  // no test for 0
    EXPECT_EQ(quotient.x, std::numeric_limits<double>::infinity());
    EXPECT_EQ(quotient.y, -std::numeric_limits<double>::infinity());
}

TEST(Vector, ArithmeticAndComparison) {
    const Vector a(1, 2, 3), b(4, -5, 6);
    expectNear(a + b, 5, -3, 9);
    expectNear(a - b, -3, 7, -3);
    expectNear(-a, -1, -2, -3);
    expectNear(a * 2.0, 2, 4, 6);
    // 1*4 + 2*(-5) + 3*6 = 12.
    EXPECT_EQ(a.dot(b), 4 - 10 + 18);
    Vector mid;
    // midpoint writes the halfway point into mid and returns it: ((1+4)/2, (2-5)/2, (3+6)/2).
    expectNear(a.midpoint(mid, b), 2.5, -1.5, 4.5);

    Vector c = a;
    c += b;
    c -= a;
    expectNear(c, 4, -5, 6);

    double out[3];
    b.get(out);
    EXPECT_EQ(out[1], -5);
    *c.at(2) = 9;
    EXPECT_EQ(c.z, 9);

    EXPECT_FALSE(a != Vector(1, 2, 3));
    // Any difference, even 1e-7 in one component, makes them unequal: no tolerance is used.
    EXPECT_TRUE(a != Vector(1, 2, 3.0000001));
    // NaN compares unequal to everything, yet != reports false here, so a component pair with NaN
    // does not count as a difference.
    EXPECT_FALSE(Vector(nan, 2, 3) != a) << "an unordered pair counts as equal";
}

}  // namespace
