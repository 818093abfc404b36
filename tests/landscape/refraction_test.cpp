#include "landscape/refraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A sample at the origin with the world normal +z, seen from a source in the direction v.
ShadingSample sampleSeenFrom(const Vector& v, double cosine) {
    ShadingSample s;
    std::memset(&s, 0, sizeof s);
    v.get(s.raySource);
    s.worldNormal[2] = 1;
    s.geometricNormal[2] = 1;
    s.cosine = cosine;
    return s;
}

void expectNear(const Vector& actual, const Vector& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

const Vector sixtyDegrees(std::sqrt(0.75), 0, 0.5);

}  // namespace

// Air into glass at 60 degrees: sin t = sin 60 / 1.5, and the unpolarised Fresnel reflectance of
// those two angles, worked in full precision (the routine holds its angles in floats).
TEST(Refract, WorkedRayIntoGlass) {
    ShadingSample s = sampleSeenFrom(sixtyDegrees * 2, 0.5);
    Vector out;
    EXPECT_NEAR(refract(1, 1.5f, out, s), 0.08918671280221276, 1e-6);
    expectNear(out, {-0.5773502691896257, 0, -0.816496580927726}, 1e-6);
    EXPECT_EQ(s.cosine, 0.5);
}

TEST(Refract, EqualIndicesGoStraightOn) {
    ShadingSample s = sampleSeenFrom(sixtyDegrees, 0.5);
    Vector out;
    EXPECT_NEAR(refract(1, 1, out, s), 0, 1e-6);
    expectNear(out, -sixtyDegrees, 1e-6);

    // Indices below 1 count as 1, an unordered one too.
    for (const float low : {0.5f, std::numeric_limits<float>::quiet_NaN()}) {
        Vector raised;
        EXPECT_EQ(refract(low, 0.8f, raised, s), refract(1, 1, out, s));
        EXPECT_EQ(raised.x, out.x);
        EXPECT_EQ(raised.z, out.z);
    }
}

TEST(Refract, TotalInternalReflectionLeavesTheDirection) {
    ShadingSample s = sampleSeenFrom(sixtyDegrees, 0.5);  // 1.5 sin 60 > 1
    Vector out(7, 8, 9);
    EXPECT_EQ(refract(1.5f, 1, out, s), -1.0f);
    EXPECT_EQ(out.x, 7);
    EXPECT_EQ(out.y, 8);
    EXPECT_EQ(out.z, 9);
}

TEST(Refract, HeadOnAboveTheCosineThreshold) {
    const Vector up(0, 0, 1);
    Vector out;
    ShadingSample past = sampleSeenFrom(up * 3, 0.99991);
    EXPECT_EQ(refract(1, 1.5f, out, past), 0.0f);
    EXPECT_EQ(out.z, -1.0);

    // At the threshold itself the general path runs: the reflectance of glass at normal
    // incidence, (0.5 / 2.5)^2.
    ShadingSample at = sampleSeenFrom(up, 0.9999);
    at.worldNormal[1] = std::sqrt(1 - 0.9999 * 0.9999);
    at.worldNormal[2] = 0.9999;
    EXPECT_NEAR(refract(1, 1.5f, out, at), 0.04, 1e-5);
}

TEST(Refract, SeenFromBehindUsesTheGeometricNormal) {
    ShadingSample s = sampleSeenFrom({0, 0, 1}, -0.5);
    s.geometricNormal[1] = 0.6;
    s.geometricNormal[2] = 0.8;
    Vector out;
    EXPECT_NEAR(refract(1, 1, out, s), 0, 1e-6);
    EXPECT_EQ(s.cosine, 0.8);
    expectNear(out, {0, 0, -1}, 1e-6);
}

// A geometric normal pointing straight at the source has no direction along the surface to
// bend towards: the ray goes straight on.
TEST(Refract, HeadOnAfterTheCosineIsRecomputed) {
    for (const double length : {1.0, 1.5}) {  // a longer normal gives a cosine past 1
        SCOPED_TRACE(length);
        ShadingSample s = sampleSeenFrom({0, 0, 2}, -0.5);
        s.geometricNormal[2] = length;
        Vector out;
        EXPECT_EQ(refract(1, 1.5f, out, s), 0.0f);
        EXPECT_EQ(out.x, 0.0);
        EXPECT_EQ(out.y, 0.0);
        EXPECT_EQ(out.z, -1.0);
        EXPECT_EQ(s.cosine, length);
    }
}

TEST(Refract, UnusableCosinesStillGiveFiniteAnswers) {
    ShadingSample unordered = sampleSeenFrom(sixtyDegrees, std::nan(""));
    ShadingSample behind = sampleSeenFrom({0, 0, 1}, -0.5);
    behind.geometricNormal[2] = -2;  // a cosine of -2 with the source
    for (ShadingSample* s : {&unordered, &behind}) {
        Vector out;
        const float r = refract(1, 1.5f, out, *s);
        EXPECT_TRUE(std::isfinite(r));
        EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z));
    }
}
