// VelaLight_Translucency's instance record: the settings its panel edits and the values of the
// current frame the shader lights with.
#pragma once

#include "library/envelope_ref.h"
#include "library/host_interface.h"
#include "library/panel_services.h"
#include "library/text.h"

constexpr char translucencyDescription[] = "VelaLight Translucency";
// Percent to fraction, in single precision as the suite has it.
constexpr float translucencyPercent = 0.01f;

struct PreviewSwatch;

class TranslucencyShader {
public:
    explicit TranslucencyShader(GlobalFunc* gf) : translucencyEnvelope(gf), globalFunc(gf) {}

    void copyFrom(const TranslucencyShader& from);
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    void newTime(double time);
    void evaluate(ShadingSample& sample) const;
    // A swatch's step before it paints the panel's preview instance: the live "Translucency:"
    // field (the panel's first control) as its setting, at time, never through an envelope.
    static void previewTime(PreviewSwatch* swatch, void* preview, double time, HostControl* area);

    float translucency = 50.0f;  // percent of the light behind let through
    EnvelopeRef translucencyEnvelope;
    String comment;
    float currentTranslucency = 0.5f;  // a fraction
    double currentTime = 0;

private:
    void light(ShadingSample& sample) const;

    GlobalFunc* const globalFunc;
};
