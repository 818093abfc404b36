#include "landscape/fresnel.h"

#include <cmath>

namespace {

// A float squared and rounded once is the value raised to the power 2, as the term is defined,
// and it is even in its argument, so neither angle's order matters.
float square(float v) {
    return v * v;
}

}  // namespace

float fresnel(float incidence, float refraction) {
    // Along the normal both quotients below would be 0 / 0.
    if (incidence == 0 && refraction == 0) return 0;
    const float d = incidence - refraction, s = incidence + refraction;
    return 0.5f *
           (square(std::sin(d)) / square(std::sin(s)) + square(std::tan(d)) / square(std::tan(s)));
}
