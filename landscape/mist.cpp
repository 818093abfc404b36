// VelaLandscape_Mist: coloured mist over what the camera sees, thicker with distance and, when
// layered, thinning out with height above a baseline. One instance type serves the pixel filter,
// which mists each rendered pixel by its depth, and the shader, which looks through its surface,
// traces the ray behind it and mists what that ray sees.
#include <cmath>
#include <limits>

#include "landscape/landscape.h"
#include "landscape/mist.h"
#include "landscape/refraction.h"
#include "library/boundary.h"
#include "library/bounded_maths.h"
#include "library/color.h"
#include "library/curves.h"
#include "library/envelope_ref.h"
#include "library/image_map.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/pixel_camera.h"
#include "library/scene_helpers.h"
#include "library/settings_io.h"
#include "library/small_math.h"
#include "library/text.h"
#include "library/vector.h"

namespace {

constexpr char colourMapInvalid[] = "[Mist] Color map invalid. Using solid color.";
constexpr int mistLineLength = 512;
constexpr int mistFilterFlags = filterKeepsDepth;
constexpr int mistShaderFlags = shaderColor | shaderLuminosity | shaderDiffuse |
                                shaderTransparency | shaderRefractiveIndex | shaderTracesRays;
// A trace that meets nothing sees this far.
constexpr double farAway = 10000000;

float largerOf(float a, float b) {
    return a > b ? a : b;
}

constexpr double pi = 3.141592653589793;

unsigned char toByte(double channel) {
    return static_cast<unsigned char>(clampRange(channel * 255, 0, 255));
}

}  // namespace

MistEffect::MistEffect(GlobalFunc* gf)
    : image(gf), envelopes{EnvelopeRef(gf), EnvelopeRef(gf), EnvelopeRef(gf),
                           EnvelopeRef(gf), EnvelopeRef(gf), EnvelopeRef(gf)} {
    takeFrameTerms();
}

void MistEffect::copyFrom(const MistEffect& from) {
    if (&from == this) return;
    transparency = from.transparency;
    affectAlpha = from.affectAlpha;
    colourMode = from.colourMode;
    colour = from.colour;
    image = from.image;
    layering = from.layering;
    baseline = from.baseline;
    height = from.height;
    falloff = from.falloff;
    density = from.density;
    linearStart = from.linearStart;
    linearEnd = from.linearEnd;
    customStart = from.customStart;
    customMid = from.customMid;
    customEnd = from.customEnd;
    comment = from.comment;
    for (int i = 0; i < envelopeCount; ++i) envelopes[i] = from.envelopes[i];
    currentTransparency = from.currentTransparency;
    currentBaseline = from.currentBaseline;
    currentHeight = from.currentHeight;
    currentDensity = from.currentDensity;
    currentLinearStart = from.currentLinearStart;
    currentLinearEnd = from.currentLinearEnd;
    currentCustomStart = from.currentCustomStart;
    currentCustomMid = from.currentCustomMid;
    currentCustomEnd = from.currentCustomEnd;
    currentColour = from.currentColour;
    camera = from.camera;
    cameraThinning = from.cameraThinning;
    biasExponent = from.biasExponent;
}

// ---- Settings block: save, then load, record for record ---------------------------------------

// "//" and the comment, "//" and the image's file name, the seventeen numbers, the six envelope
// flags, then the present envelopes' blocks: text lines of 512 bytes.
void MistEffect::save(const SaveStream* out) const {
    LineWriter line(out);
    line.comment(comment).send(mistLineLength);
    line.comment(image.imageName()).send(mistLineLength);
    line << transparency << int{affectAlpha} << int{colourMode} << colour.r << colour.g << colour.b
         << colour.scale << int{layering} << baseline << height << int{falloff} << density
         << linearStart << linearEnd << customStart << customMid << customEnd;
    line.send(mistLineLength);
    for (const EnvelopeRef& envelope : envelopes) line << envelope.hasEnvelope();
    line.send(mistLineLength);
    for (const EnvelopeRef& envelope : envelopes) envelope.save(out);
}

void MistEffect::load(const LoadStream* in) {
    LineReader line(in);
    comment = line.next(mistLineLength).comment();
    image.setImageName(line.next(mistLineLength).comment());
    short scale = static_cast<short>(colour.scale);
    line.next(mistLineLength) >> transparency >> affectAlpha >> colourMode >> colour.r >>
        colour.g >> colour.b >> scale >> layering >> baseline >> height >> falloff >> density >>
        linearStart >> linearEnd >> customStart >> customMid >> customEnd;
    colour.scale = scale == 1 ? byteScale : unitScale;
    short present[envelopeCount] = {};
    line.next(mistLineLength);
    for (short& flag : present) line >> flag;
    for (int i = 0; i < envelopeCount; ++i) envelopes[i].loadWhen(present[i] != 0, in);
}

// ---- Per render and per frame -----------------------------------------------------------------

void MistEffect::init() {
    const auto* messages =
        static_cast<const MessageFuncs*>(hostGlobalFunc(infoMessagesGlobal, globalTransient));
    camera.takeFrameSize(hostGlobalFunc);
    if (colourMode != colourFromImage) return;
    image.clearImages();
    image.loadImages();
    int width = 0, height = 0;
    image.imageSize(&width, &height);
    if (width > 0 && height > 0) return;
    // For good: the instance saves as "Solid" from now on.
    image.clearImages();
    colourMode = solidColour;
    if (messages != nullptr) messages->warning(colourMapInvalid, nullptr);
}

void MistEffect::newTime(double time) {
    const auto* items =
        static_cast<const LWItemInfo*>(hostGlobalFunc(itemInfo2Global, globalTransient));
    camera.takeCamera(hostGlobalFunc, items, time);

    double v[3] = {0, 0, 0};
    auto channels = [&](int envelope) {
        if (!envelopes[envelope].hasEnvelope()) return false;
        envelopes[envelope].evaluate(time, v);
        return true;
    };
    currentTransparency = transparency;
    if (channels(transparencyEnvelope)) currentTransparency = clamp(float(v[0]), 0, 100);
    currentTransparency *= 0.01f;

    if (channels(colourEnvelope)) {
        currentColour = Color(float(v[0]), float(v[1]), float(v[2]), byteScale);
        currentColour.clamp();
    } else {
        currentColour = colour;
    }
    currentColour.toUnit();

    currentBaseline = baseline;
    currentHeight = height;
    if (channels(layeringEnvelope)) {
        currentBaseline = float(v[0]);
        currentHeight = float(v[1]);
    }
    currentDensity = channels(densityEnvelope) ? float(v[0]) : density;

    currentLinearStart = linearStart;
    currentLinearEnd = linearEnd;
    if (channels(linearEnvelope)) {
        currentLinearStart = largerOf(float(v[0]), 0);
        currentLinearEnd = largerOf(float(v[0]), float(v[1]));
    }
    currentCustomStart = customStart;
    currentCustomMid = customMid;
    currentCustomEnd = customEnd;
    if (channels(customEnvelope)) {
        currentCustomStart = largerOf(float(v[0]), 0);
        currentCustomMid = largerOf(float(v[0]), float(v[1]));
        currentCustomEnd = largerOf(float(v[1]), float(v[2]));
    }

    takeFrameTerms();
}

// Kept in step with the frame's values, so that the filter's pixels and the exact maths agree even
// before the first new-time.
void MistEffect::takeFrameTerms() {
    if (currentHeight > 0 || currentHeight < 0) {
        cameraThinning = std::pow(0.5, (camera.position.y - currentBaseline) / currentHeight);
    }
    biasExponent =
        std::log(rampBetween(currentCustomMid, currentCustomStart, currentCustomEnd, 0, 1)) *
        (-1 / 0.69314718);
}

// ---- Algorithm: the mist along one ray --------------------------------------------------------

// How much mist the ray passes through: the distance itself, or with layering the integral of a
// density that halves every "height" units above the baseline.
double MistEffect::mistDistance(const Vector& direction, float distance) const {
    if (layering == 0) return distance;
    // A height of 0 has no layers to halve over: the mist is unlayered.
    if (!(currentHeight > 0 || currentHeight < 0)) return distance;
    double k = direction.y / currentHeight;
    if (k == 0) k = 0.000001;
    const double b = std::pow(0.5, k * distance);
    if (!std::isfinite(b)) return distance;
    const double m = (b - 1) * cameraThinning / (k * std::log(0.5));
    return std::isfinite(m) ? m : distance;
}

double MistEffect::amount(double m) const {
    switch (falloff) {
        case realisticFalloff:
            // The single-precision 0.98, as stored blocks have always been rendered.
            return 1 - std::pow(double(0.98f), currentDensity * m);
        case linearFalloff:
            return rampBetween(m, currentLinearStart, currentLinearEnd, 0, 1);
        case customFalloff:
            // biasCurve with the frame's exponent: its power alone.
            return std::pow(rampBetween(m, currentCustomStart, currentCustomEnd, 0, 1),
                            biasExponent);
        default:
            return 0;  // a code no panel writes: no formula, no mist
    }
}

// The image's pixel in the direction: longitude across its width (wrapping round, so a negative
// one counts from the right), latitude from the top row straight up to the bottom row straight
// down.
// With bounded, the arctangents are first bounded: where both bounds of a place across or down
// the image fall in one pixel, that is the pixel, and only elsewhere are they taken exactly.
Color MistEffect::mistColour(const Vector& direction, bool bounded) const {
    if (colourMode != colourFromImage) return currentColour;
    int width = 0, height = 0;
    image.imageSize(&width, &height);
    if (width <= 0 || height <= 0) return currentColour;
    const double y = direction.y < -1 ? -1 : direction.y > 1 ? 1 : direction.y;
    if (bounded) {
        // atan2 from the arctangent of z / x, half a turn over where x < 0, on z's side.
        double turn = approximateAtanOf(direction.z, direction.x);
        if (direction.x < 0) turn += std::signbit(direction.z) ? -pi : pi;
        // acos y = atan2(sqrt(1 - y^2), y); the root's rounding near y = +-1 adds below 2e-8.
        double fall = approximateAtanOf(std::sqrt(1 - y * y), y);
        if (y < 0) fall += pi;
        constexpr double fallBound = 2 * atanErrorBound;
        const double across[2] = {(turn - atanErrorBound) * width / (2 * pi),
                                  (turn + atanErrorBound) * width / (2 * pi)};
        const double down[2] = {(fall - fallBound) * height / pi, (fall + fallBound) * height / pi};
        bool settled = true;
        for (const double* place : {across, down}) {
            settled = settled && std::isfinite(place[0]) && std::isfinite(place[1]) &&
                      static_cast<int>(place[0]) == static_cast<int>(place[1]);
        }
        if (settled) return imageColour(across[0], down[0], width, height);
    }
    const double across = std::atan2(direction.z, direction.x) * width / (2 * pi);
    const double down = std::acos(y) * height / pi;
    return imageColour(across, down, width, height);
}

// The image's pixel at a place across and down it, in pixels; only their whole parts count.
Color MistEffect::imageColour(double across, double down, int width, int height) const {
    int column = std::isfinite(across) ? static_cast<int>(across) : 0;
    int row = std::isfinite(down) ? static_cast<int>(down) : 0;
    if (column < 0) column += width;
    column = column < 0 ? 0 : column >= width ? width - 1 : column;
    row = row < 0 ? 0 : row >= height ? height - 1 : row;
    Color seen = image.pixel(column, row);
    return seen.toUnit();
}

void MistEffect::apply(const Vector& direction, double colour[4], float distance,
                       bool boundedColour) const {
    double q = amount(mistDistance(direction, distance));
    q = clampRange(q, 0, 1);
    q = rampBetween(q, 0, 1, 0, 1 - double(currentTransparency));
    const Color m = mistColour(direction, boundedColour);
    const double keep = 1 - q;
    colour[0] = colour[0] * keep + m.r * q;
    colour[1] = colour[1] * keep + m.g * q;
    colour[2] = colour[2] * keep + m.b * q;
    if (affectAlpha != 0) colour[3] = colour[3] * keep + q;
}

void MistEffect::evaluate(const PixelSample& pixel) const {
    // Without a frame size no ray can be rebuilt: the pixel stays as rendered.
    if (!camera.hasFrame()) return;
    unsigned char bytes[4] = {0, 0, 0, 0};
    float depth = 0;
    pixel.readBytes(bufferRed, 4, bytes);
    pixel.readFloats(bufferDepth, 1, &depth);
    // A depth that is no number tells nothing of the distance: the pixel stays as rendered.
    if (std::isnan(depth)) return;
    // Unlayered mist of one colour looks along no ray.
    const bool alongTheRay = layering != 0 || colourMode == colourFromImage;
    const Vector direction = alongTheRay ? camera.direction(pixel.x, pixel.y) : Vector();
    double colour[4];
    for (int i = 0; i < 4; ++i) colour[i] = bytes[i] / 255.0;
    apply(direction, colour, depth, true);
    const unsigned char out[4] = {toByte(colour[0]), toByte(colour[1]), toByte(colour[2]),
                                  toByte(colour[3])};
    pixel.write(out);
}

void MistEffect::evaluate(ShadingSample& s) const {
    if (!isSceneObject(hostGlobalFunc, s.objectId)) return;
    // The view ray first, so that a refraction that writes nothing leaves a ray to trace.
    Vector direction(s.worldPosition[0] - s.raySource[0], s.worldPosition[1] - s.raySource[1],
                     s.worldPosition[2] - s.raySource[2]);
    direction.normalize();
    refract(1.0f, static_cast<float>(s.refractiveIndex), direction, s);
    double seen[4] = {0, 0, 0, 0};
    const double d[3] = {direction.x, direction.y, direction.z};
    double distance = s.trace(s.worldPosition, d, seen);
    if (distance < 0) distance = farAway;
    apply(direction, seen, static_cast<float>(distance));
    const double t = s.transparency;
    for (int i = 0; i < 3; ++i) s.color[i] = t * seen[i] + (1 - t) * s.color[i];
    s.luminosity = clampRange(s.luminosity + t, 0, 1);
    s.diffuse = clampRange(s.diffuse - t, 0, 1);
    s.transparency = 0;
    s.refractiveIndex = 1;
}

namespace {

// ---- Callbacks and their tables ---------------------------------------------------------------

using Callbacks = ShaderCallbacks<MistEffect>;

void mistFilterEvaluate(void* instance, const PixelSample* pixel) noexcept {
    guarded([&] {
        if (instance != nullptr && pixel != nullptr) Callbacks::of(instance).evaluate(*pixel);
    });
}

int mistFilterFlagsOf(void* /*instance*/) noexcept {
    return mistFilterFlags;
}
int mistShaderFlagsOf(void* /*instance*/) noexcept {
    return mistShaderFlags;
}
const char* mistDescriptionOf(void* /*instance*/) noexcept {
    return mistDescription;
}

constexpr PixelFilterHandler mistFilterCallbacks = {
    Callbacks::create,    Callbacks::destroy, Callbacks::copy,    Callbacks::load,
    Callbacks::save,      Callbacks::init,    Callbacks::cleanup, Callbacks::newTime,
    mistFilterEvaluate,   mistFilterFlagsOf,  mistDescriptionOf,  nullCallback<void*>,
    emptyFunction<void*>,
};

constexpr ShaderHandler3 mistShaderCallbacks = {
    {Callbacks::create, Callbacks::destroy, Callbacks::copy, Callbacks::load, Callbacks::save,
     Callbacks::init, Callbacks::cleanup, Callbacks::newTime, Callbacks::evaluate,
     mistShaderFlagsOf, mistDescriptionOf},
    nullCallback<void*>,
    emptyFunction<void*>,
};

}  // namespace

// ---- Activation: the only names that leave this file ------------------------------------------

int activateMistFilterHandler(int version, GlobalFunc* globalFunc, void* local,
                              void* /*serverData*/) {
    return activateHandler(acceptsExactly(3), version, globalFunc, local, &mistFilterCallbacks);
}

int activateMistShaderHandler(int version, GlobalFunc* globalFunc, void* local,
                              void* /*serverData*/) {
    return activateHandler(acceptsExactly(3).withoutHostCheck(), version, globalFunc, local,
                           &mistShaderCallbacks);
}
