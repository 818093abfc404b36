// VelaLandscape_Mist: coloured mist over what the camera sees, thicker with distance and, when
// layered, thinning out with height above a baseline. One instance type serves the pixel filter,
// which mists each rendered pixel by its depth, and the shader, which looks through its surface,
// traces the ray behind it and mists what that ray sees.
#include <emmintrin.h>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "landscape/landscape.h"
#include "landscape/mist.h"
#include "landscape/refraction.h"
#include "library/boundary.h"
#include "library/bounded_maths.h"
#include "library/bounded_powers.h"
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

// A channel's byte in 0..1, as the filter has always divided it.
const std::array<double, 256> unitOfByte = [] {
    std::array<double, 256> units{};
    for (int byte = 0; byte < 256; ++byte) units[byte] = byte / 255.0;
    return units;
}();

// log2 of the single-precision 0.98 the realistic falloff raises.
const double log2Of098 = approximateLog2(double(0.98f));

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
    rays = from.rays;
    cameraThinning = from.cameraThinning;
    biasExponent = from.biasExponent;
    zeroPower = from.zeroPower;
    sharesWithinUnit = from.sharesWithinUnit;
    keptShare = from.keptShare;
    customReciprocal = from.customReciprocal;
    densityLog2 = from.densityLog2;
    densityLog2Error = from.densityLog2Error;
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
    rays.take(camera);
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
    rays.take(camera);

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
    zeroPower = std::pow(0.0, biasExponent);
    sharesWithinUnit = currentTransparency >= 0 && currentTransparency <= 1;
    keptShare = 1 - double(currentTransparency);
    customReciprocal = 1 / (double(currentCustomEnd) - currentCustomStart);
    // The realistic falloff's power as 2^(m density log2 0.98), and that product's error relative
    // to it: log2's own and the rounding of three products.
    densityLog2 = currentDensity * log2Of098;
    densityLog2Error = log2ErrorAt(log2Of098) / std::fabs(log2Of098) + 4.5e-16;
}

// ---- Algorithm: the mist along one ray --------------------------------------------------------

inline bool MistEffect::layered() const {
    // A height of 0 has no layers to halve over: the mist is unlayered.
    return layering != 0 && (currentHeight > 0 || currentHeight < 0);
}

// How fast the layers halve along the ray, per unit of distance.
inline double MistEffect::layerRate(const Vector& direction) const {
    const double k = direction.y / currentHeight;
    return k == 0 ? 0.000001 : k;
}

// The integral of the layers' density along the ray, from b = 0.5^(k distance).
inline double MistEffect::layeredDistance(double b, double k) const {
    return (b - 1) * cameraThinning / (k * std::log(0.5));
}

// How much mist the ray passes through: the distance itself, or with layering the integral of a
// density that halves every "height" units above the baseline.
double MistEffect::mistDistance(const Vector& direction, float distance) const {
    if (!layered()) return distance;
    const double k = layerRate(direction);
    const double b = std::pow(0.5, k * distance);
    if (!std::isfinite(b)) return distance;
    const double m = layeredDistance(b, k);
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

// The share of the mist in the pixel, from the falloff's amount: the amount held to 0..1 and
// ramped from there onto 0..1 - transparency, which to the last place is that product.
inline double MistEffect::opacityOf(double amount) const {
    const double q = clampRange(amount, 0, 1);
    return q > 0 ? q * keptShare : 0;
}

// ---- Algorithm: bounds of the mist, for the filter's bytes ------------------------------------

// The powers are most of a pixel's time, yet a byte only needs the mist's share to within its
// own step. So each power is first bounded (bounded_powers.h) and the bounds are taken through
// the same steps as the exact maths, every one of them monotone: where they end as one byte,
// that is the byte. False where no bounds can be had; the caller then runs the exact maths.
inline bool MistEffect::opacityBounds(const Vector& direction, float distance, double* low,
                                      double* high) const {
    if (layered() || falloff != realisticFalloff) {
        return rayOpacityBounds(direction, distance, low, high);
    }
    // The commonest mist, and the shortest way to its bounds.
    const double t = distance * densityLog2;
    double p0 = 0, p1 = 0;
    if (!exp2Bounds(t, std::fabs(t) * densityLog2Error, &p0, &p1)) return false;
    *low = opacityOf(1 - p1);
    *high = opacityOf(1 - p0);
    return true;
}

// The bounds of every other mist: layers first, then the falloff.
bool MistEffect::rayOpacityBounds(const Vector& direction, float distance, double* low,
                                  double* high) const {
    double m0 = distance, m1 = distance;
    if (layered()) {
        const double k = layerRate(direction);
        const double y = k * distance;
        double b0 = 0, b1 = 0;
        if (!exp2Bounds(-y, 0, &b0, &b1)) return false;
        // One division for both ends; its three roundings more widen the bounds.
        const double perB = cameraThinning / (k * std::log(0.5));
        const double from0 = (b0 - 1) * perB;
        const double from1 = (b1 - 1) * perB;
        if (!(std::isfinite(from0) && std::isfinite(from1))) return false;
        m0 = from0 < from1 ? from0 : from1;
        m1 = from0 < from1 ? from1 : from0;
        m0 -= std::fabs(m0) * 1e-15;
        m1 += std::fabs(m1) * 1e-15;
    }
    double a0 = 0, a1 = 0;
    if (!amountBounds(m0, m1, &a0, &a1)) return false;
    // In the order of the amounts: reversed only by a transparency above 100%, where no bounds
    // settle.
    *low = opacityOf(a0);
    *high = opacityOf(a1);
    return true;
}

// Bounds of the amount for every m from m0 up to m1.
inline bool MistEffect::amountBounds(double m0, double m1, double* low, double* high) const {
    switch (falloff) {
        case realisticFalloff: {
            const double t0 = m0 * densityLog2;
            const double t1 = m1 * densityLog2;
            const double t = t0 == t1 ? t0 : t0 + (t1 - t0) / 2;
            const double width = t0 == t1 ? 0 : std::fabs(t1 - t0);
            double p0 = 0, p1 = 0;
            if (!exp2Bounds(t, width + std::fabs(t) * densityLog2Error, &p0, &p1)) return false;
            *low = 1 - p1;
            *high = 1 - p0;
            return true;
        }
        case customFalloff: {
            const double start = currentCustomStart, end = currentCustomEnd;
            if (m0 > start && m1 <= end) {
                // Inside the ramp, (m - start) / (end - start) by the frame's reciprocal: its
                // rounding and the ramp's own, some 4 places each, widen the bounds.
                const double x0 = (m0 - start) * customReciprocal * (1 - 1e-15);
                const double x1 = (m1 - start) * customReciprocal * (1 + 1e-15);
                const double x = x0 + (x1 - x0) / 2;
                return biasBounds(x, (x1 - x0) / 2 + x * 2.3e-16, low, high);
            }
            const double x0 = rampBetween(m0, start, end, 0, 1);
            const double x1 = rampBetween(m1, start, end, 0, 1);
            if (x0 == x1) return biasBounds(x0, 0, low, high);
            if (x0 > 0 && x1 < 1) {
                // Both ends between 0 and 1: one power about the middle holds them.
                const double x = x0 + (x1 - x0) / 2;
                return biasBounds(x, (x1 - x0) / 2 + x * 2.3e-16, low, high);
            }
            double l0 = 0, h0 = 0, l1 = 0, h1 = 0;
            if (!(biasBounds(x0, 0, &l0, &h0) && biasBounds(x1, 0, &l1, &h1))) return false;
            // The power is monotone in x, one way or the other with the exponent's sign.
            *low = l0 < l1 ? l0 : l1;
            *high = h0 < h1 ? h1 : h0;
            return true;
        }
        default:
            // No power: the amount itself, at both ends.
            *low = amount(m0);
            *high = amount(m1);
            return true;
    }
}

// Bounds of the custom falloff's power for every x within radius of x, in 0..1; at 0 and 1
// themselves the power itself.
inline bool MistEffect::biasBounds(double x, double radius, double* low, double* high) const {
    if (radius == 0 && (x == 0 || x == 1)) {
        *low = *high = x == 0 ? zeroPower : 1;
        return true;
    }
    if (!(x >= 2 * std::numeric_limits<double>::min() && radius <= x * 0.5 &&
          std::isfinite(biasExponent))) {
        return false;
    }
    const double log2x = approximateLog2(x);
    const double log2Error = log2ErrorAt(log2x) + log2ErrorWithin(x, radius);
    const double t = biasExponent * log2x;
    const double tError = std::fabs(biasExponent) * log2Error + std::fabs(t) * 2.3e-16;
    return exp2Bounds(t, tError, low, high);
}

// ---- Algorithm: the mist's colour -------------------------------------------------------------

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
        // By the reciprocals of 2 pi and pi, not dividing: a few places more, which 1e-14 of an
        // angle below pi covers.
        constexpr double turnBound = atanErrorBound + 1e-14;
        constexpr double fallBound = 2 * atanErrorBound + 1e-14;
        constexpr double perTurn = 1 / (2 * pi), perHalfTurn = 1 / pi;
        const double across[2] = {(turn - turnBound) * width * perTurn,
                                  (turn + turnBound) * width * perTurn};
        const double down[2] = {(fall - fallBound) * height * perHalfTurn,
                                (fall + fallBound) * height * perHalfTurn};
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

double MistEffect::opacity(const Vector& direction, float distance) const {
    return opacityOf(amount(mistDistance(direction, distance)));
}

void MistEffect::mix(double colour[4], double q, const Color& m) const {
    const double keep = 1 - q;
    colour[0] = colour[0] * keep + m.r * q;
    colour[1] = colour[1] * keep + m.g * q;
    colour[2] = colour[2] * keep + m.b * q;
    if (affectAlpha != 0) colour[3] = colour[3] * keep + q;
}

void MistEffect::apply(const Vector& direction, double colour[4], float distance,
                       bool boundedColour) const {
    mix(colour, opacity(direction, distance), mistColour(direction, boundedColour));
}

// The pixel's bytes for every share of the mist from q0 up to q1, where they are one; false
// where a channel is left between two bytes.
inline bool MistEffect::settledBytes(const unsigned char in[4], double q0, double q1,
                                     const Color& m, unsigned char out[4]) const {
    if (q0 == q1) {
        // The share itself: the exact mix.
        double colour[4];
        for (int i = 0; i < 4; ++i) colour[i] = unitOfByte[in[i]];
        mix(colour, q0, m);
        for (int i = 0; i < 4; ++i) out[i] = toByte(colour[i]);
        return true;
    }
    if (!(sharesWithinUnit && q1 - q0 < 1e-6)) return false;
    // 255 times the mix is c + (255 m - c) q for the byte c, straight in q about the middle of
    // the bounds: four channels at once, in SSE2's single precision. Its rounding, below 6e-5 of
    // a byte over its six steps, and that of the exact maths, far below that, stay inside the
    // margin; the width's term is twice what the steepest slope, 255, needs.
    const __m128 unit = _mm_setr_ps(m.r, m.g, m.b, 1);
    // With shares and mists in 0..1 every channel's byte lies in 0..255 without a clamp.
    const __m128 inRange =
        _mm_and_ps(_mm_cmpge_ps(unit, _mm_setzero_ps()), _mm_cmple_ps(unit, _mm_set1_ps(1.001f)));
    if (_mm_movemask_ps(inRange) != 15) return false;
    const __m128 share = _mm_set1_ps(static_cast<float>(q0 + (q1 - q0) / 2));
    const __m128 reach = _mm_set1_ps(static_cast<float>((q1 - q0) * 256) + 2.5e-4f);
    std::int32_t word;
    std::memcpy(&word, in, sizeof word);
    const __m128i zero = _mm_setzero_si128();
    const __m128 c =
        _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero));
    const __m128 top = _mm_set1_ps(255);
    const __m128 x = _mm_add_ps(c, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(unit, top), c), share));
    // A channel at 1 mixed with a mist at 1 stays 1 to the last place, (1 - q) + q for every
    // share in 0..1: on the edge of 255 exactly, where a margin would never settle it.
    const __m128 onTheEdge = _mm_and_ps(_mm_cmpeq_ps(c, top), _mm_cmpeq_ps(unit, _mm_set1_ps(1)));
    const __m128 r = _mm_andnot_ps(onTheEdge, reach);
    const __m128i low = _mm_cvttps_epi32(_mm_sub_ps(x, r));
    const __m128i high = _mm_cvttps_epi32(_mm_add_ps(x, r));
    word = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(low, zero), zero));
    std::memcpy(out, &word, sizeof word);
    int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(low, high)));
    if (affectAlpha == 0) {
        // Alpha without the mist keeps its exact byte.
        out[3] = toByte(unitOfByte[in[3]]);
        same |= 8;
    }
    return same == 15;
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
    const Vector direction = alongTheRay ? rays.direction(pixel.x, pixel.y) : Vector();
    const Color m = mistColour(direction, true);
    unsigned char out[4];
    double q0 = 0, q1 = 0;
    if (!(opacityBounds(direction, depth, &q0, &q1) && settledBytes(bytes, q0, q1, m, out))) {
        double colour[4];
        for (int i = 0; i < 4; ++i) colour[i] = unitOfByte[bytes[i]];
        mix(colour, opacity(direction, depth), m);
        for (int i = 0; i < 4; ++i) out[i] = toByte(colour[i]);
    }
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
