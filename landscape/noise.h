// Gradient noise over the integer lattice and its fractal sums.
#pragma once

#include <memory>

#include "library/vector.h"

namespace textures {

// Gradient noise at p, in about -1.5 .. 1.5 and 0 at every lattice point. The first call in a
// module builds the tables, which reseeds the random generator. A non-finite coordinate gives 0.
double noise(const Vector& p);

// Fills the gradient and permutation tables from the random generator with the noise seed.
void buildNoiseTables();

}  // namespace textures

// The octaves of a fractal sum: frequency lacunarity^i and weight frequency^-H, the weights
// divided by the sum of their squares.
struct FractalTable {
    int count = 0;
    std::unique_ptr<double[]> weights;
    std::unique_ptr<double[]> frequencies;
};

// A negative count of octaves builds a table of none.
FractalTable* fractalTableCreate(double lacunarity, double H, int octaves);
// A table of its own with the same octaves, weights and frequencies; null for null.
FractalTable* fractalTableCopy(const FractalTable* t);
// Accepts null.
void fractalTableFree(FractalTable* t);
// The weighted octaves of the noise at p; 0 for a table of no octaves or no table at all.
double fractalSum(const FractalTable* t, const Vector& p);
