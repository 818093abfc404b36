/*
 * Writes PNG files from a render's frame buffers or from a panel picture. Both paths go through
 * writeRgb, which refuses an empty size, encodes with stb into memory and hands the bytes to
 * writeWholeFile.
 */
#include "host/picture.h"

#include <stdexcept>
#include <vector>

#include "host/output_file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {
// stb calls this once for each piece of encoded output; the context is the byte vector writeRgb
// passes in.
void appendBytes(void* context, void* data, int size) {
    auto& png = *static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    png.insert(png.end(), bytes, bytes + size);
}

// Encoded whole in memory first, so that the file is written in one piece or not at all.
void writeRgb(const std::string& path, int width, int height, const unsigned char* rgb) {
    if (width <= 0 || height <= 0) {
        throw std::runtime_error(path + ": an empty frame makes no picture");
    }
    std::vector<unsigned char> png;
    // Three channels per pixel and a row stride of width times three; stb answers 0 on failure.
    if (stbi_write_png_to_func(appendBytes, &png, width, height, 3, rgb, width * 3) == 0) {
        throw std::runtime_error("cannot encode the picture " + path);
    }
    writeWholeFile(path, png.data(), png.size(), "picture");
}
}  // namespace

void writePng(const std::string& path, const FrameBuffers& frame) {
    std::vector<unsigned char> rgb;
    rgb.reserve(std::size_t(frame.width) * frame.height * 3);
    // Keeps the first three bytes of each four-byte pixel and drops the fourth: a 2 x 1 frame of 8
    // bytes gives 6.
    for (std::size_t i = 0; i < frame.rgba.size(); i += 4) {
        rgb.insert(rgb.end(), frame.rgba.begin() + i, frame.rgba.begin() + i + 3);
    }
    writeRgb(path, frame.width, frame.height, rgb.data());
}

void writePng(const std::string& path, const PanelPicture& picture) {
    writeRgb(path, picture.width(), picture.height(), picture.rgb().data());
}
