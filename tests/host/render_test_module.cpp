// The render tests' own module: a shader, a pixel filter, an image filter and a displacement that
// record what the host hands them and do what their settings block tells them, and a Global
// server that hands the test program the log.
#include <cstdio>
#include <cstring>

#include "landscape/probe_service.h"
#include "library/module_frame.h"
#include "library/platform/export.h"
#include "library/settings_io.h"
#include "tests/host/render_test_log.h"

namespace {
RenderTestLog testLog;

struct TestEffect {
    int tag = 0;
    int flags = 0;
    int action = actionRecord;
    float parameter[12] = {};
    bool evaluatedSinceNewTime = false;
};

TestEffect& effect(void* instance) {
    return *static_cast<TestEffect*>(instance);
}

void logCall(const char* what, const TestEffect& e, const char* more = "") {
    if (testLog.calls >= RenderTestLog::mostCalls) return;
    std::snprintf(testLog.call[testLog.calls++], RenderTestLog::callLength, "%s %d%s", what, e.tag,
                  more);
}

// ---- Callbacks every test effect shares --------------------------------------------------------

void* create() {
    auto* e = new TestEffect;
    logCall("create", *e);
    return e;
}
void destroy(void* instance) {
    logCall("destroy", effect(instance));
    delete static_cast<TestEffect*>(instance);
}
int copy(void*, void*) {
    return 0;
}
int load(void* instance, const LoadStream* in) {
    TestEffect& e = effect(instance);
    e.tag = readInt(in);
    e.flags = readInt(in);
    e.action = readInt(in);
    for (float& p : e.parameter) p = readFloat(in);
    logCall("load", e);
    return 0;
}
int save(void*, const SaveStream*) {
    return 0;
}
int init(void* instance) {
    logCall("init", effect(instance));
    return 0;
}
void cleanup(void* instance) {
    logCall("cleanup", effect(instance));
}
int newTime(void* instance, int frame, double time) {
    TestEffect& e = effect(instance);
    char more[40];
    std::snprintf(more, sizeof more, " %d %g", frame, time);
    logCall("newTime", e, more);
    e.evaluatedSinceNewTime = false;
    return 0;
}
int flags(void* instance) {
    logCall("flags", effect(instance));
    return effect(instance).flags;
}
const char* description(void*) {
    return "Render Test";
}

void noteEvaluate(TestEffect& e) {
    if (!e.evaluatedSinceNewTime) logCall("evaluate", e);
    e.evaluatedSinceNewTime = true;
}

// ---- Shader ------------------------------------------------------------------------------------

void rays(const TestEffect& e, ShadingSample* s) {
    RenderTestLog::RayResults& r = testLog.rays;
    ++r.runs;
    const double* p = s->worldPosition;
    const double d[3] = {e.parameter[0], e.parameter[1], e.parameter[2]};
    const double scaled[3] = {3 * d[0], 3 * d[1], 3 * d[2]};
    const double back[3] = {-d[0], -d[1], -d[2]};
    r.castAlong = s->cast(p, d);
    r.castScaled = s->cast(p, scaled);
    r.castBack = s->cast(p, back);
    const double before[3] = {p[0] - 1e-7 * d[0], p[1] - 1e-7 * d[1], p[2] - 1e-7 * d[2]};
    r.castJustBefore = s->cast(before, d);
    r.traceAlong = s->trace(p, d, r.traceColour);
    r.traceBack = s->trace(p, back, r.traceBackColour);
    r.shadeAlong = s->shade(p, d, &r.shaded);
    ShadingSample untouched;
    std::memset(&untouched, 0x5A, sizeof untouched);
    ShadingSample probe = untouched;
    r.shadeBack = s->shade(p, back, &probe);
    r.shadeBackUntouched = std::memcmp(&probe, &untouched, sizeof probe) == 0;

    r.lights = 0;
    auto* items = static_cast<LWItemInfo*>(hostGlobalFunc(itemInfoGlobal, globalTransient));
    for (ItemId light = items->first(itemLight, nullptr); light != nullptr && r.lights < 4;
         light = items->next(light), ++r.lights) {
        // Outputs start as garbage: the host writes both whether the light reaches or not.
        for (int i = 0; i < 3; ++i) r.lightDirection[r.lights][i] = r.lightColour[r.lights][i] = 99;
        r.lit[r.lights] =
            s->illuminate(light, p, r.lightDirection[r.lights], r.lightColour[r.lights]);
    }
}

const ProbeService* probeServices() {
    auto* service = static_cast<const ProbeService*>(
        hostGlobalFunc(velaServicesGlobal, globalTransient));
    testLog.probes.served = service != nullptr;
    return service;
}

void probe(const TestEffect& e, ShadingSample* s) {
    RenderTestLog::ProbeResults& r = testLog.probes;
    const ProbeService* service = probeServices();
    if (service == nullptr || s->pixelY != static_cast<int>(e.parameter[3])) return;
    if (s->pixelX < 0 || s->pixelX >= 4) return;
    const double target[3] = {e.parameter[0], e.parameter[1], e.parameter[2]};
    float distance = -1.0f;
    if (service->probeActive()) ++r.activeOutside;
    r.answer[s->pixelX] = service->probe(s->worldPosition, s->shade, target, &distance);
    if (service->probeActive()) ++r.activeOutside;
    r.distance[s->pixelX] = distance;
}

void noteProbe() {
    const ProbeService* service = probeServices();
    if (service == nullptr) return;
    ++(service->probeActive() ? testLog.probes.notedInFlight : testLog.probes.notedOtherwise);
}

void shaderEvaluate(void* instance, ShadingSample* s) {
    TestEffect& e = effect(instance);
    noteEvaluate(e);
    if (testLog.samples < RenderTestLog::mostSamples) {
        testLog.sample[testLog.samples++] = {e.tag, *s};
    }
    ++testLog.nesting;
    if (testLog.nesting > testLog.deepestNesting) testLog.deepestNesting = testLog.nesting;
    switch (e.action) {
        case actionWrite:
            for (int i = 0; i + 1 < 12; i += 2) {
                const int offset = static_cast<int>(e.parameter[i]);
                if (offset <= 0) break;
                const double value = e.parameter[i + 1];
                std::memcpy(reinterpret_cast<char*>(s) + offset, &value, sizeof value);
            }
            break;
        case actionClearShade:
            s->shade = nullptr;
            break;
        case actionMoveAndRestorePosition: {
            double kept[3];
            std::memcpy(kept, s->worldPosition, sizeof kept);
            for (double& v : s->worldPosition) v += 1;
            std::memcpy(s->worldPosition, kept, sizeof kept);
            break;
        }
        case actionRays:
            rays(e, s);
            break;
        case actionProbe:
            probe(e, s);
            break;
        case actionNoteProbe:
            noteProbe();
            break;
        case actionTraceBack: {
            const double d[3] = {s->raySource[0] - s->worldPosition[0],
                                 s->raySource[1] - s->worldPosition[1],
                                 s->raySource[2] - s->worldPosition[2]};
            double colour[3];
            const double answer = s->trace(s->worldPosition, d, colour);
            if (testLog.nesting == testLog.deepestNesting) testLog.deepestTrace = answer;
            break;
        }
        default:
            break;
    }
    --testLog.nesting;
}

const ShaderHandler shaderCallbacks = {create,  destroy, copy,           load,  save,       init,
                                       cleanup, newTime, shaderEvaluate, flags, description};

// A shader whose activation fills create and destroy only: the host must call nothing else.
const ShaderHandler sparseCallbacks = {create,  destroy, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr};

// ---- Pixel filter: each pixel inverted ---------------------------------------------------------

void pixelEvaluate(void* instance, const PixelSample* pixel) {
    TestEffect& e = effect(instance);
    noteEvaluate(e);
    if (e.action == actionReadDepth) pixel->readFloats(bufferDepth, 1, &testLog.depthRead);
    unsigned char rgba[4] = {};
    pixel->readBytes(bufferRed, 4, rgba);
    for (int i = 0; i < 3; ++i) rgba[i] = static_cast<unsigned char>(255 - rgba[i]);
    pixel->write(rgba);
}

const PixelFilterHandler pixelCallbacks = {
    create,  destroy,       copy,  load,        save,         init,         cleanup,
    newTime, pixelEvaluate, flags, description, nullCallback, emptyFunction};

// ---- Image filter: each pixel inverted ---------------------------------------------------------

void process(void* instance, const FilterFrame* frame) {
    logCall("process", effect(instance));
    for (int y = 0; y < frame->height; ++y) {
        const unsigned char* red = frame->row(bufferRed, y);
        const unsigned char* green = frame->row(bufferGreen, y);
        const unsigned char* blue = frame->row(bufferBlue, y);
        for (int x = 0; x < frame->width; ++x) {
            const unsigned char rgb[3] = {static_cast<unsigned char>(255 - red[x]),
                                          static_cast<unsigned char>(255 - green[x]),
                                          static_cast<unsigned char>(255 - blue[x])};
            frame->setRGB(x, y, rgb);
            frame->setAlpha(x, y, 255);
        }
    }
}

const ImageFilterHandler imageCallbacks = {create, destroy, copy,  load,
                                           save,   process, flags, description};

// ---- Displacement ------------------------------------------------------------------------------

int displacementNewTime(void* instance, std::intptr_t, int frame, double time) {
    testLog.points = 0;
    return newTime(instance, frame, time);
}

void displace(void* instance, DisplacementRecord* record) {
    TestEffect& e = effect(instance);
    noteEvaluate(e);
    if (testLog.points++ == 0) std::memcpy(testLog.firstPoint, record->point, sizeof record->point);
    if (e.action == actionLift) record->point[1] += e.parameter[0];
}

const DisplacementHandler displacementCallbacks = {
    create, destroy, copy, load, save, displacementNewTime, displace, flags, description};

// ---- Activation --------------------------------------------------------------------------------

int activateShader(int version, GlobalFunc* gf, void* local, void*) {
    return activateHandler(acceptsExactly(2), version, gf, local, &shaderCallbacks);
}
int activateSparseShader(int version, GlobalFunc* gf, void* local, void*) {
    return activateHandler(acceptsExactly(2), version, gf, local, &sparseCallbacks);
}
// A shader whose activation succeeds and fills no slot at all.
int activateEmptyShader(int version, GlobalFunc* gf, void* local, void*) {
    return activateHandler<ShaderHandler>(acceptsExactly(2), version, gf, local, nullptr);
}
int activatePixelFilter(int version, GlobalFunc* gf, void* local, void*) {
    return activateHandler(acceptsExactly(3), version, gf, local, &pixelCallbacks);
}
int activateImageFilter(int version, GlobalFunc* gf, void* local, void*) {
    return activateHandler(acceptsExactly(2), version, gf, local, &imageCallbacks);
}
int activateDisplacement(int version, GlobalFunc* gf, void* local, void*) {
    return activateHandler(acceptsExactly(2), version, gf, local, &displacementCallbacks);
}
int activateLog(int version, GlobalFunc*, void* local, void*) {
    return activateGlobal(version, local, renderTestLogGlobal, &testLog);
}

const ServerRecord servers[] = {
    {shaderHandlerClass, "RenderTest_Shader", activateShader},
    {shaderHandlerClass, "RenderTest_Sparse", activateSparseShader},
    {shaderHandlerClass, "RenderTest_Empty", activateEmptyShader},
    {pixelFilterHandlerClass, "RenderTest_PixelFilter", activatePixelFilter},
    {imageFilterHandlerClass, "RenderTest_ImageFilter", activateImageFilter},
    {displacementHandlerClass, "RenderTest_Displacement", activateDisplacement},
    {globalClass, renderTestLogGlobal, activateLog},
    {nullptr, nullptr, nullptr}};
}  // namespace

extern "C" VELA_EXPORT const ModuleDescriptor _mod_descrip = moduleDescriptor(servers);
