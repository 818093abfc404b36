// The suite's random generator: the minimal-standard multiplicative congruential generator
// (multiplier 16807, modulus 2^31 - 1) with one state word per module.
#pragma once

#include <cstdint>

// The state becomes seed XOR 123459876, so the seed 0 gives the state the generator starts in.
// The seed 123459876 gives state 0, where the generator stays and answers 0.
void seedRandom(int seed);

// One step; the upper bits of the state, 0..32767.
std::uint32_t nextRandom();
