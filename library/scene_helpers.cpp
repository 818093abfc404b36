#include "library/scene_helpers.h"

#include <cmath>

namespace {
constexpr double halfPi = 3.141592653589793 * 0.5;

// Straight up or down when the direction has no horizontal part.
float verticalPitch(float y) {
    if (y == 0) return 0;
    return static_cast<float>(y >= 0 ? halfPi : -halfPi);
}
}  // namespace

// ---- Heading and pitch of a direction ---------------------------------------------------------

void heading(float x, float /*y*/, float z, float* h) {
    if (h == nullptr) return;
    if (x == 0 && z == 0) {
        *h = 0;
    } else if (z == 0) {
        *h = static_cast<float>(x < 0 ? halfPi : -halfPi);
    } else {
        const double t = std::atan(static_cast<double>(x) / z);
        *h = static_cast<float>(z < 0 ? 3.141592653589793 - t : -t);
    }
}

void headingPitch(float x, float y, float z, float* h, float* p) {
    if (h == nullptr || p == nullptr) return;
    heading(x, y, z, h);
    if (x == 0 && z == 0) {
        *p = verticalPitch(y);
        return;
    }
    const double r = std::sqrt(static_cast<double>(x) * x + static_cast<double>(z) * z);
    *p = r != 0 ? static_cast<float>(std::atan(y / r)) : verticalPitch(y);
}
