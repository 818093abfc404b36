// Tiny image files for the tests, written into the test's temporary folder and removed when the
// test ends, so that no binary fixture lives in the repository.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "tests/temporary_path.h"

enum class ImageFormat { png, tga, jpeg, bmp };

// An image file of width x height pixels given as RGB bytes, rows from the top.
class ImageFile {
public:
    ImageFile(const std::string& name, int width, int height, const std::vector<unsigned char>& rgb,
              ImageFormat format = ImageFormat::png)
        : path(temporaryPath(name)) {
        const char* file = path.c_str();
        const void* pixels = rgb.data();
        switch (format) {
            case ImageFormat::png:
                stbi_write_png(file, width, height, 3, pixels, width * 3);
                break;
            case ImageFormat::tga:
                stbi_write_tga_with_rle = 0;
                stbi_write_tga(file, width, height, 3, pixels);
                break;
            case ImageFormat::jpeg:
                stbi_write_jpg(file, width, height, 3, pixels, 95);
                break;
            case ImageFormat::bmp:
                stbi_write_bmp(file, width, height, 3, pixels);
                break;
        }
    }
    ~ImageFile() { std::remove(path.c_str()); }
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    std::string path;
};

// A file that exists but holds no image.
class NotAnImageFile {
public:
    explicit NotAnImageFile(const std::string& name) : path(temporaryPath(name)) {
        if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fputs("not an image", file);
            std::fclose(file);
        }
    }
    ~NotAnImageFile() { std::remove(path.c_str()); }

    std::string path;
};
