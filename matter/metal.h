// VelaMatter_Metal's instance, which the shader reflects with and its panel edits.
#pragma once

#include <cstdint>

#include "library/color.h"
#include "library/envelope_ref.h"
#include "library/host_interface.h"
#include "library/text.h"

constexpr char metalDescription[] = "VelaMatter Metal";
constexpr int metalCommentRecord = 256;
constexpr int metalFlags = shaderColor | shaderTracesRays;  // 0x402

enum TintMode : std::int16_t { tintNone = 0, tintFromSurface = 1, tintSolid = 2 };

// ---- Instance record --------------------------------------------------------------------------

class MetalShader {
public:
    // Throws when the host has no envelopes (EnvelopeRef), and create then answers no instance.
    explicit MetalShader(GlobalFunc* gf) : spreadEnvelope(gf), colourEnvelope(gf) {
        settleCurrentValues(spread, tintColour);
    }

    void copyFrom(const MetalShader& from);
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    void newTime(double time);
    void evaluate(ShadingSample& sample) const;

    std::int16_t tintMode = tintNone;
    std::int16_t blurring = 0;
    std::uint16_t samples = 5;
    float spread = 2.0f;         // the blur cone's half-angle, degrees
    EnvelopeRef spreadEnvelope;  // one channel
    EnvelopeRef colourEnvelope;  // three channels, 0 to 255
    Color tintColour{255, 224, 122, byteScale};
    String comment;
    // The frame's values. Create gives them the settings' own, so an evaluate before the first
    // new-time reads defined values.
    Color currentTint{0, 0, 0, unitScale};
    float currentSpread = 0;

private:
    void settleCurrentValues(float frameSpread, Color frameTint);
};
