// The water subsystem's two deterministic noises. latticeNoise is a smooth gradient noise over
// the integer lattice, the stuff every ocean wave is shaped from; hashNoise turns five numbers
// into a value that depends on them alone, for scattering sample directions. Both draw from the
// suite's random generator and reseed it at every use, so nothing that ran before changes their
// results, and nothing after them may rely on the generator's earlier state.
#pragma once

#include <cstdint>

#include "library/vector.h"

constexpr int latticeSize = 256;

// Not a permutation: some values repeat, and the noise's look depends on exactly these.
extern const std::uint8_t latticeHashTable[latticeSize];

// table[(i + table[(j + table[k]) mod 256]) mod 256] in byte arithmetic: only the low 8 bits of
// each argument count, negative ones too.
std::uint8_t latticeHash(int i, int j, int k);

struct LatticeGradient {
    float x, y, z;
};

// The module's gradients, spread evenly over the sphere: all zero until the module's first
// latticeNoise call builds them from the gradient seed, then kept until it unloads.
const LatticeGradient* latticeGradients();

// The noise at p: 0 at every lattice point, periodic by 256 along each axis, neither offset nor
// scaled. The first call in a module builds the gradients, which reseeds the generator. A
// non-finite coordinate gives 0.
float latticeNoise(const Vector& p);

// latticeNoise(p) for a p.y that is a whole number, bit for bit: the y weight is then 0, so the
// four corners of the far y layer add exactly nothing, and they are not visited. The ocean's
// waves and calm patches lie in such layers.
float latticeNoiseAtWholeY(const Vector& p);

// One of the 1000 values -1, -0.998, ..., 0.998, fixed by the five inputs alone. A non-finite
// input gives 0.
double hashNoise(double a, double b, double c, float u, float v);

// (hashNoise(p, u, 1), hashNoise(p, u, 2), hashNoise(p, u, 3)), drawn in that order.
Vector hashNoiseVector(Vector p, float u);

// hashNoiseVector(p, u) for one point and many u, as a blurred bundle draws its rays: the point's
// three terms are drawn once, and the components' own terms (v = 1, 2, 3) once per module. The
// same bits as hashNoiseVector.
class HashNoiseBundle {
public:
    explicit HashNoiseBundle(const Vector& p);
    Vector at(float u) const;

private:
    double a = 0, b = 0, c = 0;
    bool finite;
};
