#include "landscape/random.h"

namespace {

constexpr int seedMask = 123459876;

// Module-wide: each module that links the generator has its own.
int randomState = seedMask;

}  // namespace

void seedRandom(int seed) {
    randomState = seed ^ seedMask;
}

std::uint32_t nextRandom() {
    // Schrage's factorisation of 16807 x state mod (2^31 - 1): no product leaves 32 bits, and
    // any state, even a negative one from a negative seed, steps without overflow into
    // 0 .. 2^31 - 2.
    const int q = randomState / 127773;
    const int r = randomState - q * 127773;
    randomState = 16807 * r - 2836 * q;
    if (randomState < 0) randomState += 2147483647;
    return static_cast<std::uint32_t>(randomState) >> 16;
}
