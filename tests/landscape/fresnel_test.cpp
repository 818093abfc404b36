#include "landscape/fresnel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "landscape/refraction.h"

namespace {

constexpr float pi = 3.14159265f;

float degrees(float d) {
    return d * pi / 180;
}

// The angle of refraction by Snell's law, in single precision as the callers work it.
float refracted(float incidence, float n) {
    return std::asin(std::sin(incidence) / n);
}

}  // namespace

TEST(Fresnel, EdgeCases) {
    EXPECT_EQ(fresnel(0, 0), 0.0f);
    // Equal angles: the same index on both sides, the ray goes straight on.
    for (float a : {0.3f, 1.0f, 1.5f}) EXPECT_EQ(fresnel(a, a), 0.0f) << a;
    // Brewster's angle for water: incidence + refraction = 90 degrees, so only the sine
    // quotient remains, halved.
    const float brewster = std::atan(1.33f);
    const float t = refracted(brewster, 1.33f);
    const double sd = std::sin(double(brewster) - t), ss = std::sin(double(brewster) + t);
    EXPECT_NEAR(fresnel(brewster, t), 0.5 * sd * sd / (ss * ss), 1e-6);
    // Near normal incidence both polarisations reflect ((n - 1) / (n + 1))^2.
    const float i = 1e-3f;
    EXPECT_NEAR(fresnel(i, refracted(i, 1.5f)), 0.04, 1e-6);
    EXPECT_NEAR(fresnel(i, refracted(i, 1.33f)), std::pow(0.33 / 2.33, 2), 1e-6);
}

TEST(Fresnel, EvenInTheAnglesOrder) {
    for (float i : {0.1f, 0.7f, 1.2f, 1.55f}) {
        const float t = refracted(i, 1.33f);
        EXPECT_EQ(fresnel(i, t), fresnel(t, i)) << i;
    }
}

// The squares as powers of 2 and as products round alike, so one function serves the water
// surface, glass and the refraction routine: the table compares the term with both written out.
TEST(Fresnel, PowersAndProductsAgreeBitForBit) {
    const float pairs[][2] = {{degrees(45), refracted(degrees(45), 1.33f)},
                              {degrees(10), refracted(degrees(10), 1.5f)},
                              {degrees(60), refracted(degrees(60), 1.5f)},
                              {degrees(89), refracted(degrees(89), 1.33f)},
                              {degrees(30), degrees(41.7f)},
                              {1e-4f, 7e-5f},
                              {degrees(48), refracted(degrees(48), 1 / 1.33f)}};
    for (const auto& pair : pairs) {
        const float i = pair[0], t = pair[1];
        SCOPED_TRACE(testing::Message() << i << ", " << t);
        const float d = i - t, s = i + t;
        const float sd = std::sin(d), ss = std::sin(s), td = std::tan(d), ts = std::tan(s);
        const float powers = 0.5f * (std::pow(sd, 2.0f) / std::pow(ss, 2.0f) +
                                     std::pow(td, 2.0f) / std::pow(ts, 2.0f));
        const float products = 0.5f * (sd * sd / (ss * ss) + td * td / (ts * ts));
        EXPECT_EQ(powers, products);
        EXPECT_EQ(fresnel(i, t), powers);
    }
}

// The refraction routine answers the term of the angles it bends the ray by.
TEST(Fresnel, IsTheRefractionRoutinesReflectance) {
    for (double cosine : {0.9, 0.5, 0.1}) {
        ShadingSample s;
        std::memset(&s, 0, sizeof s);
        const double sine = std::sqrt(1 - cosine * cosine);
        s.raySource[0] = sine;
        s.raySource[2] = cosine;
        s.worldNormal[2] = 1;
        s.cosine = cosine;
        Vector out;
        const float thetaI = std::acos(static_cast<float>(cosine));
        const float thetaT = std::asin(std::sin(thetaI) / 1.5f);
        EXPECT_EQ(refract(1, 1.5f, out, s), fresnel(thetaI, thetaT)) << cosine;
    }
}
