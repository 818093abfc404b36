#include "matter/blurred_trace.h"

#include <cmath>

#include "water/water_noise.h"

namespace {

Color traced(const ShadingSample& sample, const Vector& direction) {
    double at[3];
    direction.get(at);
    double colour[3] = {0, 0, 0};
    if (sample.trace != nullptr) sample.trace(sample.worldPosition, at, colour);
    return {static_cast<float>(colour[0]), static_cast<float>(colour[1]),
            static_cast<float>(colour[2]), unitScale};
}

}  // namespace

Color blurredTrace(bool blur, std::uint16_t n, float spread, const ShadingSample& sample,
                   const Vector& R) {
    if (!blur) return traced(sample, R);

    // A spread from a damaged block or an envelope must not send NaN directions to the host.
    if (!std::isfinite(spread)) spread = 0;
    const double t = std::tan(spread * 3.141592653589793 * 0.005555555555555556);
    // The jitter of ray i is hashNoiseVector(object position, i): the position's share of it is
    // drawn once for the whole bundle.
    const HashNoiseBundle jitter(
        Vector(sample.objectPosition[0], sample.objectPosition[1], sample.objectPosition[2]));
    Color sum(0, 0, 0, unitScale);
    for (std::uint16_t i = 0; i < n; ++i) {
        Vector j = jitter.at(static_cast<float>(i));
        // Not normalised: the jitter's length, up to the square root of 3, scales the offset.
        if (j.dot(R) < 0) j = j * -1.0;
        Vector d = R + j * t;
        d.normalize();
        sum += traced(sample, d);
    }
    Color average;
    return sum.divide(average, static_cast<float>(n));
}
