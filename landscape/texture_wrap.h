// Repeating a texture: a coordinate wrapped into one period.
#pragma once

namespace textures {

// Thrown by value for a zero period.
enum texture_exception { textureZeroPeriod = 0 };

// a wrapped into the period b: for a positive b the answer lies in [0, b), and a that already
// lies there comes back unchanged. A non-finite a or b has no place in the period and gives 0.
// Throws textureZeroPeriod when b is 0.
float wrap(float a, float b);

}  // namespace textures
