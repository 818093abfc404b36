// VelaLight_Night: an image filter that lifts the shadows of a finished frame. Every channel of a
// pixel gains an amount that grows with the pixel's perceptual brightness and is held softly
// below the cutoff, so dark parts keep their detail without the frame washing out.
#include "light/night.h"

#include "library/boundary.h"
#include "library/color.h"
#include "library/curves.h"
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

void NightFilter::process(const FilterFrame& frame) const {
    const float m = valueAt(multiplierEnvelope, multiplier, frame.time);
    const float k = valueAt(cutoffEnvelope, cutoff, frame.time);
    mapEveryPixel(frame, [m, k](const unsigned char in[3], unsigned char out[3]) {
        Color c(in[0], in[1], in[2], byteScale);
        c.toUnit();
        const double s = gammaBrightness(&c) * m;
        const auto lift = static_cast<float>(softLimit(s, k));
        c += lift;
        c.clamp().toByte();
        out[0] = static_cast<unsigned char>(c.r);
        out[1] = static_cast<unsigned char>(c.g);
        out[2] = static_cast<unsigned char>(c.b);
    });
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
