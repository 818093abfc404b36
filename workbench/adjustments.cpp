// VelaWorkbench_Adjustments: an image filter that corrects the colours of every finished frame by
// brightness, contrast, hue, saturation, lightness and levels, each animatable. With "Limit by
// special buffer" the result is blended with the unadjusted pixel by the special buffer, so only
// the surfaces that write it change. Alpha is never changed.
#include <array>
#include <cstdint>

#include "library/boundary.h"
#include "library/color.h"
#include "library/envelope_ref.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/scene_helpers.h"
#include "library/settings_io.h"
#include "library/small_math.h"
#include "library/text.h"
#include "workbench/colour_maths.h"
#include "workbench/workbench.h"

namespace {

constexpr char adjustmentsDescription[] = "VelaWorkbench Adjustments";
constexpr int lineLength = 512;

// ---- Instance record --------------------------------------------------------------------------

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

// The block lists the envelopes with each range's low end first.
constexpr Setting blockOrder[settingCount] = {
    brightnessSetting, contrastSetting, hueSetting,       saturationSetting, lightnessSetting,
    inputShiftSetting, inputLowSetting, inputHighSetting, outputLowSetting,  outputHighSetting};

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

class AdjustmentsFilter {
public:
    explicit AdjustmentsFilter(GlobalFunc* gf)
        : envelopes{EnvelopeRef(gf), EnvelopeRef(gf), EnvelopeRef(gf), EnvelopeRef(gf),
                    EnvelopeRef(gf), EnvelopeRef(gf), EnvelopeRef(gf), EnvelopeRef(gf),
                    EnvelopeRef(gf), EnvelopeRef(gf)} {}

    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    int flags() const { return limit != 0 ? filterKeepsSpecial : 0; }
    void process(const FilterFrame& frame);

private:
    void takeCurrentValues(double time);

    AdjustmentValues settings;
    // Destroyed after the comment, last to first.
    std::array<EnvelopeRef, settingCount> envelopes;
    std::uint8_t limit = 0;  // 1: blend by the special buffer
    String comment;
    AdjustmentValues current;  // for the frame being processed
};

// ---- Settings block: save, then load, record for record ---------------------------------------

// "B C H S L shift inLow inHigh outLow outHigh limit", "//" and the comment, the ten envelope
// flags in block order, then the present envelopes in that order: text lines of 512 bytes.
void AdjustmentsFilter::save(const SaveStream* out) const {
    LineWriter line(out);
    line << settings.brightness << settings.contrast << settings.hue << settings.saturation
         << settings.lightness << settings.inputShift << int{settings.inputLow}
         << int{settings.inputHigh} << int{settings.outputLow} << int{settings.outputHigh}
         << (limit != 0);
    line.send(lineLength);
    line.comment(comment).send(lineLength);
    for (Setting setting : blockOrder) line << envelopes[setting].hasEnvelope();
    line.send(lineLength);
    for (Setting setting : blockOrder) envelopes[setting].save(out);
}

void AdjustmentsFilter::load(const LoadStream* in) {
    LineReader line(in);
    short limitFlag = limit;
    line.next(lineLength) >> settings.brightness >> settings.contrast >> settings.hue >>
        settings.saturation >> settings.lightness >> settings.inputShift >> settings.inputLow >>
        settings.inputHigh >> settings.outputLow >> settings.outputHigh >> limitFlag;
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
    envelope.evaluate(time, &value);
    return static_cast<float>(clampRange(value, lo, hi));
}

// A level: the envelope's value held to a byte and truncated, or the stored level.
std::int16_t levelAt(const EnvelopeRef& envelope, std::int16_t stored, double time) {
    if (!envelope.hasEnvelope()) return stored;
    double value = stored;
    envelope.evaluate(time, &value);
    return static_cast<std::int16_t>(clampRange(value, 0, 255));
}

void AdjustmentsFilter::takeCurrentValues(double time) {
    current.brightness =
        valueAt(envelopes[brightnessSetting], settings.brightness, time, -100, 100);
    current.contrast = valueAt(envelopes[contrastSetting], settings.contrast, time, -100, 100);
    current.hue = valueAt(envelopes[hueSetting], settings.hue, time, -180, 180);
    current.saturation =
        valueAt(envelopes[saturationSetting], settings.saturation, time, -100, 100);
    current.lightness = valueAt(envelopes[lightnessSetting], settings.lightness, time, -100, 100);
    current.inputShift = settings.inputShift;
    if (envelopes[inputShiftSetting].hasEnvelope()) {
        double value = 0;
        envelopes[inputShiftSetting].evaluate(time, &value);
        current.inputShift = static_cast<float>(value);
    }
    current.inputHigh = levelAt(envelopes[inputHighSetting], settings.inputHigh, time);
    current.inputLow = levelAt(envelopes[inputLowSetting], settings.inputLow, time);
    current.outputHigh = levelAt(envelopes[outputHighSetting], settings.outputHigh, time);
    current.outputLow = levelAt(envelopes[outputLowSetting], settings.outputLow, time);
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
        mapEveryPixel<SpecialRow::read>(
            frame, [&](const unsigned char in[3], unsigned char special, unsigned char out[3]) {
                adjustment.apply(in, special, out);
            });
    } else {
        mapEveryPixel(frame, [&](const unsigned char in[3], unsigned char out[3]) {
            adjustment.apply(in, out);
        });
    }
}

// ---- Callbacks and their table ----------------------------------------------------------------

using Adjustments = ImageFilterCallbacks<AdjustmentsFilter>;

const char* description(void*) {
    return adjustmentsDescription;
}

// Copy transfers nothing: the destination keeps its own settings.
const ImageFilterHandler adjustmentsCallbacks = {
    Adjustments::create, Adjustments::destroy, nullCallback,       Adjustments::load,
    Adjustments::save,   Adjustments::process, Adjustments::flags, description};

}  // namespace

// ---- Activation: the only names that leave this file ------------------------------------------

int activateAdjustmentsHandler(int version, GlobalFunc* globalFunc, void* local,
                               void* /*serverData*/) {
    return activateHandler(acceptsExactly(2).failedCheckAnswers(3), version, globalFunc, local,
                           &adjustmentsCallbacks);
}

int activateAdjustmentsPanel(int version, GlobalFunc* globalFunc, void* instance,
                             void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, nullptr);
}
