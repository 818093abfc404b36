/*
 * Keeps the decoded images in load order and answers the module function table from them.
 * `table()` hands out one static set of free functions; each one looks up the current host's list
 * at call time and forwards to the matching member. A handle is the address of an entry in a
 * `std::list`, so `entry()` finds it by a linear search and records a fault for any handle it does
 * not find. `texel()` and `spotInside()` record lookups outside the picture, and the callers then
 * answer black. Loading decodes the file before anything is appended, so a failed read leaves the
 * list unchanged and keeps the reason in `lastFailure`.
 */
#include "host/images.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/image_file.h"
#include "host/paths.h"
#include "host/stand_in_host.h"

namespace {
constexpr unsigned char black[3] = {0, 0, 0};

// Example: `describe("prepare", nullptr)` gives "prepare: no image". A handle that is not null is
// printed with `%p` after "unknown image".
std::string describe(const char* call, ImageId image) {
    char address[32];
    std::snprintf(address, sizeof address, "%p", image);
    return std::string(call) + ": " +
           (image == nullptr ? "no image" : "unknown image " + std::string(address));
}
}  // namespace

// The weights add up to 1000, and the +500 rounds to the nearest value. White (255,255,255) gives
// (255000+500)/1000 = 255; (10,20,30) gives (2990+11740+3420+500)/1000 = 18.
int lumaOf(const unsigned char rgb[3]) {
    return (299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2] + 500) / 1000;
}

// ---- Entries ----------------------------------------------------------------------------------

ImageId ImageList::load(const std::string& path) {
    // The path is recorded before the read is tried, so a file that fails still counts as read. A
    // path is kept once, at the place it was first read.
    if (std::find(read.begin(), read.end(), path) == read.end()) read.push_back(path);
    DecodedImage decoded;
    try {
        // Only `ImageFileError` is caught here; any other exception passes out with the list
        // unchanged.
        decoded = readImageFile(path);
    } catch (const ImageFileError& failure) {
        lastFailure = failure.what();
        return nullptr;
    }
    // `emplace_back` on a `std::list` moves no other entry, so handles already given out stay
    // valid.
    Image& image = images.emplace_back();
    image.path = path;
    image.width = decoded.width;
    image.height = decoded.height;
    image.rgb = std::move(decoded.rgb);
    return &image;
}

void ImageList::warn(const std::string& text) {
    notices.push_back(text);
    if (echo != nullptr) std::fprintf(echo, "vela-host: warning: %s\n", text.c_str());
}

void ImageList::clear(ImageId image) {
    // The entry is matched by address. An unknown handle removes nothing and records no fault, and
    // every other handle stays valid.
    images.remove_if([&](const Image& listed) { return &listed == image; });
}

// Unlike `entry()`, this records no fault for an unknown handle.
const ImageList::Image* ImageList::find(ImageId image) const {
    for (const Image& listed : images) {
        if (&listed == image) return &listed;
    }
    return nullptr;
}

std::vector<std::string> ImageList::leftLoaded() const {
    std::vector<std::string> paths;
    for (const Image& listed : images) {
        // Only `loadForModule()` sets the flag, and a cleared entry is gone from the list, so this
        // leaves out both scene loads and cleared images.
        if (listed.loadedByModule) paths.push_back(listed.path);
    }
    return paths;
}

// Every table call that takes a handle resolves it here. A miss records a fault under the name of
// the call and returns null.
ImageList::Image* ImageList::entry(ImageId image, const char* call) {
    for (Image& listed : images) {
        if (&listed == image) return &listed;
    }
    faults.push_back(describe(call, image));
    return nullptr;
}

// ---- The table's entries ----------------------------------------------------------------------

ImageId ImageList::first() {
    return images.empty() ? nullptr : &images.front();
}

ImageId ImageList::next(ImageId image) {
    // A null handle starts the walk, so `next(nullptr)` equals `first()`.
    if (image == nullptr) return first();
    for (auto listed = images.begin(); listed != images.end(); ++listed) {
        if (&*listed != image) continue;
        // The last entry answers null, which ends a module's walk. A handle that is not in the
        // list falls through, records a fault and also answers null.
        return ++listed == images.end() ? nullptr : &*listed;
    }
    faults.push_back(describe("next", image));
    return nullptr;
}

int ImageList::loadForModule(const char* name) {
    if (name == nullptr) return 0;
    const std::string named = name;
    // The folder and the name are joined by plain concatenation with no separator added. Example:
    // folder "scenes/" and name "a.png" give "scenes/a.png". Absolute and empty names pass through
    // unchanged.
    const std::string path = isAbsolutePath(named) || named.empty() ? named : contentFolder + named;
    ImageId image = load(path);
    if (image == nullptr) {
        // A module answers a missing image with a plain surface: say once why it looks plain.
        if (warned.insert(path).second) warn(lastFailure);
        return 0;
    }
    // The handle that `load()` returned is this list's own entry, so it converts back to it.
    static_cast<Image*>(image)->loadedByModule = true;
    // Only successful loads are counted.
    ++loads;
    return 1;
}

int ImageList::prepare(ImageId image) {
    Image* listed = entry(image, "prepare");
    if (listed == nullptr) return 0;
    // Nothing is prepared; the call is only counted on the entry.
    ++listed->prepareCalls;
    return 1;
}

void ImageList::size(ImageId image, int* width, int* height) {
    const Image* listed = entry(image, "size");
    // An unknown handle answers 0 by 0, and a null out-pointer is skipped.
    if (width != nullptr) *width = listed != nullptr ? listed->width : 0;
    if (height != nullptr) *height = listed != nullptr ? listed->height : 0;
}

const unsigned char* ImageList::texel(Image& image, int x, int y, const char* call) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
        faults.push_back(std::string(call) + ": (" + std::to_string(x) + ", " + std::to_string(y) +
                         ") outside " + image.path);
        // `black` is a static array, so the pointer stays valid after the call returns.
        return black;
    }
    // Three bytes per pixel, row by row. Example: width 4 at (1,2) gives offset (2·4+1)·3 = 27.
    return &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
}

int ImageList::grey(ImageId image, int x, int y) {
    Image* listed = entry(image, "grey");
    return listed != nullptr ? lumaOf(texel(*listed, x, y, "grey")) : 0;
}

void ImageList::rgb(ImageId image, int x, int y, unsigned char out[3]) {
    Image* listed = entry(image, "rgb");
    // An unknown handle reads black without looking at (x, y).
    const unsigned char* bytes = listed != nullptr ? texel(*listed, x, y, "rgb") : black;
    if (out != nullptr) {
        for (int c = 0; c < 3; ++c) out[c] = bytes[c];
    }
}

bool ImageList::spotInside(Image& image, double x, double y, const char* call) {
    // Comparisons with NaN are false, so a NaN position fails here. The upper bound is strict, so
    // x equal to the width is outside.
    if (x >= 0 && y >= 0 && x < image.width && y < image.height) return true;
    faults.push_back(std::string(call) + ": (" + std::to_string(x) + ", " + std::to_string(y) +
                     ") outside " + image.path);
    return false;
}

void ImageList::sample(const Image& image, double x, double y, int blend, double out[3]) const {
    auto at = [&](int px, int py, int c) {
        // Reads beyond the picture are clamped to the nearest edge pixel, and bytes are scaled to
        // 0 to 1.
        px = px < 0 ? 0 : px >= image.width ? image.width - 1 : px;
        py = py < 0 ? 0 : py >= image.height ? image.height - 1 : py;
        return image.rgb[(static_cast<std::size_t>(py) * image.width + px) * 3 + c] / 255.0;
    };
    if (blend == 0) {
        // `spotInside()` has already ensured x and y are at least 0, so truncating picks the pixel
        // that holds the position.
        for (int c = 0; c < 3; ++c) out[c] = at(static_cast<int>(x), static_cast<int>(y), c);
        return;
    }
    // Pixel centres sit at half-integer positions.
    const double cx = x - 0.5, cy = y - 0.5;
    const double fx = std::floor(cx), fy = std::floor(cy);
    const double tx = cx - fx, ty = cy - fy;
    // Example: x = 1.0 gives cx 0.5, x0 0 and tx 0.5, halfway between pixels 0 and 1. x = 0.2
    // gives x0 -1 and tx 0.7; both reads clamp to pixel 0, so the edge pixel is held.
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    for (int c = 0; c < 3; ++c) {
        const double top = at(x0, y0, c) * (1 - tx) + at(x0 + 1, y0, c) * tx;
        const double bottom = at(x0, y0 + 1, c) * (1 - tx) + at(x0 + 1, y0 + 1, c) * tx;
        out[c] = top * (1 - ty) + bottom * ty;
    }
}

double ImageList::greySpot(ImageId image, double x, double y, int blend) {
    Image* listed = entry(image, "greySpot");
    if (listed == nullptr || !spotInside(*listed, x, y, "greySpot")) return 0;
    double colour[3];
    sample(*listed, x, y, blend, colour);
    // The same weights as `lumaOf()` but without the +500, since the samples are fractions from 0
    // to 1.
    return (299 * colour[0] + 587 * colour[1] + 114 * colour[2]) / 1000;
}

void ImageList::rgbSpot(ImageId image, double x, double y, int blend, double out[3]) {
    Image* listed = entry(image, "rgbSpot");
    // Starting at zero means an unknown handle or a position outside writes black.
    double colour[3] = {0, 0, 0};
    if (listed != nullptr && spotInside(*listed, x, y, "rgbSpot"))
        sample(*listed, x, y, blend, colour);
    if (out != nullptr) {
        for (int c = 0; c < 3; ++c) out[c] = colour[c];
    }
}

void ImageList::clearForModule(ImageId image) {
    // A fault for an unknown handle is recorded under "clear", and such a call is not counted.
    if (entry(image, "clear") == nullptr) return;
    ++clears;
    clear(image);
}

// ---- The table --------------------------------------------------------------------------------

namespace {
ImageList& list() {
    // The host is looked up on every call, so the table follows whichever host is current when a
    // module calls it.
    return StandInHost::current().images;
}

ImageId firstImage() {
    return list().first();
}
ImageId nextImage(ImageId image) {
    return list().next(image);
}
int loadImage(const char* name) {
    return list().loadForModule(name);
}
int prepareImage(ImageId image) {
    return list().prepare(image);
}
void imageSize(ImageId image, int* width, int* height) {
    list().size(image, width, height);
}
int greyAt(ImageId image, int x, int y) {
    return list().grey(image, x, y);
}
void rgbAt(ImageId image, int x, int y, unsigned char out[3]) {
    list().rgb(image, x, y, out);
}
// The spot size is accepted for the slot's signature and ignored.
double greySpotAt(ImageId image, double x, double y, double /*spot*/, int blend) {
    return list().greySpot(image, x, y, blend);
}
void rgbSpotAt(ImageId image, double x, double y, double /*spot*/, int blend, double out[3]) {
    list().rgbSpot(image, x, y, blend, out);
}
void clearImage(ImageId image) {
    list().clearForModule(image);
}
}  // namespace

ImageListFuncs* ImageList::table() {
    // The entries follow the slot order; the three slots between load and prepare are left null.
    // There is one static table for all hosts.
    static ImageListFuncs funcs{firstImage, nextImage,    loadImage, nullptr, nullptr,
                                nullptr,    prepareImage, imageSize, greyAt,  rgbAt,
                                greySpotAt, rgbSpotAt,    clearImage};
    return &funcs;
}
