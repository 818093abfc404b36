#include "host/picture.h"

#include <stdexcept>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

void writePng(const std::string& path, const FrameBuffers& frame) {
    if (frame.width <= 0 || frame.height <= 0) {
        throw std::runtime_error(path + ": an empty frame makes no picture");
    }
    std::vector<unsigned char> rgb;
    rgb.reserve(std::size_t(frame.width) * frame.height * 3);
    for (std::size_t i = 0; i < frame.rgba.size(); i += 4) {
        rgb.insert(rgb.end(), frame.rgba.begin() + i, frame.rgba.begin() + i + 3);
    }
    if (stbi_write_png(path.c_str(), frame.width, frame.height, 3, rgb.data(), frame.width * 3) ==
        0) {
        throw std::runtime_error(path + ": cannot write the picture");
    }
}
