#include "host/offscreen_gl.h"

#include <gtest/gtest.h>

#include "library/platform/platform.h"

namespace {

// What a module draws through its platform layer lands in the current area, and reads back with
// its rows from the top.
TEST(OffscreenGL, CallsThroughThePlatformLayerDrawIntoTheCurrentArea) {
    std::string why;
    std::unique_ptr<OffscreenGL> area = OffscreenGL::make(4, 2, why);
    if (area == nullptr) GTEST_SKIP() << "no OpenGL here: " << why;
    ASSERT_TRUE(area->makeCurrent());
    namespace gl = platform::gl;
    gl::clearColor(0, 0, 1, 1);
    gl::clear(gl::colorBufferBit);
    // Bottom row red, green; top row white, grey: drawn from the bottom-left corner.
    const unsigned char pixels[] = {255, 0,   0,   255, 0, 255, 0, 255,
                                    255, 255, 255, 255, 9, 9,   9, 255};
    gl::drawPixels(2, 2, gl::rgba, gl::unsignedByte, pixels);
    gl::flush();
    const std::vector<std::uint8_t> rgb = area->readRGB();
    area->release();

    const std::vector<std::uint8_t> expected = {
        255, 255, 255, 9, 9,   9, 0, 0, 255, 0, 0, 255,  // the top row
        255, 0,   0,   0, 255, 0, 0, 0, 255, 0, 0, 255};
    EXPECT_EQ(rgb, expected);
}

}  // namespace
