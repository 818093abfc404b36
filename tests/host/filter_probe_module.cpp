// A module of the tests' own with an image filter and a pixel filter named "FilterProbe". Its
// settings block (binary: the flags word to answer, then a mode) steers what it does; its save
// hands back what it was given, so a test reads the host's records through the real seam.
#include <cstdint>
#include <cstring>
#include <vector>

#include "library/boundary.h"
#include "library/module_frame.h"
#include "library/platform/export.h"
#include "library/settings_io.h"

namespace {

// ---- Instance record --------------------------------------------------------------------------

enum ImageMode : int { copyRows = 0, misuseMonitor = 1, outsideFrame = 2 };
// copyPixel: the least a pixel filter does, its reads and its write and nothing between, the
// floor the pixel filters' benchmarks are measured against; it records nothing.
enum PixelMode : int { swizzle = 0, badReads = 1, copyPixel = 2 };

// Marks a row the host answered with null.
constexpr std::uint32_t nullRowMark = 0xffffffffu;

struct Probe {
    int flags = 0;
    int mode = 0;
    int calls = 0;                      // process or evaluate calls
    std::vector<std::uint32_t> record;  // what the calls saw, word by word

    void add(std::uint32_t word) { record.push_back(word); }
    void add(float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        add(bits);
    }
    void add(double value) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        add(static_cast<std::uint32_t>(bits >> 32));
        add(static_cast<std::uint32_t>(bits));
    }
};

Probe& probe(void* instance) { return *static_cast<Probe*>(instance); }

// ---- Settings block ---------------------------------------------------------------------------

int save(void* instance, const SaveStream* out) {
    return guarded(0, [&] {
        writeWord(probe(instance).calls, out);
        for (std::uint32_t word : probe(instance).record) writeWord(word, out);
        return 0;
    });
}

int load(void* instance, const LoadStream* in) {
    return guarded(0, [&] {
        probe(instance).flags = readInt(in);
        probe(instance).mode = readInt(in);
        return 0;
    });
}

// ---- Image filter -----------------------------------------------------------------------------

// Colour comes back turned round (green, blue, red), alpha as it was; the record holds the frame's
// size, time, whether it had a monitor, then per pixel the special byte and the depth.
void copyEveryRow(Probe& self, const FilterFrame& frame) {
    self.add(static_cast<std::uint32_t>(frame.width));
    self.add(static_cast<std::uint32_t>(frame.height));
    self.add(frame.time);
    self.add(static_cast<std::uint32_t>(frame.monitor != nullptr));
    ProgressMonitor* monitor = frame.monitor;
    if (monitor != nullptr) monitor->init(monitor->data, frame.height);
    for (int y = 0; y < frame.height; ++y) {
        const unsigned char* red = frame.row(bufferRed, y);
        const unsigned char* green = frame.row(bufferGreen, y);
        const unsigned char* blue = frame.row(bufferBlue, y);
        const unsigned char* alpha = frame.row(bufferAlpha, y);
        const unsigned char* special = frame.row(bufferSpecial, y);
        const float* depth = frame.floatRow(bufferDepth, y);
        if (!red || !green || !blue || !alpha || !special || !depth) {
            self.add(nullRowMark);
            return;
        }
        for (int x = 0; x < frame.width; ++x) {
            const unsigned char turned[3] = {green[x], blue[x], red[x]};
            frame.setRGB(x, y, turned);
            frame.setAlpha(x, y, alpha[x]);
            self.add(static_cast<std::uint32_t>(special[x]));
            self.add(depth[x]);
        }
        if (monitor != nullptr) monitor->step(monitor->data, 1);
    }
    if (monitor != nullptr) monitor->done(monitor->data);
}

void misuseTheMonitor(const FilterFrame& frame) {
    ProgressMonitor* monitor = frame.monitor;
    if (monitor == nullptr) return;
    monitor->step(monitor->data, 1);
    monitor->init(monitor->data, 5);
    monitor->step(nullptr, 2);
    monitor->done(monitor->data);
    monitor->step(monitor->data, 3);
}

// Asks for rows and pixels outside the frame and writes into what it got, which must be safe;
// records how many rows were null and what a scratch row holds when asked for again.
void reachOutside(Probe& self, const FilterFrame& frame) {
    const int last = frame.width > 0 ? frame.width - 1 : 0;
    unsigned char* byteRows[] = {frame.row(bufferRed, -1), frame.row(bufferAlpha, frame.height),
                                 frame.row(13, 0)};
    float* floatRows[] = {frame.floatRow(bufferDepth, frame.height),
                          frame.floatRow(bufferRed, 0)};
    std::uint32_t nulls = 0;
    for (unsigned char* row : byteRows) {
        if (row == nullptr) {
            ++nulls;
        } else {
            row[0] = row[last] = 99;
        }
    }
    for (float* row : floatRows) {
        if (row == nullptr) {
            ++nulls;
        } else {
            row[0] = row[last] = 99.0f;
        }
    }
    const unsigned char grey[3] = {50, 50, 50};
    frame.setRGB(frame.width, 0, grey);
    frame.setRGB(0, -1, grey);
    frame.setAlpha(0, frame.height, 50);
    frame.setRGB(0, 0, nullptr);
    self.add(nulls);
    const unsigned char* again = frame.row(bufferRed, -1);
    self.add(again != nullptr ? static_cast<std::uint32_t>(again[0]) : nullRowMark);
}

void process(void* instance, const FilterFrame* frame) {
    guarded([&] {
        Probe& self = probe(instance);
        ++self.calls;
        switch (self.mode) {
            case copyRows:
                return copyEveryRow(self, *frame);
            case misuseMonitor:
                return misuseTheMonitor(*frame);
            case outsideFrame:
                return reachOutside(self, *frame);
        }
    });
}

// ---- Pixel filter -----------------------------------------------------------------------------

// The pixel comes back as green, blue, red, alpha; the record holds per pixel x and y as given,
// the special byte and the depth.
void evaluate(void* instance, const PixelSample* sample) {
    guarded([&] {
        Probe& self = probe(instance);
        ++self.calls;
        if (self.mode == badReads) {
            unsigned char bytes[8] = {};
            float floats[2] = {};
            sample->readBytes(bufferRed, 5, bytes);
            sample->readBytes(bufferAlpha + 1, 1, bytes);
            sample->readBytes(bufferSpecial, 2, bytes);
            sample->readBytes(bufferRed, 4, nullptr);
            sample->readFloats(bufferDepth, 2, floats);
            sample->readFloats(bufferRed, 1, floats);
            sample->write(nullptr);
            return;
        }
        if (self.mode == copyPixel) {
            unsigned char rgba[4];
            float depth = 0;
            sample->readBytes(bufferRed, 4, rgba);
            sample->readFloats(bufferDepth, 1, &depth);
            sample->write(rgba);
            return;
        }
        unsigned char rgba[4] = {1, 1, 1, 1};
        unsigned char special = 1;
        float depth = -1.0f;
        sample->readBytes(bufferRed, 4, rgba);
        sample->readBytes(bufferSpecial, 1, &special);
        sample->readFloats(bufferDepth, 1, &depth);
        const unsigned char turned[4] = {rgba[1], rgba[2], rgba[0], rgba[3]};
        sample->write(turned);
        self.add(sample->x);
        self.add(sample->y);
        self.add(static_cast<std::uint32_t>(special));
        self.add(depth);
    });
}

// ---- Callbacks and their tables ---------------------------------------------------------------

void* create() { return guarded<void*>(nullptr, [] { return new Probe; }); }
void destroy(void* instance) { delete static_cast<Probe*>(instance); }
int flags(void* instance) { return probe(instance).flags; }
const char* description(void*) { return "Filter Probe"; }

const ImageFilterHandler imageCallbacks = {create, destroy,  nullCallback, load,
                                           save,   process,  flags,        description};
const PixelFilterHandler pixelCallbacks = {
    create,   destroy, nullCallback, load,        save,         nullCallback,  emptyFunction,
    nullCallback, evaluate, flags, description, nullCallback, emptyFunction};

int activateImage(int version, GlobalFunc* globalFunc, void* local, void*) {
    return activateHandler(acceptsFrom(2), version, globalFunc, local, &imageCallbacks);
}
int activatePixel(int version, GlobalFunc* globalFunc, void* local, void*) {
    return activateHandler(acceptsFrom(2), version, globalFunc, local, &pixelCallbacks);
}

const ServerRecord servers[] = {{imageFilterHandlerClass, "FilterProbe", activateImage},
                                {pixelFilterHandlerClass, "FilterProbe", activatePixel},
                                {nullptr, nullptr, nullptr}};

}  // namespace

extern "C" VELA_EXPORT const ModuleDescriptor _mod_descrip = moduleDescriptor(servers);
