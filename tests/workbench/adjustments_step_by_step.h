// The Adjustments filter written as plainly as it reads: every pixel through every step, each
// table looked up on its own, on the calling thread. The filter composes adjacent tables, skips
// the identity and splits the frame between workers, and must give these bytes; the benchmarks
// time it against this and the tests hold it to it.
#pragma once

#include <string>

#include "library/color.h"
#include "library/host_interface.h"
#include "library/scene_helpers.h"
#include "workbench/colour_maths.h"

namespace adjustments_step_by_step {

// The stored values, none of them animated.
struct Settings {
    const char* name;
    float brightness, contrast, hue, saturation, lightness, shift;
    int inputLow, inputHigh, outputLow, outputHigh;
    bool limit;

    // The block's first line.
    std::string line() const {
        return std::to_string(brightness) + " " + std::to_string(contrast) + " " +
               std::to_string(hue) + " " + std::to_string(saturation) + " " +
               std::to_string(lightness) + " " + std::to_string(shift) + " " +
               std::to_string(inputLow) + " " + std::to_string(inputHigh) + " " +
               std::to_string(outputLow) + " " + std::to_string(outputHigh) + " " +
               (limit ? "1" : "0");
    }
    bool levelsActive() const {
        return inputLow != 0 || inputHigh != 255 || shift != 1.0f || outputLow != 0 ||
               outputHigh != 255;
    }
};

// An image filter's process; the instance is the Settings.
inline void process(void* instance, const FilterFrame* frame) {
    const Settings& s = *static_cast<const Settings*>(instance);
    ColourTable brightness{}, contrast{}, lightness{}, levels{};
    buildBrightnessTable(brightness, s.brightness);
    if (s.contrast != 0) buildContrastTable(contrast, s.contrast, *frame);
    if (s.lightness != 0) buildLightnessTable(lightness, s.lightness);
    if (s.levelsActive()) {
        buildLevelsTable(levels, float(s.inputLow), s.shift, float(s.inputHigh), float(s.outputLow),
                         float(s.outputHigh));
    }
    const auto adjust = [&](const unsigned char in[3], unsigned char special,
                            unsigned char out[3]) {
        Color colour(in[0], in[1], in[2], byteScale);
        const Color source = colour;
        const float t = static_cast<float>(special * byteToUnit);
        applyTable(colour, brightness, brightness, brightness);
        if (s.contrast != 0) applyTable(colour, contrast, contrast, contrast);
        shiftHue(colour, s.hue);
        adjustSaturation(colour, s.saturation);
        if (s.lightness != 0) applyTable(colour, lightness, lightness, lightness);
        if (s.levelsActive()) applyTable(colour, levels, levels, levels);
        colour.toByte().clamp();
        if (s.limit) source.blend(colour, Color(colour), t);
        out[0] = static_cast<unsigned char>(colour.r);
        out[1] = static_cast<unsigned char>(colour.g);
        out[2] = static_cast<unsigned char>(colour.b);
    };
    if (s.limit) {
        mapEveryPixel<SpecialRow::read>(*frame, adjust);
    } else {
        mapEveryPixel(*frame,
                      [&](const unsigned char in[3], unsigned char out[3]) { adjust(in, 0, out); });
    }
}

}  // namespace adjustments_step_by_step
