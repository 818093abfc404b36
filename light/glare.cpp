// VelaLight_Glare: an image filter that makes the bright parts of a frame bloom. Every pixel
// brighter than the quality's threshold spreads its colour over a square around it whose
// half-width grows with its brightness; the weights fall off by a power law and are gamma-encoded,
// and with "Streaks" on a rays image modulates them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <vector>

#include "light/glare.h"

#include "library/boundary.h"
#include "library/color.h"
#include "library/curves.h"
#include "library/envelope_ref.h"
#include "library/frame_workers.h"
#include "library/image_map.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/platform/platform.h"
#include "library/scene_helpers.h"
#include "library/settings_io.h"
#include "library/small_math.h"
#include "library/text.h"
#include "light/light.h"

namespace {

constexpr char raysImageInvalidText[] = "[Glare] Rays image invalid.";
constexpr char nothingToGlareText[] = "[Glare] Nothing to glare.";

constexpr int lineLength = 512;

// The unencoded falloff at distance d is falloffScale x (d / spread) ^ falloffPower.
constexpr double falloffScale = 0.0006;
constexpr double falloffPower = -2.3;

// ---- Quality table ----------------------------------------------------------------------------

struct QualityRow {
    double threshold;  // a pixel glares when its weighted brightness is above this
    double cutoff;     // the encoded weight at which a glare ends
};

constexpr QualityRow qualityRows[] = {
    {0.9, 0.00031},   // "Fastest"
    {0.8, 0.0001},    // "Faster"
    {0.7, 0.000031},  // "Average"
    {0.6, 0.00001},   // "Better"
    {0.5, 0.00001},   // "Best"
};

// A quality outside the table (a loaded block is not range-checked) takes "Fastest".
QualityRow qualityRow(unsigned quality) {
    return quality < std::size(qualityRows) ? qualityRows[quality] : qualityRows[0];
}

// ---- Progress ---------------------------------------------------------------------------------

// The host's monitor, when the frame has one: after every tenth row each pass steps its share.
class Progress {
public:
    Progress(ProgressMonitor* monitor, int totalSteps) : monitor(monitor) {
        if (monitor != nullptr) monitor->init(monitor->data, totalSteps);
    }
    void afterRow(int y, int steps) const {
        if (y % 10 == 0 && monitor != nullptr) monitor->step(monitor->data, steps);
    }
    // The steps of a pass over rows that ran before the monitor started.
    void afterRows(int height, int steps) const {
        for (int y = 0; y < height; ++y) afterRow(y, steps);
    }
    void done() const {
        if (monitor != nullptr) monitor->done(monitor->data);
    }

private:
    ProgressMonitor* monitor;
};

// ---- Working buffers of one frame -------------------------------------------------------------

// The source as the host's bytes. A source channel is its byte x byteToUnit: keeping the bytes
// gives the same floats.
struct GlareImage {
    // The special buffer is kept only when it weights the pixels.
    GlareImage(int width, int height, bool withSpecial)
        : width(width),
          height(height),
          pixels(std::size_t(width) * std::size_t(height)),
          rgba(pixels * 4),
          special(withSpecial ? pixels : 0) {}

    // The frame's rows as they are; a row the host cannot give reads as zeros.
    void load(const FilterFrame& frame) {
        const int buffers[4] = {bufferRed, bufferGreen, bufferBlue, bufferAlpha};
        if (pixels == 0) return;
        for (int y = 0; y < height; ++y) {
            std::uint8_t* out = &rgba[std::size_t(y) * width * 4];
            const unsigned char* rows[4];
            for (int c = 0; c < 4; ++c) rows[c] = frame.row(buffers[c], y);
            if (rows[0] != nullptr && rows[1] != nullptr && rows[2] != nullptr &&
                rows[3] != nullptr) {
                // The common case in one pass, four bytes a pixel.
                for (int x = 0; x < width; ++x, out += 4) {
                    out[0] = rows[0][x];
                    out[1] = rows[1][x];
                    out[2] = rows[2][x];
                    out[3] = rows[3][x];
                }
            } else {
                for (int c = 0; c < 4; ++c) {
                    if (rows[c] == nullptr) continue;
                    for (int x = 0; x < width; ++x) out[x * 4 + c] = rows[c][x];
                }
            }
            if (special.empty()) continue;
            if (const unsigned char* row = frame.row(bufferSpecial, y)) {
                std::copy(row, row + width, &special[std::size_t(y) * width]);
            }
        }
    }

    std::uint8_t brightestByte(std::size_t p) const {
        const std::uint8_t* s = &rgba[p * 4];
        return std::max({s[0], s[1], s[2]});
    }

    int width;
    int height;
    std::size_t pixels;
    std::vector<std::uint8_t> rgba;
    std::vector<std::uint8_t> special;
};

// The destination's red, green and blue of one row as floats, so that the sums of many glares do
// not saturate before the output clamps them; each worker has its own and clears it for each row
// it sums.
struct GlareSums {
    explicit GlareSums(int width) : red(std::size_t(width)), green(red.size()), blue(red.size()) {}

    std::vector<float> red, green, blue;
};

// A source pixel that spreads past itself: its column, its radius (not yet held to the kernel's)
// and its colour.
struct Glarer {
    int x;
    int r;
    float red, green, blue;
};

// ---- Reach by brightness ----------------------------------------------------------------------

// A source brightness is one of 256 byte values, so the reach R(m) and the test against the
// threshold are tables.
class ReachTable {
public:
    // The reach is held to [0, limit] before it becomes an integer: a huge spread cannot
    // overflow it, and a negative one (or NaN) reaches nowhere.
    ReachTable(const QualityRow& row, float spread, int limit) : threshold(row.threshold) {
        float cutoff = static_cast<float>(row.cutoff);
        const double decodedCutoff = gammaDecode(&cutoff);
        for (int b = 0; b < 256; ++b) {
            const float m = static_cast<float>(b) * byteToUnit;
            brighter[b] = m > row.threshold;
            const double reach =
                b == 0 ? 0
                       : std::pow((decodedCutoff / m) / falloffScale, 1 / falloffPower) * spread;
            radius[b] = static_cast<int>(clampRange(reach, 0, limit));
        }
    }

    double threshold;
    std::array<bool, 256> brighter;  // m > threshold
    std::array<int, 256> radius;     // trunc(R(m)), at most limit
};

// ---- Rays image -------------------------------------------------------------------------------

// The rays image's average colour where the kernel samples it, fetched once per frame. The image
// lies over a frame-sized area centred on the glaring pixel, so each kernel column falls on one
// image column and each kernel row on one image row; only those are asked for. A coordinate
// outside the image counts as black and is not looked up.
class RaysSamples {
public:
    RaysSamples(const ImageMap& rays, int n, int frameWidth, int frameHeight) : n(n) {
        int imageWidth = 0, imageHeight = 0;
        rays.imageSize(&imageWidth, &imageHeight);
        const std::vector<int> columns = slots(imageWidth, frameWidth, columnSlot);
        const std::vector<int> rows = slots(imageHeight, frameHeight, rowSlot);
        averages.resize(rows.size() * columns.size());
        for (std::size_t j = 0; j < rows.size(); ++j) {
            for (std::size_t i = 0; i < columns.size(); ++i) {
                Color colour = rays.pixel(columns[i], rows[j]);
                averages[j * columns.size() + i] = colour.toUnit().average();
            }
        }
        columnCount = columns.size();
    }

    float at(int dx, int dy) const {
        const int column = columnSlot[dx + n], row = rowSlot[dy + n];
        if (column < 0 || row < 0) return 0;
        return averages[std::size_t(row) * columnCount + column];
    }

private:
    // For each offset -n .. n - 1 along one axis, the slot of its image index (-1 outside the
    // image) in slot; answers the image index of each slot.
    std::vector<int> slots(int imageExtent, int frameExtent, std::vector<int>& slot) const {
        std::vector<int> indices;
        slot.assign(std::size_t(2 * n), -1);
        for (int offset = -n; offset < n; ++offset) {
            const double position = (static_cast<double>(offset) / frameExtent + 0.5) * imageExtent;
            const int index = static_cast<int>(position);
            if (index < 0 || index >= imageExtent) continue;
            if (indices.empty() || indices.back() != index) indices.push_back(index);
            slot[std::size_t(offset + n)] = static_cast<int>(indices.size()) - 1;
        }
        return indices;
    }

    int n;
    std::vector<int> columnSlot, rowSlot;
    std::vector<float> averages;
    std::size_t columnCount = 0;
};

// ---- Kernel -----------------------------------------------------------------------------------

// The weight at each offset (dx, dy), dx and dy from -n to n - 1, in row dy + n, column dx + n.
class Kernel {
public:
    int n;
    int side;  // 2n
    std::vector<float> weights;

    // A row's weights indexed by dx from -n.
    const float* row(int dy) const { return &weights[std::size_t(dy + n) * side + n]; }
    float centre() const { return row(0)[0]; }
};

// The encoded power-law weight at distance sqrt(d2).
float falloffWeight(int d2, float spread) {
    const double d = std::sqrt(static_cast<double>(d2));
    float unencoded = static_cast<float>(falloffScale * std::pow(d / spread, falloffPower));
    return static_cast<float>(gammaEncode(&unencoded));
}

// ---- Instance record --------------------------------------------------------------------------

// The settings, then what one frame works with.
class GlareFilter : public GlareSettings {
public:
    explicit GlareFilter(GlobalFunc* globalFunc)
        : GlareSettings(globalFunc), globalFunc(globalFunc) {}

    void copyFrom(const GlareFilter& other);
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    int flags() const { return specifiedSurfaces != 0 ? filterKeepsSpecial : 0; }
    void process(const FilterFrame& frame);

private:
    bool prepareFrame(double time);
    void showError(const char* text) const;
    int findKernelSize(const GlareImage& image, const QualityRow& row, const ReachTable& reach,
                       const std::vector<int>& brightest) const;
    Kernel buildKernel(int n, int frameWidth, int frameHeight) const;
    int findGlarers(const GlareImage& image, const ReachTable& reach, int y,
                    std::vector<Glarer>& glarers) const;
    float weightOf(const GlareImage& image, std::size_t p) const {
        return specifiedSurfaces != 0 ? static_cast<float>(image.special[p]) * byteToUnit : 1.0f;
    }

    float currentSpread = 1.0f;
    float currentContrast = 0.75f;
    GlobalFunc* globalFunc;
};

void GlareFilter::copyFrom(const GlareFilter& other) {
    if (&other == this) return;
    quality = other.quality;
    streaks = other.streaks;
    specifiedSurfaces = other.specifiedSurfaces;
    overlayOnly = other.overlayOnly;
    spreadSetting = other.spreadSetting;
    scale = other.scale;
    contrast = other.contrast;
    spreadEnvelope = other.spreadEnvelope;
    scaleEnvelope = other.scaleEnvelope;
    contrastEnvelope = other.contrastEnvelope;
    comment = other.comment;
    raysImage = other.raysImage;
    currentSpread = other.currentSpread;
    currentContrast = other.currentContrast;
}

// ---- Settings block: save, then load, record for record ----------------------------------------

void GlareFilter::save(const SaveStream* out) const {
    LineWriter line(out);
    line << unsigned{quality} << unsigned{streaks} << unsigned{specifiedSurfaces}
         << unsigned{overlayOnly} << spreadSetting << scale << contrast;
    line.send(lineLength);
    line.comment(comment).send(lineLength);
    line.comment(raysImage.imageName()).send(lineLength);
    line << spreadEnvelope.hasEnvelope() << scaleEnvelope.hasEnvelope()
         << contrastEnvelope.hasEnvelope();
    line.send(lineLength);
    spreadEnvelope.save(out);
    scaleEnvelope.save(out);
    contrastEnvelope.save(out);
}

void GlareFilter::load(const LoadStream* in) {
    LineReader line(in);
    line.next(lineLength) >> quality >> streaks >> specifiedSurfaces >> overlayOnly >>
        spreadSetting >> scale >> contrast;
    comment = line.next(lineLength).comment();
    raysImage.setImageName(line.next(lineLength).comment());
    short present[3] = {0, 0, 0};  // what cannot be read counts as absent
    line.next(lineLength) >> present[0] >> present[1] >> present[2];
    EnvelopeRef* envelopes[3] = {&spreadEnvelope, &scaleEnvelope, &contrastEnvelope};
    for (int i = 0; i < 3; ++i) envelopes[i]->loadWhen(present[i] != 0, in);
}

// ---- Algorithm: search, kernel, spread, output --------------------------------------------------

void GlareFilter::showError(const char* text) const {
    auto* messages = static_cast<MessageFuncs*>(globalFunc(infoMessagesGlobal, globalTransient));
    if (messages != nullptr) messages->error(text, nullptr);
}

bool GlareFilter::prepareFrame(double time) {
    if (streaks != 0 && !raysImage.loadImages()) {
        showError(raysImageInvalidText);
        return false;
    }
    double value = 0;
    currentSpread = spreadSetting;
    if (spreadEnvelope.hasEnvelope()) {
        spreadEnvelope.evaluate(time, value);
        currentSpread = static_cast<float>(value);
    }
    currentContrast = contrast;
    if (contrastEnvelope.hasEnvelope()) {
        contrastEnvelope.evaluate(time, value);
        currentContrast = static_cast<float>(value);
    }
    return true;
}

// The kernel's half-size: the reach of the brightest pixel that glares. The search starts from
// the threshold narrowed to a float, and each pixel it takes is brighter than the one before, so
// this is a running maximum: without specified surfaces, the reach of the brightest glaring byte
// of the rows, when that byte is above the float too (153 at "Better" is not: it spreads through
// a brighter pixel's kernel, yet sizes none). With them the scan keeps its own order, because the
// weight decides acceptance while the brightness sets the reach.
int GlareFilter::findKernelSize(const GlareImage& image, const QualityRow& row,
                                const ReachTable& reach, const std::vector<int>& brightest) const {
    int n = 0;
    if (specifiedSurfaces == 0) {
        const int b =
            brightest.empty() ? -1 : *std::max_element(brightest.begin(), brightest.end());
        if (b >= 0 && static_cast<float>(b) * byteToUnit > static_cast<float>(row.threshold)) {
            n = reach.radius[std::size_t(b)];
        }
    } else {
        float best = static_cast<float>(row.threshold);
        for (std::size_t p = 0; p < image.pixels; ++p) {
            const std::uint8_t b = image.brightestByte(p);
            const float m = static_cast<float>(b) * byteToUnit;
            const float v = weightOf(image, p) * m;
            if (v > best && v > row.threshold) {
                best = m;
                n = reach.radius[b];
            }
        }
    }
    return std::min({n, image.width, image.height});
}

Kernel GlareFilter::buildKernel(int n, int frameWidth, int frameHeight) const {
    Kernel kernel{n, 2 * n, std::vector<float>(std::size_t(2 * n) * std::size_t(2 * n))};
    // The weight depends on the distance alone: one value per (|dx|, |dy|) with |dx| <= |dy|.
    const std::size_t span = std::size_t(n) + 1;
    std::vector<float> falloff(span * span);
    for (int b = 0; b <= n; ++b) {
        for (int a = 0; a <= b; ++a) {
            const float w = a == 0 && b == 0 ? 0.0f : falloffWeight(a * a + b * b, currentSpread);
            falloff[std::size_t(a) * span + b] = falloff[std::size_t(b) * span + a] = w;
        }
    }
    std::optional<RaysSamples> rays;
    if (streaks != 0) rays.emplace(raysImage, n, frameWidth, frameHeight);
    for (int dy = -n; dy < n; ++dy) {
        float* row = &kernel.weights[std::size_t(dy + n) * kernel.side + n];
        for (int dx = -n; dx < n; ++dx) {
            float k = falloff[std::size_t(std::abs(dy)) * span + std::abs(dx)];
            if (rays) k = k * (1 - currentContrast + currentContrast * rays->at(dx, dy));
            row[dx] = k;
        }
    }
    // The centre is the pixel's own colour, neither encoded nor modulated.
    kernel.weights[std::size_t(n) * kernel.side + n] = overlayOnly != 0 ? 0.0f : 1.0f;
    return kernel;
}

// Each channel's target[i] += weights[i] x its colour: the product rounded to a float, then the
// sum. The channels share the loop so that each weight is read once.
[[gnu::always_inline]] inline void addWeighted(float* __restrict red, float* __restrict green,
                                               float* __restrict blue,
                                               const float* __restrict weights,
                                               const Glarer& glarer, int count) {
    const float sr = glarer.red, sg = glarer.green, sb = glarer.blue;
    for (int i = 0; i < count; ++i) {
        const float k = weights[i];
        red[i] += k * sr;
        green[i] += k * sg;
        blue[i] += k * sb;
    }
}

// The pixels of source row y that glare with a radius of at least 1, left to right; answers the
// brightest byte of the row's pixels that glare, -1 when none does.
int GlareFilter::findGlarers(const GlareImage& image, const ReachTable& reach, int y,
                             std::vector<Glarer>& glarers) const {
    glarers.clear();
    int brightest = -1;
    for (int x = 0; x < image.width; ++x) {
        const std::size_t p = std::size_t(y) * image.width + x;
        const std::uint8_t b = image.brightestByte(p);
        const bool glares =
            specifiedSurfaces != 0
                ? weightOf(image, p) * (static_cast<float>(b) * byteToUnit) > reach.threshold
                : reach.brighter[b];
        if (!glares) continue;
        brightest = std::max(brightest, int{b});
        const int r = reach.radius[b];
        if (r <= 0) continue;
        const std::uint8_t* c = &image.rgba[p * 4];
        glarers.push_back({x, r, c[0] * byteToUnit, c[1] * byteToUnit, c[2] * byteToUnit});
    }
    return brightest;
}

// What every target row of a frame sums from.
struct SpreadSources {
    const GlareImage& image;
    const Kernel& kernel;
    const std::vector<std::vector<Glarer>>& glarers;
};

// Every source pixel in row order adds its colour times the kernel to the targets within its
// radius. This makes one target row at a time, from every source row that reaches it, top to
// bottom, and in each source row from left to right: each target receives its contributions in
// that same order, whatever the shape of the loops or the number of runs, so the float sums come
// out as they would pixel by pixel: that order must not change. A row's sums stay in the cache
// while all of its glares land on it.
[[gnu::always_inline]] inline void spreadRow(const SpreadSources& from, int ty, GlareSums& sums) {
    const GlareImage& image = from.image;
    const Kernel& kernel = from.kernel;
    const int width = image.width, height = image.height, n = kernel.n;
    const float centre = kernel.centre();
    float* const red = sums.red.data();
    float* const green = sums.green.data();
    float* const blue = sums.blue.data();
    std::fill_n(red, width, 0.0f);
    std::fill_n(green, width, 0.0f);
    std::fill_n(blue, width, 0.0f);
    // The dark pixels of the row from x to before end add themselves through the centre; with
    // overlay only they add nothing.
    const std::uint8_t* const own = &image.rgba[std::size_t(ty) * width * 4];
    const auto addCentres = [&](int x, int end) {
        if (centre == 0) return;
        for (; x < end; ++x) {
            const std::uint8_t* s = own + std::size_t(x) * 4;
            red[x] += centre * (s[0] * byteToUnit);
            green[x] += centre * (s[1] * byteToUnit);
            blue[x] += centre * (s[2] * byteToUnit);
        }
    };
    for (int y = std::max(0, ty - (n - 1)); y < std::min(height, ty + n); ++y) {
        const int dy = ty - y, far = std::abs(dy);
        const float* const weights = kernel.row(dy);
        const bool ownRow = dy == 0;
        int dark = 0;  // the first pixel of the row not yet added
        for (const Glarer& glarer : from.glarers[std::size_t(y)]) {
            // Held to the kernel, a radius can come to 0: the pixel then adds itself through the
            // centre, as a dark one does.
            const int x = glarer.x, r = std::min(glarer.r, n - 1);
            if (ownRow) {
                addCentres(dark, x);
                dark = x + 1;
            }
            if (r < far) continue;
            const int left = std::max(-r, -x), right = std::min(r, width - 1 - x);
            const int reach = right - left + 1, target = x + left;
            addWeighted(red + target, green + target, blue + target, weights + left, glarer, reach);
        }
        if (ownRow) addCentres(dark, width);
    }
}

// The row's loops compiled for the vectors every processor has and for wide ones: the same
// operations in the same order, so the same floats.
void spreadRowNarrow(const SpreadSources& from, int ty, GlareSums& sums) {
    spreadRow(from, ty, sums);
}
VELA_WIDE_VECTORS void spreadRowWide(const SpreadSources& from, int ty, GlareSums& sums) {
    spreadRow(from, ty, sums);
}

unsigned char toByte(float channel) {
    return static_cast<unsigned char>(static_cast<int>(clamp(channel * 255, 0, 255)));
}

// The sums of row y as output bytes into out, four a pixel: each pixel's alpha is its source
// alpha or its brightest sum, whichever is the greater.
void toOutputBytes(const GlareImage& image, const GlareSums& sums, int y, unsigned char* out) {
    const std::uint8_t* source = &image.rgba[std::size_t(y) * image.width * 4];
    for (int x = 0; x < image.width; ++x, out += 4) {
        const float r = sums.red[x], g = sums.green[x], b = sums.blue[x];
        float alpha = static_cast<float>(source[x * 4 + 3]) * byteToUnit;
        for (const float channel : {r, g, b}) alpha = channel > alpha ? channel : alpha;
        out[0] = toByte(r);
        out[1] = toByte(g);
        out[2] = toByte(b);
        out[3] = toByte(alpha);
    }
}

// The search runs before the monitor starts, so that a frame with nothing to glare gets the
// pass-through's own progress, started once; the steps of loading and searching are reported as
// the monitor starts. Every allocation happens before it too: a frame whose buffers cannot be had
// is passed through unchanged.
void GlareFilter::process(const FilterFrame& frame) {
    if (!prepareFrame(frame.time)) {
        passThroughImage(&frame);
        return;
    }
    const int width = std::max(frame.width, 0), height = std::max(frame.height, 0);
    const QualityRow row = qualityRow(quality);
    try {
        GlareImage image(width, height, specifiedSurfaces != 0);
        image.load(frame);
        const ReachTable reach(row, currentSpread, std::min(width, height));

        // The workers find the glaring pixels of every row, then sum into runs of rows and make
        // their output bytes while this thread hands the finished runs to the host: the host's
        // calls (rows, monitor, output) stay on this thread.
        RowRuns runs(width, height);
        std::vector<std::vector<Glarer>> glarers(static_cast<std::size_t>(height));
        std::vector<int> brightest(static_cast<std::size_t>(height), -1);
        std::vector<GlareSums> sums(std::size_t(runs.workers()), GlareSums(width));
        runs.forEach([&](int, int first, int end) {
            for (int y = first; y < end; ++y) {
                brightest[std::size_t(y)] = findGlarers(image, reach, y, glarers[std::size_t(y)]);
            }
        });
        const int n = findKernelSize(image, row, reach, brightest);
        if (n <= 0) {
            showError(nothingToGlareText);
            raysImage.clearImages();
            passThroughImage(&frame);
            return;
        }
        const Kernel kernel = buildKernel(n, width, height);
        const SpreadSources sources{image, kernel, glarers};
        const auto spreadRowHere = platform::wideVectors() ? spreadRowWide : spreadRowNarrow;

        const Progress progress(frame.monitor, frame.height);
        progress.afterRows(height, 1);
        progress.afterRows(height, 1);
        progress.afterRows(height, 7);
        runs.run(
            [&](int worker, int first, int end, unsigned char* out) {
                GlareSums& own = sums[std::size_t(worker)];
                for (int y = first; y < end; ++y, out += std::size_t(width) * 4) {
                    spreadRowHere(sources, y, own);
                    toOutputBytes(image, own, y, out);
                }
            },
            [&](int first, int end, const unsigned char* out) {
                for (int y = first; y < end; ++y) {
                    for (int x = 0; x < width; ++x, out += 4) {
                        frame.setRGB(x, y, out);
                        frame.setAlpha(x, y, out[3]);
                    }
                    progress.afterRow(y, 1);
                }
            });
        progress.done();
    } catch (const std::bad_alloc&) {
        raysImage.clearImages();
        passThroughImage(&frame);
        return;
    }
    raysImage.clearImages();
}

// ---- Callbacks and their table -----------------------------------------------------------------

using Glare = InstanceCallbacks<GlareFilter>;

// Without an instance the frame still reaches the output, unchanged.
void process(void* instance, const FilterFrame* frame) {
    guarded([&] {
        if (frame == nullptr) return;
        if (instance == nullptr) {
            passThroughImage(frame);
            return;
        }
        Glare::of(instance).process(*frame);
    });
}
int flags(void* instance) {
    return instance != nullptr ? Glare::of(instance).flags() : 0;
}
const char* description(void* /*instance*/) {
    return glareDescription;
}

const ImageFilterHandler glareCallbacks{Glare::create, Glare::destroy, Glare::copy, Glare::load,
                                        Glare::save,   process,        flags,       description};

}  // namespace

GlareSettings& glareSettings(void* instance) {
    return Glare::of(instance);
}

// ---- Activation: the only names that leave this file ------------------------------------------

int activateGlareHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler(acceptsExactly(2), version, globalFunc, local, &glareCallbacks);
}
