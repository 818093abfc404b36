// An offscreen OpenGL drawing area of one size with a context of its own: desktop OpenGL in a
// profile that takes the 1.1 calls a module's OpenGL control makes. While it is current, the
// module's calls, which reach OpenGL through the module's own library, draw into it. One Windows
// and one POSIX source implement it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OffscreenGL {
public:
    // Null when the machine gives no OpenGL; why then says what was missing.
    static std::unique_ptr<OffscreenGL> make(int width, int height, std::string& why);
    ~OffscreenGL();
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    // On this thread; release leaves no context current.
    bool makeCurrent();
    void release();
    // While current: the area as drawn so far, rows from the top, R, G, B.
    std::vector<std::uint8_t> readRGB();

    int width() const { return areaWidth; }
    int height() const { return areaHeight; }

    struct Context;

private:
    OffscreenGL(std::unique_ptr<Context> made, int width, int height);

    std::unique_ptr<Context> context;
    int areaWidth;
    int areaHeight;
};

// Rows of RGBA bytes from the bottom, as OpenGL reads them back, to rows of RGB from the top.
std::vector<std::uint8_t> topDownRGB(const std::vector<std::uint8_t>& bottomUpRGBA, int width,
                                     int height);
