/*
 * Reads the current area back and turns OpenGL's bottom-up RGBA rows into top-down RGB rows.
 */
#include "host/offscreen_gl.h"

#include <GL/gl.h>

std::vector<std::uint8_t> OffscreenGL::readRGB() {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(areaWidth) * areaHeight * 4);
    // All queued drawing is finished before the pixels are read.
    glFinish();
    // Rows land packed, width × 4 bytes apart, as the buffer's size assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, areaWidth, areaHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return topDownRGB(rgba, areaWidth, areaHeight);
}

std::vector<std::uint8_t> topDownRGB(const std::vector<std::uint8_t>& bottomUpRGBA, int width,
                                     int height) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // Output row y comes from input row height − 1 − y: with height 3, row 0 comes from row 2.
        const std::uint8_t* from =
            bottomUpRGBA.data() + static_cast<std::size_t>(height - 1 - y) * width * 4;
        std::uint8_t* to = rgb.data() + static_cast<std::size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            to[3 * x] = from[4 * x];
            to[3 * x + 1] = from[4 * x + 1];
            to[3 * x + 2] = from[4 * x + 2];
        }
    }
    return rgb;
}
