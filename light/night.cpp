// VelaLight_Night: an image filter that lifts the shadows of a finished frame. Every channel of a
// pixel gains an amount that grows with the pixel's perceptual brightness and is held softly
// below the cutoff, so dark parts keep their detail without the frame washing out.
#include "library/boundary.h"
#include "library/color.h"
#include "library/curves.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/scene_helpers.h"
#include "library/settings_io.h"
#include "library/text.h"
#include "light/light.h"

namespace {

constexpr char nightDescription[] = "VelaLight Night";
constexpr int nightLineLength = 256;

// ---- Instance record --------------------------------------------------------------------------

// The envelopes are the host's raw handles; 0 means the setting is constant. Without the host's
// "EnvelopeHandler" the instance has no envelopes and every envelope operation does nothing.
class NightFilter {
public:
    explicit NightFilter(GlobalFunc* gf) : globalFunc(gf) {
        if (gf != nullptr) envelopes = static_cast<EnvelopeFuncs*>(gf(envelopeHandlerGlobal, globalAcquire));
    }
    ~NightFilter() {
        dropEnvelope(multiplierEnvelope);
        dropEnvelope(cutoffEnvelope);
        // Released only when acquired, through the lookup that acquired it.
        if (envelopes != nullptr) globalFunc(envelopeHandlerGlobal, globalRelease);
    }
    NightFilter(const NightFilter&) = delete;
    NightFilter& operator=(const NightFilter&) = delete;

    void copyFrom(const NightFilter& from);
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    void process(const FilterFrame& frame) const;

    float multiplier = 3.0f;  // scales the brightness before the soft limit
    float cutoff = 0.03f;     // the most a channel gains, in the unit range
    EnvelopeHandle multiplierEnvelope = nullptr;
    EnvelopeHandle cutoffEnvelope = nullptr;
    EnvelopeFuncs* envelopes = nullptr;
    String comment;

private:
    void dropEnvelope(EnvelopeHandle& envelope);
    void copyEnvelope(EnvelopeHandle from, EnvelopeHandle& to);
    void loadEnvelope(EnvelopeHandle& envelope, const LoadStream* in);
    float valueAt(EnvelopeHandle envelope, float constant, double time) const;

    GlobalFunc* const globalFunc;
};

void NightFilter::dropEnvelope(EnvelopeHandle& envelope) {
    if (envelope != nullptr && envelopes != nullptr) envelopes->destroy(envelope);
    envelope = nullptr;
}

void NightFilter::copyEnvelope(EnvelopeHandle from, EnvelopeHandle& to) {
    if (from == nullptr) return dropEnvelope(to);
    if (envelopes == nullptr) return;
    if (to == nullptr) to = envelopes->create(0);
    if (to != nullptr) envelopes->copy(from, to);
}

void NightFilter::copyFrom(const NightFilter& from) {
    if (&from == this) return;
    multiplier = from.multiplier;
    cutoff = from.cutoff;
    comment = from.comment;
    copyEnvelope(from.multiplierEnvelope, multiplierEnvelope);
    copyEnvelope(from.cutoffEnvelope, cutoffEnvelope);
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

using Night = ImageFilterCallbacks<NightFilter>;

const char* description(void*) { return nightDescription; }

const ImageFilterHandler nightCallbacks = {Night::create, Night::destroy, Night::copy,
                                           Night::load,   Night::save,    Night::process,
                                           nullCallback,  description};

}  // namespace

// ---- Activation: the only names that leave this file ------------------------------------------

int activateNightHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler(acceptsExactly(2), version, globalFunc, local, &nightCallbacks);
}

int activateNightPanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, nullptr);
}
