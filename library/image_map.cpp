#include "library/image_map.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "library/color.h"
#include "library/scene_helpers.h"
#include "library/settings_io.h"
#include "library/small_math.h"

namespace {
constexpr double pi = 3.141592653589793;
constexpr double twoPi = pi * 2;

// A name's length word counts its NUL; anything longer than this is a damaged block.
constexpr int longestName = 4096;

// The settings that save, load and assignment carry, in block order.
constexpr std::uint16_t ImageMap::*flagFields[] = {
    &ImageMap::pixelBlending,    &ImageMap::widthRepeat,         &ImageMap::heightRepeat,
    &ImageMap::worldCoordinates, &ImageMap::textureAntialiasing, &ImageMap::negativeImage,
    &ImageMap::negativeAlpha};
constexpr float (ImageMap::*tripleFields[])[3] = {&ImageMap::size, &ImageMap::falloff,
                                                  &ImageMap::velocity, &ImageMap::center};

float frac(float t) {
    return t - static_cast<float>(ifloor(t));
}

// A texture coordinate times the image's extent, as a pixel index inside the image. A wrap in
// single precision can give exactly 1, and the front projection does not wrap at all.
int pixelIndex(float t, int extent) {
    const float p = t * static_cast<float>(extent);
    if (!(p >= 0)) return 0;
    if (p >= static_cast<float>(extent)) return extent - 1;
    return static_cast<int>(p);
}

// The same for the host's spot lookups, which take the position itself.
double spotPosition(float t, int extent) {
    const double p = t * static_cast<float>(extent);
    if (!(p >= 0)) return 0;
    const double last = std::nextafter(static_cast<double>(extent), 0.0);
    return p > last ? last : p;
}

int clampIndex(int i, int extent) {
    return i < 0 ? 0 : i >= extent ? extent - 1 : i;
}

int axisOf(int axis) {
    return axis == axisX || axis == axisY ? axis : axisZ;
}

// The components as the heading and pitch see them for the cylinder or sphere's axis.
void arrangeForAngles(int axis, const double rel[3], float& a, float& b, float& d) {
    const auto x = static_cast<float>(rel[0]);
    const auto y = static_cast<float>(rel[1]);
    const auto z = static_cast<float>(rel[2]);
    switch (axisOf(axis)) {
        case axisX:
            a = z, b = x, d = -y;
            break;
        case axisY:
            a = -x, b = y, d = z;
            break;
        default:
            a = -x, b = z, d = -y;
            break;
    }
}

// Signed comparisons, not magnitudes: a normal (-1, 0, 0) takes the Z face.
int cubicFace(const double normal[3]) {
    if (normal == nullptr) return axisZ;
    const double nx = normal[0], ny = normal[1], nz = normal[2];
    if (nz < ny) return nx < ny ? axisY : axisX;
    return nz < nx ? axisX : axisZ;
}

void writeName(const String& name, const SaveStream* out) {
    const int length = static_cast<int>(name.size());
    writeWord(length, out);
    out->write(out->data, name.data(), length);
}

// Reads one length word and that many bytes into buffer, which ends with a NUL past them. False
// for a length that cannot be a name's, or when the host delivers fewer bytes than it says.
bool readName(const LoadStream* in, char (&buffer)[longestName + 1]) {
    const int length = readInt(in);
    if (length < 1 || length > longestName) return false;
    buffer[length] = '\0';
    return readRecord(in, buffer, length) >= length;
}
}  // namespace

// ---- Life: the image list is held from construction to destruction ---------------------------

ImageMap::ImageMap(GlobalFunc* globalFunc) : globalFunc(globalFunc), imageList(nullptr) {
    if (globalFunc == nullptr) throw std::invalid_argument(nullGlobalFuncText);
    imageList = static_cast<ImageListFuncs*>(globalFunc(imageListGlobal, globalAcquire));
    if (imageList == nullptr) throw std::runtime_error(imageListMissingText);
}

ImageMap::~ImageMap() {
    clearImages();
    globalFunc(imageListGlobal, globalRelease);
}

ImageMap& ImageMap::operator=(const ImageMap& other) {
    if (&other == this) return *this;
    clearImages();
    colourName = other.colourName;
    alphaName = other.alphaName;
    axis = other.axis;
    projection = other.projection;
    for (auto flag : flagFields) this->*flag = other.*flag;
    for (auto triple : tripleFields) std::memcpy(this->*triple, other.*triple, sizeof size);
    widthWrap = other.widthWrap;
    heightWrap = other.heightWrap;
    if (other.colourImage != nullptr) loadImages();
    return *this;
}

// ---- Images -----------------------------------------------------------------------------------

bool ImageMap::loadImages() {
    clearImages();
    if (colourName.empty()) return false;

    // The host appends a loaded image after its last entry: remember where the list ends.
    ImageId last = nullptr;
    for (ImageId entry = imageList->first(); entry != nullptr; entry = imageList->next(entry)) {
        last = entry;
    }
    if (imageList->load(colourName.data()) == 0) return false;
    colourImage = last != nullptr ? imageList->next(last) : imageList->first();
    if (colourImage == nullptr) return false;
    imageList->size(colourImage, &imageWidth, &imageHeight);

    // Only an alpha image that loaded is the entry after the colour image; otherwise that entry
    // is whatever the list held, not ours.
    if (!alphaName.empty() && imageList->load(alphaName.data()) != 0) {
        alphaImage = imageList->next(colourImage);
        if (alphaImage != nullptr) imageList->size(alphaImage, &alphaWidth, &alphaHeight);
    }

    // In the order of the projection numbers; any other number maps planar.
    constexpr Projection projections[] = {&ImageMap::planar, &ImageMap::cylindrical,
                                          &ImageMap::spherical, &ImageMap::cubic,
                                          &ImageMap::frontProjection};
    const bool known = projection >= projectionPlanar && projection <= projectionFront;
    project = known ? projections[projection] : &ImageMap::planar;
    return true;
}

void ImageMap::prepareImages() {
    if (colourImage != nullptr) imageList->prepare(colourImage);
    if (alphaImage != nullptr) imageList->prepare(alphaImage);
}

void ImageMap::clearImages() {
    if (colourImage != nullptr) imageList->clear(colourImage);
    if (alphaImage != nullptr) imageList->clear(alphaImage);
    colourImage = alphaImage = nullptr;
    imageWidth = imageHeight = alphaWidth = alphaHeight = 0;
}

void ImageMap::imageSize(int* width, int* height) const {
    if (width != nullptr) *width = imageWidth;
    if (height != nullptr) *height = imageHeight;
}

void ImageMap::setImageName(const String& name) {
    clearImages();
    colourName = name;
}

// ---- Lookups ----------------------------------------------------------------------------------

void ImageMap::newTime(double frameTime) {
    time = frameTime;
    const auto* scene =
        static_cast<const SceneInfoRecord*>(globalFunc(sceneInfoGlobal, globalTransient));
    if (scene == nullptr) return;
    frameWidth = scene->frameWidth;
    frameHeight = scene->frameHeight;
}

Color ImageMap::pixel(int x, int y) const {
    if (!hasColourImage()) return {};
    unsigned char rgb[3] = {0, 0, 0};
    imageList->rgb(colourImage, clampIndex(x, imageWidth), clampIndex(y, imageHeight), rgb);
    if (negativeImage != 0) {
        for (unsigned char& channel : rgb) channel = static_cast<unsigned char>(255 - channel);
    }
    return {static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]),
            byteScale};
}

std::uint8_t ImageMap::luma(int x, int y) const {
    if (!hasColourImage()) return 0;
    const auto grey = static_cast<std::uint8_t>(
        imageList->grey(colourImage, clampIndex(x, imageWidth), clampIndex(y, imageHeight)));
    return negativeImage != 0 ? static_cast<std::uint8_t>(255 - grey) : grey;
}

double ImageMap::alphaAt(float u, float v, double spot) const {
    if (!hasAlphaImage()) return 1.0;
    if (textureAntialiasing != 0) {
        const double value = imageList->greySpot(alphaImage, spotPosition(u, alphaWidth),
                                                 spotPosition(v, alphaHeight), spot, pixelBlending);
        return negativeAlpha != 0 ? 1 - value : value;
    }
    const int grey =
        imageList->grey(alphaImage, pixelIndex(u, alphaWidth), pixelIndex(v, alphaHeight)) & 0xFF;
    return static_cast<float>(negativeAlpha != 0 ? 255 - grey : grey) * byteToUnit;
}

// ---- Evaluation -------------------------------------------------------------------------------

Color ImageMap::evaluate(const double pos[3], float* opacity, const double normal[3], int sx,
                         int sy, double spot) const {
    float ownOpacity = 0;
    float& visible = opacity != nullptr ? *opacity : ownOpacity;
    visible = 0;
    if (pos == nullptr) return {};

    double lost = 0;
    double rel[3];
    for (int i = 0; i < 3; ++i) {
        lost += falloff[i] * std::fabs(pos[i] - center[i]);
        rel[i] = pos[i] - center[i] - velocity[i] * time * 30.0;
    }
    // Beyond the finite the texture has no place: an infinite point, or falloff times distance
    // past the range of a double.
    if (!std::isfinite(lost) || !std::isfinite(rel[0]) || !std::isfinite(rel[1]) ||
        !std::isfinite(rel[2])) {
        return {};
    }
    visible = static_cast<float>(1 - lost);

    float u = 0, v = 0;
    if (!(this->*project)(rel, normal, sx, sy, u, v, visible) || !std::isfinite(u) ||
        !std::isfinite(v)) {
        visible = 0;
        return {};
    }
    visible = static_cast<float>(visible * alphaAt(u, v, spot));

    if (textureAntialiasing == 0) {
        return pixel(pixelIndex(u, imageWidth), pixelIndex(v, imageHeight));
    }
    if (!hasColourImage()) return {};
    double rgb[3] = {0, 0, 0};
    imageList->rgbSpot(colourImage, spotPosition(u, imageWidth), spotPosition(v, imageHeight), spot,
                       pixelBlending, rgb);
    if (negativeImage != 0) {
        for (double& channel : rgb) channel = 1 - channel;
    }
    return {static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]),
            unitScale};
}

// ---- Projections ------------------------------------------------------------------------------

bool ImageMap::planarFace(int k, const double rel[3], float& u, float& v) const {
    // (across, down): the components that run along the image's width and height.
    const int across = k == axisX ? 2 : 0;
    const int down = k == axisY ? 2 : 1;
    if (size[across] == 0 || size[down] == 0) return false;
    u = static_cast<float>(rel[across] / size[across] + 0.5);
    v = static_cast<float>(0.5 - rel[down] / size[down]);
    return true;
}

bool ImageMap::planar(const double rel[3], const double*, int, int, float& u, float& v,
                      float& opacity) const {
    if (!planarFace(axisOf(axis), rel, u, v)) return false;
    // The repeat tests see the position before it wraps; the colour is still looked up wrapped.
    if (widthRepeat == 0 && (u < 0 || u > 1)) opacity = 0;
    if (heightRepeat == 0 && (v < 0 || v > 1)) opacity = 0;
    u = frac(u);
    v = frac(v);
    return true;
}

bool ImageMap::cylindrical(const double rel[3], const double*, int, int, float& u, float& v,
                           float& opacity) const {
    const int k = axisOf(axis);
    if (size[k] == 0) return false;
    float a, b, d, h;
    arrangeForAngles(axis, rel, a, b, d);
    heading(a, b, d, &h);
    u = static_cast<float>(1 - h / twoPi);
    if (widthRepeat != 0) u = frac(u) * widthWrap;
    v = static_cast<float>(0.5 - rel[k] / size[k]);
    if (heightRepeat == 0 && (v < 0 || v > 1)) opacity = 0;
    u = frac(u);
    v = frac(v);
    return true;
}

bool ImageMap::spherical(const double rel[3], const double*, int, int, float& u, float& v,
                         float&) const {
    float a, b, d, h, p;
    arrangeForAngles(axis, rel, a, b, d);
    headingPitch(a, b, d, &h, &p);
    u = static_cast<float>(1 - h / twoPi);
    v = static_cast<float>(0.5 - p / pi);
    if (widthRepeat != 0) u = frac(u) * widthWrap;
    if (heightRepeat != 0) v = frac(v) * heightWrap;
    u = frac(u);
    v = frac(v);
    return true;
}

bool ImageMap::cubic(const double rel[3], const double* normal, int, int, float& u, float& v,
                     float&) const {
    if (!planarFace(cubicFace(normal), rel, u, v)) return false;
    u = frac(u);
    v = frac(v);
    return true;
}

bool ImageMap::frontProjection(const double*, const double*, int sx, int sy, float& u, float& v,
                               float&) const {
    if (frameWidth == 0 || frameHeight == 0) return false;
    u = static_cast<float>(sx) / static_cast<float>(frameWidth);
    v = static_cast<float>(sy) / static_cast<float>(frameHeight);
    return true;
}

// ---- Settings block: save, then load, record for record ---------------------------------------

void ImageMap::save(const SaveStream* out) const {
    if (out == nullptr || out->mode != streamBinary) return;
    writeWord(axis, out);
    writeWord(projection, out);
    for (auto flag : flagFields) writeWord(static_cast<int>(this->*flag), out);
    for (int i = 0; i < 3; ++i) {
        for (auto triple : tripleFields) writeWord((this->*triple)[i], out);
    }
    writeWord(widthWrap, out);
    writeWord(heightWrap, out);
    writeName(colourName, out);
    writeName(alphaName, out);
}

void ImageMap::load(const LoadStream* in) {
    if (in == nullptr || in->mode != streamBinary) return;
    axis = readInt(in);
    projection = readInt(in);
    for (auto flag : flagFields) this->*flag = static_cast<std::uint16_t>(readInt(in));
    for (int i = 0; i < 3; ++i) {
        for (auto triple : tripleFields) (this->*triple)[i] = readFloat(in);
    }
    widthWrap = readFloat(in);
    heightWrap = readFloat(in);
    // The two names go together: a colour image must not be paired with the alpha of another.
    char image[longestName + 1];
    char alpha[longestName + 1];
    if (!readName(in, image) || !readName(in, alpha)) return;
    colourName = image;
    alphaName = alpha;
}
