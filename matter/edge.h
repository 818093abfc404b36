// VelaMatter_Edge's instance, which the shader shades with and its panel edits.
#pragma once

#include <cstdint>
#include <memory>

#include "landscape/noise.h"
#include "library/acquired_global.h"
#include "library/envelope_ref.h"
#include "library/host_interface.h"
#include "library/text.h"
#include "library/vector.h"

constexpr char edgeDescription[] = "VelaMatter Edge";
constexpr int edgeCommentRecord = 512;
// Colour, luminosity, diffuse and transparency. The shadow pass calls illuminate all the same.
constexpr int edgeFlags = shaderColor | shaderLuminosity | shaderDiffuse | shaderTransparency;

// The octaves of both noise terms.
constexpr int edgeOctaves = 4;

struct FractalTableFree {
    void operator()(FractalTable* t) const { fractalTableFree(t); }
};
using OwnedFractalTable = std::unique_ptr<FractalTable, FractalTableFree>;

// What moves a profile or a shadow: a noise over the surface and the surface colour, each with its
// influence. The profile's and the shadow's are saved alike.
struct TermSettings {
    std::int16_t colourActive = 0;
    float colourInfluence = 0.5f;
    std::int16_t noiseActive = 0;
    float noiseInfluence = 0.5f;
    float roughness = 0.5f;
    float scale = 2.0f;
    std::int16_t worldCoordinates = 0;  // 0: the object's own coordinates
};

// A term's values for the frame, and its noise table (none until a new-time builds one).
struct CurrentTerm {
    float colourInfluence = 0, noiseInfluence = 0, roughness = 0, scale = 0;
    OwnedFractalTable table;

    CurrentTerm() = default;
    CurrentTerm(CurrentTerm&&) = default;
    CurrentTerm& operator=(CurrentTerm&&) = default;
    CurrentTerm(const CurrentTerm& from) { *this = from; }
    // The table is copied, never shared.
    CurrentTerm& operator=(const CurrentTerm& from) {
        colourInfluence = from.colourInfluence;
        noiseInfluence = from.noiseInfluence;
        roughness = from.roughness;
        scale = from.scale;
        if (&from != this) table.reset(fractalTableCopy(from.table.get()));
        return *this;
    }
};

// ---- Instance record --------------------------------------------------------------------------

class EdgeShader {
public:
    // Throws when the host has no envelopes (EnvelopeRef), and create then answers no instance.
    explicit EdgeShader(GlobalFunc* gf);
    EdgeShader(const EdgeShader&) = delete;
    EdgeShader& operator=(const EdgeShader&) = delete;

    void copyFrom(const EdgeShader& from);
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    void newTime(double time);
    void evaluate(ShadingSample& sample) const;
    // The edge profile alone: the sample's transparency scaled towards the silhouette.
    void applyProfile(ShadingSample& sample) const;

    float profileAmount = 0;
    float profileBlur = 0;
    TermSettings profile;
    float shadowAmount = 0;
    TermSettings shadow;
    EnvelopeRef profileEnvelope;        // amount, blur
    EnvelopeRef profileNoiseEnvelope;   // influence, roughness, scale
    EnvelopeRef profileColourEnvelope;  // influence
    EnvelopeRef shadowEnvelope;         // amount
    EnvelopeRef shadowNoiseEnvelope;    // influence, roughness, scale
    EnvelopeRef shadowColourEnvelope;   // influence
    String comment;

private:
    double term(const TermSettings& settings, const CurrentTerm& values,
                const ShadingSample& s) const;
    void shadowPass(ShadingSample& s) const;
    CurrentTerm currentTerm(const TermSettings& settings, const EnvelopeRef& noiseEnvelope,
                            const EnvelopeRef& colourEnvelope, double time) const;

    // Held for the life of the instance; null when the host had none.
    AcquiredGlobal<LWItemInfo> itemInfo;
    AcquiredGlobal<LightInfoFuncs> lightInfo;

    double frameTime = 0;
    float currentProfileAmount = 0, currentProfileBlur = 0, currentShadowAmount = 0;
    CurrentTerm currentProfile, currentShadow;
    Vector cameraPosition;
    // Without a camera no ray is the camera's, and there is no shadow pass.
    bool cameraKnown = false;
};
