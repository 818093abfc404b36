// VelaLight_Night: an image filter that lifts the shadows of a finished frame. Every channel of a
// pixel gains an amount that grows with the pixel's perceptual brightness and is held softly
// below the cutoff, so dark parts keep their detail without the frame washing out.
#include "light/night.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "library/boundary.h"
#include "library/color.h"
#include "library/curves.h"
#include "library/frame_workers.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/scene_helpers.h"
#include "library/settings_io.h"
#include "library/working_envelope.h"
#include "light/light.h"

namespace {
constexpr int nightLineLength = 256;
}  // namespace

// ---- Instance record --------------------------------------------------------------------------

NightFilter::NightFilter(GlobalFunc* gf) : globalFunc(gf) {
    if (gf != nullptr)
        envelopes = static_cast<EnvelopeFuncs*>(gf(envelopeHandlerGlobal, globalAcquire));
}

NightFilter::~NightFilter() {
    destroyEnvelope(envelopes, multiplierEnvelope);
    destroyEnvelope(envelopes, cutoffEnvelope);
    // Released only when acquired, through the lookup that acquired it.
    if (envelopes != nullptr) globalFunc(envelopeHandlerGlobal, globalRelease);
}

void NightFilter::copyFrom(const NightFilter& from) {
    if (&from == this) return;
    multiplier = from.multiplier;
    cutoff = from.cutoff;
    comment = from.comment;
    copyEnvelope(envelopes, from.multiplierEnvelope, multiplierEnvelope);
    copyEnvelope(envelopes, from.cutoffEnvelope, cutoffEnvelope);
}

float NightFilter::valueAt(EnvelopeHandle envelope, float constant, double time) const {
    if (envelope == nullptr || envelopes == nullptr) return constant;
    double value = constant;
    envelopes->evaluate(envelope, time, &value);
    return static_cast<float>(value);
}

// ---- Settings block: save, then load, record for record ---------------------------------------

// "multiplier cutoff", "multiplier-envelope cutoff-envelope" (0 or 1 each), the present
// envelopes' blocks, multiplier first, then "//" and the comment: text lines of 256 bytes.
void NightFilter::save(const SaveStream* out) const {
    LineWriter line(out);
    line << multiplier << cutoff;
    line.send(nightLineLength);
    line << (multiplierEnvelope != nullptr) << (cutoffEnvelope != nullptr);
    line.send(nightLineLength);
    if (envelopes != nullptr) {
        if (multiplierEnvelope != nullptr) envelopes->save(multiplierEnvelope, out);
        if (cutoffEnvelope != nullptr) envelopes->save(cutoffEnvelope, out);
    }
    line.comment(comment).send(nightLineLength);
}

void NightFilter::load(const LoadStream* in) {
    LineReader line(in);
    line.next(nightLineLength) >> multiplier >> cutoff;
    short hasMultiplierEnvelope = 0;
    short hasCutoffEnvelope = 0;
    line.next(nightLineLength) >> hasMultiplierEnvelope >> hasCutoffEnvelope;
    if (hasMultiplierEnvelope != 0) loadEnvelope(multiplierEnvelope, in);
    if (hasCutoffEnvelope != 0) loadEnvelope(cutoffEnvelope, in);
    comment = line.next(nightLineLength).comment();
}

// A setting whose flag is 0 keeps the envelope it had.
void NightFilter::loadEnvelope(EnvelopeHandle& envelope, const LoadStream* in) {
    if (envelopes == nullptr) return;
    if (envelope == nullptr) envelope = envelopes->create(0);
    if (envelope != nullptr) envelopes->load(envelope, in);
}

// ---- Algorithm: the per-pixel lift ------------------------------------------------------------
// A pixel's lift is a function of its brightness alone, the decoded channels summed; the bytes
// come from the channels and that lift. The plain route below computes it as it stands. The fast
// route takes each channel's decoded value from a table over the 256 byte values and brackets
// the lift instead of computing it: the brightness axis is cut into narrow ranges of float sums,
// and the lift at each range's ends is computed once per frame the range is met in.
//
// A channel of byte v lifted by l comes out as v + 255 l rounded down and held to [0, 255], give
// or take the roundings of its steps, which stay below 1e-4 of a byte step (the unit value, the
// lifted float and its byte-scaled float each round once). So where every lift of a range's
// bracket, taken 255 times, is further than a margin above those roundings from a whole number,
// every channel of every pixel in the range gets the same whole shift, and its bytes come without
// a power, an exponential or a float step. The few pixels whose bracket lies near a step take the
// plain route, so the bytes are the plain route's bytes for every input.

namespace {
// The lift of a pixel of brightness sum (the decoded channels summed) at multiplier m and
// cutoff k.
float liftAt(float sum, float m, float k) {
    const double s = gammaEncode(&sum) * m;
    return static_cast<float>(softLimit(s, k));
}

// The unit channels lifted, held to the unit range and brought back to bytes.
void liftedBytes(Color c, float lift, unsigned char out[3]) {
    c += lift;
    c.clamp().toByte();
    out[0] = static_cast<unsigned char>(c.r);
    out[1] = static_cast<unsigned char>(c.g);
    out[2] = static_cast<unsigned char>(c.b);
}

// The plain route: every step for every pixel.
void liftPlainly(const unsigned char in[3], unsigned char out[3], float m, float k) {
    Color c(in[0], in[1], in[2], byteScale);
    c.toUnit();
    const double s = gammaBrightness(&c) * m;
    liftedBytes(c, static_cast<float>(softLimit(s, k)), out);
}

// Each byte value in the unit range, decoded, and through the lift of 0, as the plain route
// computes them. The gamma is the module's for as long as it is loaded, so the tables are made
// once.
struct ChannelTables {
    float unit[256];
    double decoded[256];
    unsigned char unlifted[256];
};

const ChannelTables& channelTables() {
    static const ChannelTables tables = [] {
        ChannelTables t{};
        for (int v = 0; v < 256; ++v) {
            Color c(static_cast<float>(v), 0, 0, byteScale);
            t.unit[v] = c.toUnit().r;
            t.decoded[v] = gammaDecode(&t.unit[v]);
            unsigned char out[3];
            liftedBytes(Color(t.unit[v], t.unit[v], t.unit[v], unitScale), 0.0f, out);
            t.unlifted[v] = out[0];
        }
        return t;
    }();
    return tables;
}

// What one range of float sums does to its pixels' channels.
struct LiftRange {
    enum Kind : std::uint8_t {
        unmade,
        plain,    // the lift may cross a byte step within the range, or is not finite
        shifted,  // each channel byte v becomes v + shift, held to [0, 255]
        unlifted  // the lift is exactly 0: each channel byte through the lift of 0
    };
    Kind kind = unmade;
    std::int16_t shift = 0;
};

class LiftRanges {
public:
    // A range is 2^rangeBits neighbouring floats wide, about 0.1 % of its sums; the ranges cover
    // the sums below 4, which every gamma above 0 keeps to (three channels of at most 1 each).
    static constexpr int rangeBits = 13;
    static constexpr std::uint32_t coveredBits = 0x40800000u;  // the float 4

    LiftRanges(float m, float k)
        : m(m), k(k), zeroLift(m == 0 || !(k > 0)), ranges((coveredBits >> rangeBits) + 1) {
        // Bound on how far a computed lift strays from the exact curve, which rises or falls
        // steadily with the sum: far above the few units in the last place of the power, the
        // exponential and the roundings that make the lift, all of them below k 2^-48.
        slack = std::ldexp(double(std::abs(k)), -40);
    }

    // The range sum lies in, made when first asked for; plain when sum is outside the covered sums
    // (0, the unordered sums and those of 4 or more).
    LiftRange rangeOf(float sum) {
        std::uint32_t bits;
        std::memcpy(&bits, &sum, sizeof bits);
        if (bits == 0 || bits >= coveredBits) return {LiftRange::plain};
        LiftRange& range = ranges[bits >> rangeBits];
        if (range.kind == LiftRange::unmade) range = make(bits >> rangeBits);
        return range;
    }

private:
    // Far above the roundings between a lift and its byte (below 1e-4 of a byte step).
    static constexpr double stepMargin = 2.5e-4;

    static float floatOf(std::uint32_t bits) {
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

    // The exact curve is monotonic in the sum for any gamma, multiplier and cutoff, so between the
    // range's ends it stays between their lifts; the computed lift strays from it by less than the
    // slack, and rounding to float keeps the order. Without a multiplier or a cutoff every finite
    // brightness gets the lift 0 exactly.
    LiftRange make(std::uint32_t index) const {
        const std::uint32_t first = index << rangeBits;
        const float a = floatOf(first == 0 ? 1 : first);  // the sum 0 itself is not in the range
        const float b = floatOf(first + ((1u << rangeBits) - 1));
        const double liftA = softLimit(gammaEncode(&a) * m, k);
        const double liftB = softLimit(gammaEncode(&b) * m, k);
        if (!std::isfinite(liftA) || !std::isfinite(liftB)) return {LiftRange::plain};
        if (zeroLift) return {LiftRange::unlifted};
        const auto lo = static_cast<float>(std::min(liftA, liftB) - 3 * slack);
        const auto hi = static_cast<float>(std::max(liftA, liftB) + 3 * slack);
        const double low = std::floor(255.0 * lo - stepMargin);
        const double high = std::floor(255.0 * hi + stepMargin);
        if (low != high || !(std::abs(low) < 512)) return {LiftRange::plain};
        return {LiftRange::shifted, static_cast<std::int16_t>(low)};
    }

    const float m;
    const float k;
    const bool zeroLift;
    double slack = 0;
    std::vector<LiftRange> ranges;
};

// A byte moved by a whole number of steps, held to the byte range.
inline unsigned char shiftedByte(int v, int shift) {
    return static_cast<unsigned char>(std::clamp(v + shift, 0, 255));
}

// The fast route for one worker: the ranges it has met and the last sum it lifted are its own.
class FastLift {
public:
    FastLift(float m, float k) : m(m), k(k), tables(channelTables()), ranges(m, k) {}

    void operator()(const unsigned char in[3], unsigned char out[3]) {
        // Summed in the order gammaBrightness sums them, each partial sum a float.
        float sum = static_cast<float>(tables.decoded[in[1]]);
        sum = static_cast<float>(sum + tables.decoded[in[0]]);
        sum = static_cast<float>(sum + tables.decoded[in[2]]);
        const LiftRange range = ranges.rangeOf(sum);
        if (range.kind == LiftRange::shifted) {
            for (int i = 0; i < 3; ++i) out[i] = shiftedByte(in[i], range.shift);
            return;
        }
        if (range.kind == LiftRange::unlifted) {
            for (int i = 0; i < 3; ++i) out[i] = tables.unlifted[in[i]];
            return;
        }
        // Runs of one colour (a black sky) take the plain route once.
        if (!(sum == lastSum)) {
            lastSum = sum;
            lastLift = liftAt(sum, m, k);
        }
        const Color c(tables.unit[in[0]], tables.unit[in[1]], tables.unit[in[2]], unitScale);
        liftedBytes(c, lastLift, out);
    }

private:
    float m;
    float k;
    const ChannelTables& tables;
    LiftRanges ranges;
    float lastSum = std::numeric_limits<float>::quiet_NaN();
    float lastLift = 0;
};

}  // namespace

void NightFilter::process(const FilterFrame& frame) const {
    const float m = valueAt(multiplierEnvelope, multiplier, frame.time);
    const float k = valueAt(cutoffEnvelope, cutoff, frame.time);
    if (!std::isfinite(m) || !std::isfinite(k)) {
        mapEveryPixelOnWorkers(frame, [m, k](const unsigned char in[3], unsigned char out[3]) {
            liftPlainly(in, out, m, k);
        });
        return;
    }
    mapEveryPixelOnWorkers(frame, FastLift(m, k));
}

// ---- Callbacks and their table ----------------------------------------------------------------

namespace {
using Night = ImageFilterCallbacks<NightFilter>;

const char* description(void*) {
    return nightDescription;
}

const ImageFilterHandler nightCallbacks = {Night::create, Night::destroy, Night::copy,
                                           Night::load,   Night::save,    Night::process,
                                           nullCallback,  description};

}  // namespace

// ---- Activation: the only names that leave this file ------------------------------------------

int activateNightHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler(acceptsExactly(2), version, globalFunc, local, &nightCallbacks);
}
