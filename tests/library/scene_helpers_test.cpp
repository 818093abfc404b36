#include "library/scene_helpers.h"

#include <gtest/gtest.h>

namespace {

constexpr float pi = 3.14159265358979f;

TEST(SceneHelpers, HeadingAndPitchOfADirection) {
    const struct {
        float x, y, z;
        float heading, pitch;
    } cases[] = {
        {0, 5, 1, 0, 1.373400766f},  // y plays no part in the heading
        {1, 0, 0, -pi / 2, 0},
        {-1, 0, 0, pi / 2, 0},
        {0, 0, -1, pi, 0},
        {1, 0, -1, pi + pi / 4, 0},
        {1, 0, 1, -pi / 4, 0},
        {0, 1, 0, 0, pi / 2},
        {0, -2, 0, 0, -pi / 2},
        {0, 0, 0, 0, 0},
        {3, 4, -4, pi + 0.643501109f, 0.6747409422f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
        float h = -9, p = -9;
        heading(c.x, c.y, c.z, &h);
        EXPECT_FLOAT_EQ(h, c.heading);
        h = -9;
        headingPitch(c.x, c.y, c.z, &h, &p);
        EXPECT_FLOAT_EQ(h, c.heading);
        EXPECT_FLOAT_EQ(p, c.pitch);
    }
    float h = -9;
    heading(1, 0, 1, nullptr);
    headingPitch(1, 0, 1, &h, nullptr);
    EXPECT_EQ(h, -9) << "nothing is written without both outputs";
}

}  // namespace
