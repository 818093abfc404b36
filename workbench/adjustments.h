// VelaWorkbench_Adjustments' stored settings, which the filter renders with and its panel edits.
#pragma once

#include <array>
#include <cstdint>

#include "library/envelope_ref.h"
#include "library/host_interface.h"
#include "library/text.h"

constexpr char adjustmentsDescription[] = "VelaWorkbench Adjustments";

// The settings in the record's order, which is also the order of their envelopes.
enum Setting {
    brightnessSetting,
    contrastSetting,
    hueSetting,
    saturationSetting,
    lightnessSetting,
    inputShiftSetting,
    inputHighSetting,
    inputLowSetting,
    outputHighSetting,
    outputLowSetting,
    settingCount
};

// One set of the filter's values: the stored settings, and the ones a frame is processed with.
struct AdjustmentValues {
    float brightness = 0;     // -100..100
    float contrast = 0;       // -100..100
    float hue = 0;            // degrees, -180..180
    float saturation = 0;     // -100..100
    float lightness = 0;      // -100..100
    float inputShift = 1.0f;  // the levels curve's exponent divisor; 0 switches the power off
    std::int16_t inputHigh = 255;
    std::int16_t inputLow = 0;
    std::int16_t outputHigh = 255;
    std::int16_t outputLow = 0;

    bool levelsActive() const {
        return inputLow != 0 || inputHigh != 255 || inputShift != 1.0f || outputLow != 0 ||
               outputHigh != 255;
    }
};

struct AdjustmentsSettings {
    explicit AdjustmentsSettings(GlobalFunc* gf)
        : envelopes{EnvelopeRef(gf), EnvelopeRef(gf), EnvelopeRef(gf), EnvelopeRef(gf),
                    EnvelopeRef(gf), EnvelopeRef(gf), EnvelopeRef(gf), EnvelopeRef(gf),
                    EnvelopeRef(gf), EnvelopeRef(gf)} {}

    AdjustmentValues values;
    // Indexed by Setting; destroyed after the comment, last to first.
    std::array<EnvelopeRef, settingCount> envelopes;
    std::uint8_t limit = 0;  // 1: blend by the special buffer
    String comment;
};

// The settings of the Adjustments instance the host hands its panel.
AdjustmentsSettings& adjustmentsSettings(void* instance);
