// The gamma of a module: each case loads the test module afresh, since a module reads VELA_GAMMA
// once and keeps it until it unloads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>

#include "tests/library/loaded_gamma.h"

namespace {

class Gamma : public ::testing::Test {
protected:
    void TearDown() override { setGammaVariable(std::nullopt); }
    StandInHost host;
};

TEST_F(Gamma, TheExponentComesFromTheVariableReadAsAPlainDecimalNumber) {
    const struct {
        const char* what;
        std::optional<std::string> text;
        double exponent;
    } cases[] = {{"unset: the float 0.68", std::nullopt, 0.6800000071525574},
                 {"a number", "2.2", 2.2},
                 {"reads as 0", "0", 1.0},
                 {"no number", "abc", 1.0},
                 {"infinity is no number", "inf", 1.0},
                 {"nan is no number", "nan", 1.0},
                 {"hexadecimal is no number", "0x1p1", 1.0},
                 {"beyond the double's range", "1e999", 1.0},
                 {"below it reads as 0", "1e-999", 1.0},
                 {"a number then text", " +2.5xyz", 2.5},
                 {"negative, used as it is", "-1", -1.0},
                 {"the unset value spelt out", "0.68", 0.68}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setGammaVariable(c.text);
        GammaModule gamma;
        ASSERT_NE(gamma.functions, nullptr);
        EXPECT_DOUBLE_EQ(gamma.encode(0.5f), std::pow(0.5, c.exponent));
        EXPECT_DOUBLE_EQ(gamma.decode(0.5f), std::pow(0.5, 1 / c.exponent));
    }
}

TEST_F(Gamma, WorkedValuesOfEncodeDecodeColourAndBrightness) {
    setGammaVariable("2");
    GammaModule gamma;
    EXPECT_DOUBLE_EQ(gamma.encode(0.5f), 0.25);
    EXPECT_DOUBLE_EQ(gamma.decode(0.25f), 0.5);

    const Color colour(0.5f, 1, 0, 1);
    Color encoded(9, 9, 9, 0);
    EXPECT_EQ(gamma.functions->encodeColor(&encoded, &colour), &encoded);
    EXPECT_EQ(encoded.r, 0.25f);
    EXPECT_EQ(encoded.g, 1);
    EXPECT_EQ(encoded.b, 0);
    EXPECT_EQ(encoded.scale, 1);

    // Decoded 0.5 each, summed to 1.5 with no division by 3, encoded to 2.25.
    const Color grey(0.25f, 0.25f, 0.25f, 0);
    EXPECT_DOUBLE_EQ(gamma.functions->brightness(&grey), 2.25);
    const Color black(0, 0, 0, 0), red(1, 0, 0, 0);
    EXPECT_EQ(gamma.functions->brightness(&black), 0);
    EXPECT_EQ(gamma.functions->brightness(&red), 1);
}

// The tabled bounds hold the encoded float of every argument from a range, one slice or several,
// rising and falling gammas alike, and stay within about a slice's step of it; outside the
// table's range, and for ranges no power can take, they give way to the exact power.
TEST_F(Gamma, TheTabledBoundsHoldTheEncodedFloat) {
    for (const char* text : {"0.68", "1", "2.2", "-1"}) {
        SCOPED_TRACE(text);
        setGammaVariable(std::string(text));
        GammaModule gamma;
        const auto bounds = [&](float lo, float hi) {
            float low = NAN, high = NAN;
            const bool held = gamma.functions->encodeBounds(lo, hi, &low, &high);
            return std::tuple{held, low, high};
        };
        const bool tabled = std::string(text) != "1";
        for (double x = std::ldexp(1.0, -30); x < 1024; x *= 1.00037) {
            for (const double width : {0.0, 1e-6, 0.01}) {
                const float lo = static_cast<float>(x);
                const float hi = static_cast<float>(std::min(x * (1 + width), 1023.9));
                const auto [held, low, high] = bounds(lo, hi);
                ASSERT_TRUE(held) << lo << " to " << hi;
                for (const float v : {lo, static_cast<float>((double(lo) + hi) / 2), hi}) {
                    const float encoded = static_cast<float>(gamma.encode(v));
                    ASSERT_LE(low, encoded) << v;
                    ASSERT_GE(high, encoded) << v;
                }
                if (!tabled) EXPECT_TRUE(low == lo && high == hi);
                if (width == 0) ASSERT_LE(high - low, std::fabs(low) * 4e-3) << lo;
            }
            // Three ranges side by side, each lane as if alone.
            const float lo[4] = {static_cast<float>(x), static_cast<float>(x / 3), 0, 5};
            const float hi[4] = {static_cast<float>(x * 1.01), static_cast<float>(x / 3), 0, 7};
            float low[4], high[4];
            const int held = gamma.functions->encodeBoundsLanes(lo, hi, low, high);
            for (int lane = 0; lane < 3; ++lane) {
                const auto [alone, aloneLow, aloneHigh] = bounds(lo[lane], hi[lane]);
                ASSERT_EQ((held >> lane & 1) != 0, alone) << "lane " << lane << ", " << x;
                if (alone) ASSERT_TRUE(low[lane] == aloneLow && high[lane] == aloneHigh) << lane;
            }
            ASSERT_EQ(held >> 3, 0) << "the fourth lane is left out";
        }
        const struct {
            float lo, hi;
            bool held;
        } ends[] = {{0, 0, true},         {0, 1, false},      {-1, 1, false},
                    {2, 1, false},        {NAN, 1, false},    {1, NAN, false},
                    {1e-10f, 1, !tabled}, {1, 1024, !tabled}, {1, INFINITY, !tabled}};
        for (const auto& e : ends) {
            EXPECT_EQ(std::get<0>(bounds(e.lo, e.hi)), e.held) << e.lo << " to " << e.hi;
        }
        EXPECT_EQ(bounds(0, 0), std::tuple(true, 0.0f, 0.0f));
    }
}

TEST_F(Gamma, ZeroAndOnePassWithoutReadingTheVariableWhichIsThenKept) {
    setGammaVariable("2");
    GammaModule gamma;
    const Color black(0, 0, 0, 0), white(1, 1, 1, 0);
    EXPECT_EQ(gamma.encode(0), 0);
    EXPECT_EQ(gamma.encode(1), 1);
    EXPECT_EQ(gamma.decode(0), 0);
    EXPECT_EQ(gamma.decode(1), 1);
    Color encoded;
    gamma.functions->encodeColor(&encoded, &white);
    EXPECT_EQ(gamma.functions->brightness(&black), 0);

    setGammaVariable("4");  // not read yet: the first input that needs it reads this
    EXPECT_DOUBLE_EQ(gamma.encode(0.5f), 0.0625);
    setGammaVariable("abc");  // read once: kept while the module stays loaded
    EXPECT_DOUBLE_EQ(gamma.encode(0.5f), 0.0625);
}

}  // namespace
