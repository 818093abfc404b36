// VelaLandscape_Landscape's instance record, shared by the shader and its panel.
#pragma once

#include "landscape/noise.h"
#include "library/envelope_ref.h"
#include "library/host_interface.h"
#include "library/text.h"
#include "library/vector.h"

constexpr char landscapeDescription[] = "VelaLandscape Landscape";

// The groups of settings, saved and current alike. Flags are one byte, 0 or 1; each envelope
// drives its group's numbers in the order they are declared, never its flags.
struct StainGroup {
    unsigned char active = 0;
    float influence = 0.5f;
    float thickness = 0.25f;
    void animate(const double* v) {
        influence = float(v[0]);
        thickness = float(v[1]);
    }
};

// ofScale changes only the scale from the defaults. The shape noise uses 20 and the positional
// noise uses 2.
struct NoiseGroup {
    static NoiseGroup ofScale(float scale) {
        NoiseGroup group;
        group.scale = scale;
        return group;
    }
    unsigned char active = 0;
    float influence = 0.5f;
    float scale = 1;
    // noiseTable builds its table with (1 - roughness) * 2, which is 1 at the default 0.5.
    float roughness = 0.5f;
    // Added to twice the fractal sum, so a positive value raises the term towards clear.
    float coverage = 0;
    // Multiplies the scale for the y coordinate only. A product of 0 leaves y undivided.
    float yScale = 1;
    void animate(const double* v) {
        influence = float(v[0]);
        scale = float(v[1]);
        roughness = float(v[2]);
        coverage = float(v[3]);
        yScale = float(v[4]);
    }
};

struct ImageGroup {
    unsigned char active = 0;
    float influence = 0.5f;
    unsigned char alpha = 1, red = 0, green = 0, blue = 0;  // the sample channels that count
    void animate(const double* v) { influence = float(v[0]); }
};

struct HeightGroup {
    unsigned char active = 0;
    float influence = 0.5f;
    unsigned char upsideDown = 0;
    float height = 0;
    float spread = 1;
    void animate(const double* v) {
        influence = float(v[0]);
        height = float(v[1]);
        spread = float(v[2]);
    }
};

struct SlopeGroup {
    unsigned char active = 0;
    float influence = 0.5f;
    unsigned char upsideDown = 0;
    // Compared with 180 - acos(-normal.y) in degrees: a floor gives 0 and a wall gives 90. So an
    // angle of 90 scores a floor +1 and a wall 0.
    float angle = 90;  // degrees
    void animate(const double* v) {
        influence = float(v[0]);
        angle = float(v[1]);
    }
};

struct LandscapeGroups {
    StainGroup stain;
    NoiseGroup shapeNoise = NoiseGroup::ofScale(20);
    NoiseGroup positionalNoise = NoiseGroup::ofScale(2);
    ImageGroup image;
    HeightGroup height;
    SlopeGroup slope;
};

// Indexes envelopes, and save writes the presence flags in this order.
enum LandscapeEnvelope : int {
    blurEnvelope,
    stainEnvelope,
    shapeNoiseEnvelope,
    positionalNoiseEnvelope,
    imageEnvelope,
    heightEnvelope,
    slopeEnvelope,
    envelopeCount
};

class LandscapeShader {
public:
    explicit LandscapeShader(GlobalFunc* gf);
    ~LandscapeShader();
    // copyFrom copies the settings but never the fractal tables.
    LandscapeShader(const LandscapeShader&) = delete;
    LandscapeShader& operator=(const LandscapeShader&) = delete;

    void copyFrom(const LandscapeShader& from);
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    void newTime(double time);
    void evaluate(ShadingSample& sample) const;
    double coverage(const ShadingSample& sample) const;

    String comment;
    // evaluate ramps the mix from -currentBlur to +currentBlur onto transparency 0..1. At 0.5, a
    // mix of 0 gives 0.5.
    float blur = 0;
    // At 0, coverage uses the object position and turns the normal back by the object's
    // accumulated rotation.
    unsigned char worldCoordinates = 0;
    EnvelopeRef envelopes[envelopeCount];
    // This instance's own, never copied: rebuilt at every new-time for the active noises only.
    FractalTable* positionalTable = nullptr;
    FractalTable* shapeTable = nullptr;
    LandscapeGroups saved;
    // Zero when the host has no camera; handed to the stain probe.
    Vector cameraPosition;
    double frameTime = 0;
    float currentBlur = 0;
    // The saved groups with this frame's envelope values applied. coverage reads only these.
    LandscapeGroups current;

private:
    void freeTables();
};
