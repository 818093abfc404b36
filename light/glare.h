// VelaLight_Glare's settings, which the filter renders with and its panel edits.
#pragma once

#include <cstdint>

#include "library/envelope_ref.h"
#include "library/host_interface.h"
#include "library/image_map.h"
#include "library/text.h"

constexpr char glareDescription[] = "VelaLight Glare";

struct GlareSettings {
    explicit GlareSettings(GlobalFunc* globalFunc)
        : spreadEnvelope(globalFunc),
          scaleEnvelope(globalFunc),
          contrastEnvelope(globalFunc),
          raysImage(globalFunc) {}

    std::uint16_t quality = 2;  // "Fastest", "Faster", "Average", "Better", "Best"
    std::uint16_t streaks = 0;
    std::uint16_t specifiedSurfaces = 0;
    std::uint16_t overlayOnly = 0;
    float spreadSetting = 1.0f;
    // Kept, saved and edited with the streak settings; no rendering step reads it.
    float scale = 1.0f;
    float contrast = 0.75f;
    EnvelopeRef spreadEnvelope;
    EnvelopeRef scaleEnvelope;
    EnvelopeRef contrastEnvelope;
    String comment;
    // Only its image name is a setting of this filter.
    ImageMap raysImage;
};

// The settings of the Glare instance the host hands its panel.
GlareSettings& glareSettings(void* instance);
