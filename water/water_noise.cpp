#include "water/water_noise.h"

#include <cmath>

#include "landscape/random.h"

const std::uint8_t latticeHashTable[latticeSize] = {
    49,  221, 224, 236, 249, 238, 173, 203, 211, 65,  85,  51,  186, 113, 84,  195,  //
    161, 54,  214, 7,   183, 149, 29,  73,  232, 84,  36,  170, 167, 177, 130, 114,  //
    235, 84,  144, 165, 119, 129, 206, 215, 95,  146, 131, 64,  200, 165, 164, 19,   //
    239, 146, 247, 12,  109, 32,  120, 72,  185, 120, 252, 90,  238, 217, 20,  155,  //
    206, 142, 52,  193, 7,   29,  21,  180, 182, 194, 87,  157, 42,  27,  107, 63,   //
    234, 37,  176, 138, 249, 103, 220, 109, 88,  109, 158, 237, 205, 120, 130, 116,  //
    227, 116, 20,  107, 50,  42,  72,  10,  224, 183, 25,  111, 104, 61,  113, 238,  //
    154, 216, 73,  169, 228, 212, 17,  96,  207, 29,  82,  138, 204, 246, 146, 164,  //
    49,  238, 120, 201, 127, 16,  48,  131, 230, 91,  17,  225, 11,  114, 125, 201,  //
    8,   148, 9,   144, 180, 205, 222, 200, 38,  110, 96,  89,  116, 188, 13,  212,  //
    192, 229, 167, 3,   118, 56,  149, 197, 207, 148, 135, 24,  154, 33,  89,  120,  //
    59,  63,  58,  104, 244, 188, 13,  78,  99,  74,  15,  131, 76,  48,  186, 171,  //
    153, 63,  234, 66,  159, 8,   63,  120, 163, 76,  194, 63,  157, 180, 203, 162,  //
    59,  194, 34,  88,  41,  8,   100, 153, 144, 152, 168, 48,  221, 187, 99,  210,  //
    195, 230, 137, 174, 131, 233, 245, 69,  107, 106, 11,  124, 156, 146, 156, 239,  //
    17,  6,   9,   137, 221, 25,  172, 82,  180, 64,  115, 135, 173, 198, 206, 240,  //
};

namespace {

// ---- Module-wide gradients, built on the first latticeNoise call ------------------------------

constexpr int latticeMask = latticeSize - 1;
const int gradientSeed = 665;
bool gradientsBuilt = false;
LatticeGradient gradients[latticeSize];

// Two draws per gradient: z steps from 1 down to -0.9998 by 0.0002 and the angle about z over
// [0, 2 pi), so the gradients cover the sphere evenly.
void buildGradients() {
    seedRandom(gradientSeed);
    for (LatticeGradient& g : gradients) {
        const double z = 1 - (nextRandom() % 10000) * 0.0002;
        const double r = std::sqrt(1 - z * z);
        const double angle = (nextRandom() % 10000) * 0.0001 * 3.1415927 * 2;
        g = {static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle)),
             static_cast<float>(z)};
    }
    gradientsBuilt = true;
}

// ---- Lattice arithmetic: fractions and weights in single precision, as the waves were tuned ---

// One axis of p: the low 8 bits of its cell, the fractions to the cell's two corners and the
// s-curve weight.
struct Axis {
    int cell;
    float f0, f1, s;
};

Axis latticeAxis(double a) {
    // Only the low 8 bits of the cell reach the hash: beyond an int they are found in double,
    // which holds every whole number there exactly.
    int cell;
    float f0;
    if (std::fabs(a) < 2147483647.0) {
        cell = static_cast<int>(a);  // toward zero, then down for a negative fraction
        if (a < cell) --cell;
        f0 = static_cast<float>(a - cell);
    } else {
        const double floor = std::floor(a);
        cell = static_cast<int>(std::fmod(floor, double(latticeSize)));
        f0 = static_cast<float>(a - floor);
    }
    return {cell & latticeMask, f0, f0 - 1.0f, (3.0f - 2.0f * f0) * f0 * f0};
}

float lerp(float t, float lo, float hi) {
    return lo + t * (hi - lo);
}

float dot(const LatticeGradient& g, float fx, float fy, float fz) {
    return g.x * fx + g.y * fy + g.z * fz;
}

// ---- Hash noise -------------------------------------------------------------------------------

// The generator reseeded from q's binary mantissa and exponent, and its first draw.
std::uint32_t drawFor(double q) {
    int exponent = 0;
    const double mantissa = std::frexp(q, &exponent);
    seedRandom(exponent - static_cast<int>(mantissa * -2000));
    return nextRandom();
}

double spread(std::uint32_t n) {
    return (n % 1000) * 0.002 - 1;
}

// The terms of a, b, c and u, which every component of a hash vector shares.
struct HashTerms {
    double a, b, c, u;
};

HashTerms hashTerms(double a, double b, double c, float u) {
    return {spread(drawFor(a)), spread(drawFor(b)), spread(drawFor(c)), spread(drawFor(u))};
}

// The value from the terms of a, b, c, u and v.
double hashFromTerms(const HashTerms& t, double vTerm) {
    // Summed in this order: another order rounds differently and picks another seed.
    const double s = vTerm + t.u + t.c + t.b + t.a;
    return spread(drawFor(s));
}

double hashFromTerms(const HashTerms& t, float v) {
    return hashFromTerms(t, spread(drawFor(v)));
}

bool allFinite(double a, double b, double c, float u) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(u);
}

}  // namespace

std::uint8_t latticeHash(int i, int j, int k) {
    // Unsigned, so a negative index wraps by its low 8 bits and never indexes before the table.
    const auto low = [](unsigned v) { return v & latticeMask; };
    return latticeHashTable[low(
        unsigned(i) + latticeHashTable[low(unsigned(j) + latticeHashTable[low(unsigned(k))])])];
}

const LatticeGradient* latticeGradients() {
    return gradients;
}

float latticeNoise(const Vector& p) {
    if (!gradientsBuilt) buildGradients();
    if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))) return 0;

    const Axis x = latticeAxis(p.x), y = latticeAxis(p.y), z = latticeAxis(p.z);
    // latticeHash of the eight corners, its inner lookups shared: the two z cells, then the
    // four (y, z) pairs, then a gradient per corner.
    const auto wrap = [](int v) { return v & latticeMask; };
    const int hz[2] = {latticeHashTable[z.cell], latticeHashTable[wrap(z.cell + 1)]};
    int hyz[2][2];
    for (int b = 0; b < 2; ++b) {
        for (int c = 0; c < 2; ++c) hyz[b][c] = latticeHashTable[wrap(y.cell + b + hz[c])];
    }
    const float fy[2] = {y.f0, y.f1}, fz[2] = {z.f0, z.f1};
    // The cell's corners, blended along x, then y (near z layer, then far), then z.
    const auto alongX = [&](int b, int c) {
        const LatticeGradient& g0 = gradients[latticeHashTable[wrap(x.cell + hyz[b][c])]];
        const LatticeGradient& g1 = gradients[latticeHashTable[wrap(x.cell + 1 + hyz[b][c])]];
        return lerp(x.s, dot(g0, x.f0, fy[b], fz[c]), dot(g1, x.f1, fy[b], fz[c]));
    };
    const float x00 = alongX(0, 0), x10 = alongX(1, 0), x01 = alongX(0, 1), x11 = alongX(1, 1);
    return lerp(z.s, lerp(y.s, x00, x10), lerp(y.s, x01, x11));
}

float latticeNoiseAtWholeY(const Vector& p) {
    if (!gradientsBuilt) buildGradients();
    if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))) return 0;

    const Axis x = latticeAxis(p.x), y = latticeAxis(p.y), z = latticeAxis(p.z);
    const auto wrap = [](int v) { return v & latticeMask; };
    const int hz[2] = {latticeHashTable[z.cell], latticeHashTable[wrap(z.cell + 1)]};
    const int hy[2] = {latticeHashTable[wrap(y.cell + hz[0])],
                       latticeHashTable[wrap(y.cell + hz[1])]};
    const float fz[2] = {z.f0, z.f1};
    // The near layer's corners, blended as latticeNoise blends them; its blend in y with the far
    // layer, lo + 0 (hi - lo), is lo.
    const auto alongX = [&](int c) {
        const LatticeGradient& g0 = gradients[latticeHashTable[wrap(x.cell + hy[c])]];
        const LatticeGradient& g1 = gradients[latticeHashTable[wrap(x.cell + 1 + hy[c])]];
        return lerp(x.s, dot(g0, x.f0, y.f0, fz[c]), dot(g1, x.f1, y.f0, fz[c]));
    };
    return lerp(z.s, alongX(0), alongX(1));
}

double hashNoise(double a, double b, double c, float u, float v) {
    // frexp gives an infinity no usable exponent, and a NaN's mantissa no integer.
    if (!(allFinite(a, b, c, u) && std::isfinite(v))) return 0;
    return hashFromTerms(hashTerms(a, b, c, u), v);
}

// Each draw is seeded afresh, so the terms of p and u are drawn once for all three components.
Vector hashNoiseVector(Vector p, float u) {
    if (!allFinite(p.x, p.y, p.z, u)) return {};
    const HashTerms terms = hashTerms(p.x, p.y, p.z, u);
    const double x = hashFromTerms(terms, 1.0f);
    const double y = hashFromTerms(terms, 2.0f);
    const double z = hashFromTerms(terms, 3.0f);
    return {x, y, z};
}

HashNoiseBundle::HashNoiseBundle(const Vector& p)
    : finite(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) {
    if (!finite) return;
    a = spread(drawFor(p.x));
    b = spread(drawFor(p.y));
    c = spread(drawFor(p.z));
}

Vector HashNoiseBundle::at(float u) const {
    if (!finite || !std::isfinite(u)) return {};
    // Every draw is seeded afresh, so these never change: drawn at the first bundle.
    static const double componentTerm[3] = {spread(drawFor(1.0f)), spread(drawFor(2.0f)),
                                            spread(drawFor(3.0f))};
    const HashTerms terms{a, b, c, spread(drawFor(u))};
    const double x = hashFromTerms(terms, componentTerm[0]);
    const double y = hashFromTerms(terms, componentTerm[1]);
    const double z = hashFromTerms(terms, componentTerm[2]);
    return {x, y, z};
}
