// The camera a pixel filter rebuilds, for tests that work its rays out in plain maths: over a
// frame of the given size, unturned but for its pitch.
#pragma once

#include <cmath>

#include "library/pixel_camera.h"

inline PixelCamera plainCamera(int width, int height, double pitch = 0, float zoom = 1) {
    PixelCamera camera;
    camera.frameWidth = width;
    camera.frameHeight = height;
    camera.aspect = static_cast<float>(double(width) / height);
    camera.zoom = zoom;
    camera.sinPitch = static_cast<float>(std::sin(pitch));
    camera.cosPitch = static_cast<float>(std::cos(pitch));
    return camera;
}
