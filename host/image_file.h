// Image files as the image list reads them: PNG only, through libpng, into 8-bit RGB.
//
// An image file may come from anywhere, so nothing in it is trusted: a picture wider or taller
// than maxImageSide pixels, or an oversized chunk, is refused before its pixels are allocated; a
// file is read as the decoder goes, no further than its end chunk and never further than a PNG
// file of the picture its header declares can be, so one that is no PNG, or an endless device,
// is refused after its first bytes and never held whole; and any fault in the file is an
// ImageFileError naming the file.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // width x height pixels, rows from the top
};

class ImageFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr int maxImageSide = 16384;

// What the error names as accepted when a file is not one of them.
extern const char* const acceptedImageFormats;

// Grey, palette and alpha pictures of any bit depth come out as RGB: grey is repeated in the
// three channels, alpha is dropped, 16-bit samples keep their high byte.
DecodedImage decodeImage(const unsigned char* bytes, std::size_t size, const std::string& name);
DecodedImage readImageFile(const std::string& path);
