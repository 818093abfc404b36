// VelaWorkbench_Adjustments: an image filter that corrects the colours of every finished frame by
// brightness, contrast, hue, saturation, lightness and levels, each animatable. With "Limit by
// special buffer" the result is blended with the unadjusted pixel by the special buffer, so only
// the surfaces that write it change. Alpha is never changed.
#include <cstdint>

#include "library/boundary.h"
#include "library/color.h"
#include "library/envelope_ref.h"
#include "library/frame_workers.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/scene_helpers.h"
#include "library/settings_io.h"
#include "library/small_math.h"
#include "workbench/adjustments.h"
#include "workbench/colour_maths.h"
#include "workbench/workbench.h"

namespace {

constexpr int lineLength = 512;

// ---- Instance record --------------------------------------------------------------------------

// The block lists the envelopes with each range's low end first.
constexpr Setting blockOrder[settingCount] = {
    brightnessSetting, contrastSetting, hueSetting,       saturationSetting, lightnessSetting,
    inputShiftSetting, inputLowSetting, inputHighSetting, outputLowSetting,  outputHighSetting};

class AdjustmentsFilter : public AdjustmentsSettings {
public:
    using AdjustmentsSettings::AdjustmentsSettings;

    void copyFrom(const AdjustmentsFilter& from);
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    int flags() const { return limit != 0 ? filterKeepsSpecial : 0; }
    void process(const FilterFrame& frame);

private:
    void takeCurrentValues(double time);

    AdjustmentValues current;  // for the frame being processed
};

// A duplicated instance is the user's settings once more: every value, the comment, and
// envelopes of its own that outlive the source.
void AdjustmentsFilter::copyFrom(const AdjustmentsFilter& from) {
    if (&from == this) return;
    values = from.values;
    envelopes = from.envelopes;
    limit = from.limit;
    comment = from.comment;
    current = from.current;
}

// ---- Settings block: save, then load, record for record ---------------------------------------

// "B C H S L shift inLow inHigh outLow outHigh limit", "//" and the comment, the ten envelope
// flags in block order, then the present envelopes in that order: text lines of 512 bytes.
void AdjustmentsFilter::save(const SaveStream* out) const {
    LineWriter line(out);
    line << values.brightness << values.contrast << values.hue << values.saturation
         << values.lightness << values.inputShift << int{values.inputLow} << int{values.inputHigh}
         << int{values.outputLow} << int{values.outputHigh} << (limit != 0);
    line.send(lineLength);
    line.comment(comment).send(lineLength);
    for (Setting setting : blockOrder) line << envelopes[setting].hasEnvelope();
    line.send(lineLength);
    for (Setting setting : blockOrder) envelopes[setting].save(out);
}

void AdjustmentsFilter::load(const LoadStream* in) {
    LineReader line(in);
    short limitFlag = limit;
    line.next(lineLength) >> values.brightness >> values.contrast >> values.hue >>
        values.saturation >> values.lightness >> values.inputShift >> values.inputLow >>
        values.inputHigh >> values.outputLow >> values.outputHigh >> limitFlag;
    limit = limitFlag != 0 ? 1 : 0;
    // A block cut short keeps what it no longer holds, the envelopes too.
    if (line.next(lineLength).ended()) return;
    comment = line.comment();
    if (line.next(lineLength).ended()) return;
    short present[settingCount] = {};  // what cannot be read counts as absent
    for (short& flag : present) line >> flag;
    for (int i = 0; i < settingCount; ++i) envelopes[blockOrder[i]].loadWhen(present[i] != 0, in);
}

// ---- Algorithm: the frame's tables and the per-pixel steps ------------------------------------

// The envelope's value at the time held to lo..hi, or the stored value as it is.
float valueAt(const EnvelopeRef& envelope, float stored, double time, double lo, double hi) {
    if (!envelope.hasEnvelope()) return stored;
    double value = stored;
    envelope.evaluate(time, value);
    return static_cast<float>(clampRange(value, lo, hi));
}

// A level: the envelope's value held to a byte and truncated, or the stored level.
std::int16_t levelAt(const EnvelopeRef& envelope, std::int16_t stored, double time) {
    if (!envelope.hasEnvelope()) return stored;
    double value = stored;
    envelope.evaluate(time, value);
    return static_cast<std::int16_t>(clampRange(value, 0, 255));
}

void AdjustmentsFilter::takeCurrentValues(double time) {
    current.brightness = valueAt(envelopes[brightnessSetting], values.brightness, time, -100, 100);
    current.contrast = valueAt(envelopes[contrastSetting], values.contrast, time, -100, 100);
    current.hue = valueAt(envelopes[hueSetting], values.hue, time, -180, 180);
    current.saturation = valueAt(envelopes[saturationSetting], values.saturation, time, -100, 100);
    current.lightness = valueAt(envelopes[lightnessSetting], values.lightness, time, -100, 100);
    current.inputShift = values.inputShift;
    if (envelopes[inputShiftSetting].hasEnvelope()) {
        double value = 0;
        envelopes[inputShiftSetting].evaluate(time, value);
        current.inputShift = static_cast<float>(value);
    }
    current.inputHigh = levelAt(envelopes[inputHighSetting], values.inputHigh, time);
    current.inputLow = levelAt(envelopes[inputLowSetting], values.inputLow, time);
    current.outputHigh = levelAt(envelopes[outputHighSetting], values.outputHigh, time);
    current.outputLow = levelAt(envelopes[outputLowSetting], values.outputLow, time);
}

ColourTable identityTable() {
    ColourTable table{};
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
    return table;
}

// first, then second. Every table maps 0..255 to 0..255 and a channel leaves a look-up as a whole
// number, so two adjacent look-ups are exactly one look-up of the composed table.
ColourTable compose(const ColourTable& first, const ColourTable& second) {
    ColourTable table{};
    for (int i = 0; i < 256; ++i) table[i] = second[first[i]];
    return table;
}

// The frame's adjustment: its tables are built once, before any pixel is written; the steps each
// pixel goes through are brightness, contrast, hue, saturation, lightness and levels, in that
// order. Adjacent tables are composed, so a pixel takes one look-up before hue and saturation and
// one after them, or a single one when both do nothing.
class FrameAdjustment {
public:
    FrameAdjustment(const AdjustmentValues& values, const FilterFrame& frame)
        : hue(values.hue), saturation(values.saturation) {
        buildBrightnessTable(before, values.brightness);
        ColourTable table{};
        if (values.contrast != 0) {
            buildContrastTable(table, values.contrast, frame);
            before = compose(before, table);
        }
        after = identityTable();
        if (values.lightness != 0) {
            buildLightnessTable(table, values.lightness);
            after = table;
            afterTables = true;
        }
        if (values.levelsActive()) {
            buildLevelsTable(table, values.inputLow, values.inputShift, values.inputHigh,
                             values.outputLow, values.outputHigh);
            after = compose(after, table);
            afterTables = true;
        }
        whole = compose(before, after);
        perPixel = hue != 0 || saturation != 0;
        unchanged = !perPixel && whole == identityTable();
    }

    void apply(const unsigned char in[3], unsigned char out[3]) const {
        if (unchanged) {
            out[0] = in[0], out[1] = in[1], out[2] = in[2];
        } else if (!perPixel) {
            out[0] = whole[in[0]], out[1] = whole[in[1]], out[2] = whole[in[2]];
        } else {
            write(adjusted(in), out);
        }
    }

    // Blended with the unadjusted pixel by its special byte: 0 keeps it, 255 adjusts it fully.
    void apply(const unsigned char in[3], unsigned char special, unsigned char out[3]) const {
        const Color source(in[0], in[1], in[2], byteScale);
        Color blended;
        source.blend(blended, adjusted(in), static_cast<float>(special * byteToUnit));
        write(blended, out);
    }

private:
    // Byte-scaled and held to 0..255.
    Color adjusted(const unsigned char in[3]) const {
        if (!perPixel)
            return {float(whole[in[0]]), float(whole[in[1]]), float(whole[in[2]]), byteScale};
        Color colour(before[in[0]], before[in[1]], before[in[2]], byteScale);
        shiftHue(colour, hue);
        adjustSaturation(colour, saturation);
        if (afterTables) applyTable(colour, after, after, after);
        colour.toByte().clamp();
        return colour;
    }
    static void write(const Color& colour, unsigned char out[3]) {
        out[0] = static_cast<unsigned char>(colour.r);
        out[1] = static_cast<unsigned char>(colour.g);
        out[2] = static_cast<unsigned char>(colour.b);
    }

    ColourTable before{};  // brightness, then contrast
    ColourTable after{};   // lightness, then levels
    ColourTable whole{};   // all four
    bool afterTables = false;
    bool perPixel = false;   // hue or saturation moves the colour between the tables
    bool unchanged = false;  // every step leaves the colour as it is
    float hue;
    float saturation;
};

void AdjustmentsFilter::process(const FilterFrame& frame) {
    takeCurrentValues(frame.time);
    const FrameAdjustment adjustment(current, frame);
    if (limit != 0) {
        mapEveryPixelOnWorkers<SpecialRow::read>(
            frame, [&](const unsigned char in[3], unsigned char special, unsigned char out[3]) {
                adjustment.apply(in, special, out);
            });
    } else {
        mapEveryPixelOnWorkers(frame, [&](const unsigned char in[3], unsigned char out[3]) {
            adjustment.apply(in, out);
        });
    }
}

// ---- Callbacks and their table ----------------------------------------------------------------

using Adjustments = ImageFilterCallbacks<AdjustmentsFilter>;

const char* description(void*) {
    return adjustmentsDescription;
}

const ImageFilterHandler adjustmentsCallbacks = {
    Adjustments::create, Adjustments::destroy, Adjustments::copy,  Adjustments::load,
    Adjustments::save,   Adjustments::process, Adjustments::flags, description};

}  // namespace

AdjustmentsSettings& adjustmentsSettings(void* instance) {
    return *static_cast<AdjustmentsFilter*>(instance);
}

// ---- Activation: the only names that leave this file ------------------------------------------

int activateAdjustmentsHandler(int version, GlobalFunc* globalFunc, void* local,
                               void* /*serverData*/) {
    return activateHandler(acceptsExactly(2).failedCheckAnswers(3), version, globalFunc, local,
                           &adjustmentsCallbacks);
}
