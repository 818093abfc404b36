/*
 * These tests drive the shared generator: seedRandom XORs the seed with 123459876 to set the
 * state, and each nextRandom steps the state and returns it shifted right by 16 bits. Each test
 * seeds first, so no test depends on the state another test leaves behind.
 */
#include "landscape/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Returns count successive values of the shared generator, which moves its state on by count
// steps.
std::vector<std::uint32_t> draws(int count) {
    std::vector<std::uint32_t> values;
    for (int i = 0; i < count; ++i) values.push_back(nextRandom());
    return values;
}

}  // namespace

// Park and Miller's check value: from state 1, the 10000th state is 1043618065; the answers are
// its upper 15 bits.
TEST(Random, MinimalStandardSequenceFromStateOne) {
    // XORing 1 with the mask leaves a state of exactly 1, so the sequence begins at the published
    // starting point.
    seedRandom(1 ^ 123459876);
    const std::vector<std::uint32_t> values = draws(10000);
    EXPECT_EQ(values[0], 16807u >> 16);
    EXPECT_EQ(values[1], 282475249u >> 16);
    EXPECT_EQ(values[2], 1622650073u >> 16);
    EXPECT_EQ(values[9999], 1043618065u >> 16);
}

TEST(Random, SeedsAreMaskedIntoTheState) {
    struct Case {
        const char* what;
        int seed;
        std::vector<std::uint32_t> first;
    };
    const Case cases[] = {
        {"seed 0 gives the starting state 123459876", 0, {7948, 441, 12554}},
        {"a negative seed gives a negative state that steps cleanly", -1, {24818, 28016, 28221}},
        {"the mask itself gives state 0, which stays", 123459876, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seedRandom(c.seed);
        // A state of 0 is a fixed point of the multiplicative step, so every draw from it stays 0.
        EXPECT_EQ(draws(3), c.first);
    }
}
