// What VelaLandscape_Mist's two servers and its one panel share: the instance record both the
// pixel filter and the shader keep, which the panel edits in place.
#pragma once

#include "library/color.h"
#include "library/envelope_ref.h"
#include "library/host_interface.h"
#include "library/image_map.h"
#include "library/pixel_camera.h"
#include "library/pixel_rays.h"
#include "library/text.h"
#include "library/vector.h"

constexpr char mistDescription[] = "VelaLandscape Mist";

// ---- Instance record --------------------------------------------------------------------------

class MistEffect {
public:
    enum ColourMode : short { solidColour = 0, colourFromImage = 1 };
    enum Falloff : short { realisticFalloff = 0, linearFalloff = 1, customFalloff = 2 };
    enum Envelope : int {
        transparencyEnvelope,
        colourEnvelope,
        layeringEnvelope,
        densityEnvelope,
        linearEnvelope,
        customEnvelope,
        envelopeCount
    };

    explicit MistEffect(GlobalFunc* gf);
    MistEffect(const MistEffect&) = delete;
    MistEffect& operator=(const MistEffect&) = delete;

    void copyFrom(const MistEffect& from);
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    void init();
    void cleanup() { image.clearImages(); }
    void newTime(double time);
    // Mists colour (red, green, blue, alpha, 0..1) seen along the unit direction at distance;
    // boundedColour looks the image up through bounded arctangents, to the same pixel.
    void apply(const Vector& direction, double colour[4], float distance,
               bool boundedColour = false) const;
    void evaluate(const PixelSample& pixel) const;
    void evaluate(ShadingSample& sample) const;

    // Saved settings, in the block's order.
    float transparency = 0;  // percent
    short affectAlpha = 1;
    short colourMode = solidColour;
    Color colour{200, 200, 200, byteScale};
    ImageMap image;
    short layering = 0;
    float baseline = 0;
    float height = 10;
    short falloff = realisticFalloff;
    float density = 1;
    float linearStart = 0, linearEnd = 100;
    float customStart = 0, customMid = 25, customEnd = 100;
    String comment;
    EnvelopeRef envelopes[envelopeCount];

    // The frame's values.
    float currentTransparency = 0;  // 0..1
    float currentBaseline = 0, currentHeight = 10, currentDensity = 1;
    float currentLinearStart = 0, currentLinearEnd = 100;
    float currentCustomStart = 0, currentCustomMid = 25, currentCustomEnd = 100;
    Color currentColour{0, 0, 0, unitScale};
    PixelCamera camera;

private:
    bool layered() const;
    double layerRate(const Vector& direction) const;
    double layeredDistance(double b, double k) const;
    double mistDistance(const Vector& direction, float distance) const;
    double amount(double m) const;
    double opacityOf(double amount) const;
    double opacity(const Vector& direction, float distance) const;
    bool opacityBounds(const Vector& direction, float distance, double* low, double* high) const;
    bool rayOpacityBounds(const Vector& direction, float distance, double* low, double* high) const;
    bool amountBounds(double m0, double m1, double* low, double* high) const;
    bool biasBounds(double x, double radius, double* low, double* high) const;
    void mix(double colour[4], double q, const Color& m) const;
    bool settledBytes(const unsigned char in[4], double q0, double q1, const Color& m,
                      unsigned char out[4]) const;
    Color mistColour(const Vector& direction, bool bounded = false) const;
    Color imageColour(double across, double down, int width, int height) const;
    void takeFrameTerms();

    // Of the frame: the layers' thinning at the camera, 0.5^h0, the custom falloff's bias
    // exponent, -ln(ramp of the middle) / ln 2, 0 to that power, what of the mist's share the
    // transparency keeps, and whether that share stays within 0..1.
    // The camera's rays through the frame's pixels, turned from terms taken once a frame.
    PixelRays rays;
    double cameraThinning = 1;
    double biasExponent = 0;
    double zeroPower = 1;
    double keptShare = 1;
    bool sharesWithinUnit = true;
    // The realistic falloff's exponent per unit of distance, in powers of 2, and its relative
    // error; 1 over the custom falloff's span.
    double densityLog2 = 0;
    double densityLog2Error = 0;
    double customReciprocal = 0;
};
