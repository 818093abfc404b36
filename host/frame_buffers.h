// The buffers of one rendered frame, as the renderer fills them and the filter passes read them.
#pragma once

#include <cstdint>
#include <vector>

struct FrameBuffers {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;     // 4 bytes per pixel, rows top to bottom
    std::vector<float> depth;           // distance from the camera to the primary hit
    std::vector<std::uint8_t> special;  // one byte per pixel, set per surface

    FrameBuffers() = default;
    FrameBuffers(int w, int h, float background = 0.0f)
        : width(w > 0 ? w : 0),
          height(h > 0 ? h : 0),
          rgba(std::size_t(width) * height * 4, 0),
          depth(std::size_t(width) * height, background),
          special(std::size_t(width) * height, 0) {}

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    std::size_t index(int x, int y) const { return std::size_t(y) * width + x; }
    std::uint8_t* pixel(int x, int y) { return &rgba[index(x, y) * 4]; }
    const std::uint8_t* pixel(int x, int y) const { return &rgba[index(x, y) * 4]; }
};
