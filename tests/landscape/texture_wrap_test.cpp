#include "landscape/texture_wrap.h"

#include <gtest/gtest.h>

#include <limits>

TEST(TextureWrap, IntoOnePeriod) {
    struct Case {
        float a, b, expected;
    };
    const Case cases[] = {
        {-0.25f, 1, 0.75f},
        {2.5f, 1, 0.5f},
        {3, 1, 0},
        {0.5f, 1, 0.5f},
        {-1.5f, 640, 638.5f},
        {-641.5f, 640, 638.5f},
        {-640, 640, 0},
        {-1e-5f, 1, 0.99999f},
        // 640 - 1e-5 rounds to 640 in float: the period itself is no column of the image.
        {-1e-5f, 640, 0},
        {1e10f, 640, 0},  // a quotient of 15625000, exact
        // Past 2^24 the rounded product misses by whole periods; past an int the quotient cannot
        // be truncated at all. Both take the exact remainder.
        {-249625936.0f, 3, 2},
        {-50673044.0f, 3, 1},
        {1e10f, 3, 1},
        {-1e10f, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " by " << c.b);
        EXPECT_EQ(textures::wrap(c.a, c.b), c.expected);
    }
}

TEST(TextureWrap, NonFiniteInputGivesZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(textures::wrap(nan, 640), 0.0f);
    EXPECT_EQ(textures::wrap(-inf, 640), 0.0f);
    EXPECT_EQ(textures::wrap(5, inf), 0.0f);
    EXPECT_EQ(textures::wrap(5, nan), 0.0f);
}

TEST(TextureWrap, ZeroPeriodThrows) {
    for (const float zero : {0.0f, -0.0f}) {
        try {
            textures::wrap(3, zero);
            ADD_FAILURE() << "no exception";
        } catch (textures::texture_exception e) {
            EXPECT_EQ(e, textures::textureZeroPeriod);
        }
    }
}
