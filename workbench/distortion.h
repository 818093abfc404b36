// VelaWorkbench_Distortion's settings, which the shader renders with and its panel edits.
#pragma once

#include "library/envelope_ref.h"
#include "library/host_interface.h"
#include "library/text.h"

constexpr char distortionDescription[] = "VelaWorkbench Distortion";

enum LensType : short { barrel = 0, pinCushion = 1 };

struct DistortionSettings {
    explicit DistortionSettings(GlobalFunc* gf) : amountEnvelope(gf) {}

    float amount = 1.0f;
    short type = barrel;
    String comment;
    EnvelopeRef amountEnvelope;
};

// The settings of the Distortion instance the host hands its panel.
DistortionSettings& distortionSettings(void* instance);
