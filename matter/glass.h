// VelaMatter_Glass's instance, which the shader shades with and its panel edits.
#pragma once

#include <cmath>
#include <cstdint>

#include "library/acquired_global.h"
#include "library/color.h"
#include "library/curves.h"
#include "library/envelope_ref.h"
#include "library/host_interface.h"
#include "library/text.h"
#include "library/vector.h"
#include "matter/material.h"

constexpr char glassDescription[] = "VelaMatter Glass";
constexpr int glassCommentRecord = 512;
// Colour, luminosity, diffuse, mirror, transparency, refractive index, and the ray functions.
constexpr int glassFlags = shaderColor | shaderLuminosity | shaderDiffuse | shaderMirror |
                           shaderTransparency | shaderRefractiveIndex | shaderTracesRays;  // 0x4EE

enum EdgeTransparencyMode : std::int16_t { edgeNone = 0, edgeFresnel = 1, edgeCustom = 2 };
enum TranslucencyMode : std::int16_t {
    noTranslucency = 0,
    fixedTranslucency = 1,
    scaledTranslucency = 2
};
enum TintSource : std::int16_t { tintFromSurface = 0, tintSolid = 1 };

// A curve's three values: the factor facing the viewer, the factor at the silhouette, and the
// bias between them.
struct EdgeCurve {
    float middle, edge, shift;

    // The factor at a point seen under the cosine: middle face-on, edge at the silhouette.
    double at(double cosine) const {
        const double w = biasCurve(std::sin(std::acos(heldCosine(cosine))), shift);
        return w * edge + (1 - w) * middle;
    }
};

// ---- Instance record --------------------------------------------------------------------------

class GlassShader {
public:
    // Throws when the host has no envelopes (EnvelopeRef), and create then answers no instance.
    explicit GlassShader(GlobalFunc* gf);
    GlassShader(const GlassShader&) = delete;
    GlassShader& operator=(const GlassShader&) = delete;

    void copyFrom(const GlassShader& from);
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    void newTime(double time);
    void evaluate(ShadingSample& sample) const;

    std::int16_t tintActive = 0;
    std::int16_t tintSource = tintFromSurface;
    std::int16_t transparencyBlurActive = 0;
    std::uint16_t transparencySamples = 5;
    std::int16_t reflectionBlurActive = 0;
    std::uint16_t reflectionSamples = 5;
    std::int16_t edgeTransparencyMode = edgeFresnel;
    std::int16_t edgeShadowMode = 0;  // 0 none, 1 custom
    std::int16_t translucencyMode = noTranslucency;
    float transparencySpread = 2.0f;  // degrees
    float reflectionSpread = 2.0f;    // degrees
    EdgeCurve edgeTransparency{1.0f, 0.0f, 0.75f};
    EdgeCurve edgeShadow{0.75f, 0.0f, 0.25f};
    float translucencyFixed = 0.5f;
    float translucencyScale = 1.0f;
    Color tintColour{217, 255, 242, byteScale};
    EnvelopeRef tintEnvelope;                // three channels, 0 to 255
    EnvelopeRef transparencySpreadEnvelope;  // one channel each
    EnvelopeRef reflectionSpreadEnvelope;
    EnvelopeRef edgeTransparencyEnvelope;  // middle, edge, shift
    EnvelopeRef edgeShadowEnvelope;        // middle, edge, shift
    EnvelopeRef fixedEnvelope;
    EnvelopeRef scaleEnvelope;
    String comment;

private:
    struct Current {
        float transparencySpread = 0, reflectionSpread = 0;
        EdgeCurve edgeTransparency{0, 0, 0}, edgeShadow{0, 0, 0};
        float fixed = 0, scale = 0;
        float time = 0;
    };

    void edgeTransparencyStep(ShadingSample& s, double eta) const;
    void reflectionStep(ShadingSample& s, Color& K) const;
    void refractionStep(ShadingSample& s, Color& K, double eta) const;
    void translucencyStep(ShadingSample& s, Color& K, bool preview) const;
    Color tinted(const Color& c, const ShadingSample& s) const;
    Vector mirrored(const ShadingSample& s) const;

    // Held for the life of the instance; null when the host had none.
    AcquiredGlobal<LWItemInfo> itemInfo;
    AcquiredGlobal<LightInfoFuncs> lightInfo;

    Current current;
    Color currentTint{0, 0, 0, unitScale};
    Vector cameraPosition;
    // Whether the first camera's position is known: without one no ray counts as the camera's,
    // whatever its source.
    bool cameraKnown = false;
};
