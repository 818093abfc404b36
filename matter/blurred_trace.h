// The reflections and refractions of the material shaders, traced by the shaders themselves: one
// ray, or a bundle of rays jittered over a narrow cone and averaged, which blurs what they show.
#pragma once

#include <cstdint>

#include "library/color.h"
#include "library/host_interface.h"
#include "library/vector.h"

// The colour the sample's trace function sees from its world position along R, in unit scale.
// With blur on, n rays instead, each R bent by a jitter of the sample's object position scaled by
// the tangent of spread (degrees, the cone's half-angle), the average of their colours; n = 0
// gives white. The jitter of a point is the same in every frame. A spread that is not finite
// traces as a spread of 0. The distances the trace answers are not used.
Color blurredTrace(bool blur, std::uint16_t n, float spread, const ShadingSample& sample,
                   const Vector& R);
