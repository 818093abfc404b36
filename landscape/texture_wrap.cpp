#include "landscape/texture_wrap.h"

#include <cmath>

namespace {

// The remainder by the exact fmod, moved into [0, b) for a positive b.
float exactWrap(float a, float b) {
    float r = std::fmod(a, b);
    if (r < 0) r += b;
    return r < b ? r : 0;
}

}  // namespace

float textures::wrap(float a, float b) {
    if (b == 0) throw textureZeroPeriod;
    if (!(std::isfinite(a) && std::isfinite(b))) return 0;

    // The quotient truncated in single precision, as textures have always been placed; beyond an
    // int it has no fraction left to keep, and the exact remainder serves.
    const float quotient = a / b;
    float r =
        std::fabs(quotient) < 2147483648.0f ? a - static_cast<int>(quotient) * b : std::fmod(a, b);
    if (r < 0) r += b;
    if (r == b) return 0;  // a tiny negative remainder rounds up onto the period itself
    // Past 2^24 the rounded product can miss by whole periods.
    if (b > 0 && !(r >= 0 && r < b)) return exactWrap(a, b);
    return r;
}
