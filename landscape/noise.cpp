#include "landscape/noise.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "landscape/random.h"

namespace {

// ---- Module-wide tables, built on the first noise call ----------------------------------------

constexpr int latticeSize = 256;
constexpr int latticeMask = latticeSize - 1;
// Doubled (and two more), so every lookup P[i + b] and G[b + bz] stays in the table unwrapped.
constexpr int tableSize = latticeSize + latticeSize + 2;

int noiseSeed = 665;
unsigned char tablesPending = 1;
float gradients[tableSize][3];
int permutation[tableSize];

// ---- Lattice arithmetic, in single precision as the noise has always been computed ------------

// One axis of p: the lattice cell and the fractions to its two corners.
struct Axis {
    int b0, b1;
    float r0, r1;
};

Axis latticeAxis(double a) {
    // Offset so that coordinates above -10000 truncate to their floor.
    double t = a + 10000.0;
    // Beyond an int the coordinate is reduced by whole periods of the lattice first: exact in
    // double, so the cell and the fraction are what an unbounded integer would give.
    if (!(std::fabs(t) < 2147483648.0)) t = std::fmod(t, double(latticeSize));
    const int n = static_cast<int>(t);
    const int b0 = n & latticeMask;
    const float r0 = static_cast<float>(t - n);
    return {b0, (b0 + 1) & latticeMask, r0, r0 - 1.0f};
}

float sCurve(float r) {
    return r * r * (3.0f - 2.0f * r);
}

float lerp(float w, float a, float b) {
    return a + w * (b - a);
}

float dot(const float g[3], float u, float v, float w) {
    return u * g[0] + v * g[1] + w * g[2];
}

double randomComponent() {
    return (static_cast<int>(nextRandom() & 0x1FF) - 256) / 256.0;
}

}  // namespace

// ---- Gradient noise ---------------------------------------------------------------------------

void textures::buildNoiseTables() {
    seedRandom(noiseSeed);
    // Unit gradients, uniform over directions: candidates outside the unit ball are drawn anew.
    // The noise seed never accepts the zero vector.
    for (int k = 0; k < latticeSize; ++k) {
        double x, y, z, s;
        do {
            x = randomComponent();
            y = randomComponent();
            z = randomComponent();
            s = x * x + y * y + z * z;
        } while (s > 1);
        const double length = std::sqrt(s);
        gradients[k][0] = static_cast<float>(x / length);
        gradients[k][1] = static_cast<float>(y / length);
        gradients[k][2] = static_cast<float>(z / length);
    }
    for (int k = 0; k < latticeSize; ++k) permutation[k] = k;
    for (int k = latticeMask; k > 0; --k) {
        std::swap(permutation[k], permutation[nextRandom() & latticeMask]);
    }
    for (int i = 0; i < tableSize - latticeSize; ++i) {
        permutation[latticeSize + i] = permutation[i];
        std::copy_n(gradients[i], 3, gradients[latticeSize + i]);
    }
}

double textures::noise(const Vector& p) {
    if (tablesPending) {
        tablesPending = 0;
        buildNoiseTables();
    }
    if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))) return 0;

    const Axis x = latticeAxis(p.x), y = latticeAxis(p.y), z = latticeAxis(p.z);
    const int i = permutation[x.b0], j = permutation[x.b1];
    const int b00 = permutation[i + y.b0], b10 = permutation[j + y.b0];
    const int b01 = permutation[i + y.b1], b11 = permutation[j + y.b1];
    const float sx = sCurve(x.r0), sy = sCurve(y.r0), sz = sCurve(z.r0);

    // The four corners of one z layer of the cell, blended in x, then in y.
    const auto layer = [&](int bz, float rz) {
        const float a = lerp(sx, dot(gradients[b00 + bz], x.r0, y.r0, rz),
                             dot(gradients[b10 + bz], x.r1, y.r0, rz));
        const float b = lerp(sx, dot(gradients[b01 + bz], x.r0, y.r1, rz),
                             dot(gradients[b11 + bz], x.r1, y.r1, rz));
        return lerp(sy, a, b);
    };
    return lerp(sz, layer(z.b0, z.r0), layer(z.b1, z.r1)) * 1.5;
}

// ---- Fractal sums -----------------------------------------------------------------------------

FractalTable* fractalTableCreate(double lacunarity, double H, int octaves) {
    auto t = std::make_unique<FractalTable>();
    t->count = std::max(octaves, 0);
    t->weights = std::make_unique<double[]>(t->count);
    t->frequencies = std::make_unique<double[]>(t->count);
    double sumOfSquares = 0;
    for (int i = 0; i < t->count; ++i) {
        t->frequencies[i] = std::pow(lacunarity, i);
        t->weights[i] = std::pow(t->frequencies[i], -H);
        sumOfSquares += t->weights[i] * t->weights[i];
    }
    // By the sum of the squares, not its root: every scene was tuned to the range this gives.
    for (int i = 0; i < t->count; ++i) t->weights[i] /= sumOfSquares;
    return t.release();
}

FractalTable* fractalTableCopy(const FractalTable* t) {
    if (t == nullptr) return nullptr;
    auto copy = std::make_unique<FractalTable>();
    copy->count = t->count;
    copy->weights = std::make_unique<double[]>(t->count);
    copy->frequencies = std::make_unique<double[]>(t->count);
    std::copy_n(t->weights.get(), t->count, copy->weights.get());
    std::copy_n(t->frequencies.get(), t->count, copy->frequencies.get());
    return copy.release();
}

void fractalTableFree(FractalTable* t) {
    delete t;
}

double fractalSum(const FractalTable* t, const Vector& p) {
    if (!t) return 0;
    double result = 0;
    for (int i = 0; i < t->count; ++i) {
        result += textures::noise(p * t->frequencies[i]) * t->weights[i];
    }
    return result;
}
