// The render tests' own module: a shader, a pixel filter, an image filter and a displacement that
// record what the host hands them and do what their settings block tells them, the shader's panel
// with one control of every kind and a button opening the library's "Image Map" panel, and a Global
// server that hands the test program the log.
#include <cstdio>
#include <cstring>
#include <memory>

#include "landscape/probe_service.h"
#include "library/about_panel.h"
#include "library/boundary.h"
#include "library/image_map.h"
#include "library/module_frame.h"
#include "library/panel_services.h"
#include "library/platform/export.h"
#include "library/settings_io.h"
#include "library/text.h"
#include "tests/host/render_test_log.h"

// The library's panels end with an About button, which names the module that holds them.
const char moduleName[] = "RenderTest";
// Filled in by the compiler when this file is built, so it follows each rebuild of the module
// rather than being set by hand.
const char moduleBuildDate[] = __DATE__;

namespace {
// One log for the whole module, shared by every instance of every handler below; activateLog hands
// out its address, so the test program reads the very object these callbacks write. Being static
// it starts zeroed; only panelCalls and nestedAnswer (testPanel) and points (displacementNewTime)
// are ever reset here.
RenderTestLog testLog;

// One instance's state, made by create and handed back by the host as the opaque instance pointer;
// load and save read and write its fields in one fixed order: tag, flags, action, twelve
// parameters, comment, then the texture's block when there is a texture.
struct TestEffect {
    int tag = 0;
    int flags = 0;
    // A RenderTestAction; the shader treats any value it has no case for as actionRecord, the
    // pixel filter looks only for actionReadDepth and the displacement only for actionLift.
    int action = actionRecord;
    // Their meaning depends on the action: offset and value pairs for actionWrite, a direction in
    // 0..2 for actionRays, a target in 0..2 and a row in 3 for actionProbe, the lift in 0 for
    // actionLift; the panel maps its controls onto all twelve.
    float parameter[12] = {};
    String comment;
    // The panel's "Texture..." edits it; none when the host has no image list.
    std::unique_ptr<ImageMap> texture;
    // Cleared by newTime and set by noteEvaluate, so each instance logs one "evaluate" line
    // between two new-times however many samples, pixels or points it handles.
    bool evaluatedSinceNewTime = false;
};

// Valid only for pointers that create returned and destroy has not yet deleted.
TestEffect& effect(void* instance) {
    return *static_cast<TestEffect*>(instance);
}

// Appends "what tag more" as one line; once mostCalls lines exist, further calls are dropped, and
// snprintf cuts each line to callLength - 1 characters. Example: tag 1 with more " 2 0.5" gives
// "newTime 1 2 0.5".
void logCall(const char* what, const TestEffect& e, const char* more = "") {
    if (testLog.calls >= RenderTestLog::mostCalls) return;
    std::snprintf(testLog.call[testLog.calls++], RenderTestLog::callLength, "%s %d%s", what, e.tag,
                  more);
}

// ---- Callbacks every test effect shares --------------------------------------------------------

void* create() {
    // A new instance has tag 0, flags 0 and actionRecord until load replaces them.
    auto* e = new TestEffect;
    // guarded is handed nullptr beside the maker; load, save and testPanel all test e.texture
    // before using it, so an instance with no texture still works.
    e->texture = guarded<std::unique_ptr<ImageMap>>(
        nullptr, [] { return std::make_unique<ImageMap>(hostGlobalFunc); });
    // Logged before any load can run, so every "create" line carries tag 0.
    logCall("create", *e);
    return e;
}
void destroy(void* instance) {
    // Logged before the delete, because logCall reads the tag from the instance.
    logCall("destroy", effect(instance));
    delete static_cast<TestEffect*>(instance);
}
int copy(void*, void*) {
    return 0;
}
// Reads the fields in exactly the order save writes them; one word out of step would shift every
// field after it.
int load(void* instance, const LoadStream* in) {
    TestEffect& e = effect(instance);
    e.tag = readInt(in);
    e.flags = readInt(in);
    e.action = readInt(in);
    for (float& p : e.parameter) p = readFloat(in);
    // Limited to 256, the same size the panel's read-back buffer for "Edit:" uses.
    e.comment = readComment(in, 256);
    // The ImageMap block is read only when a texture exists, as save writes it only then.
    if (e.texture) e.texture->load(in);
    logCall("load", e);
    return 0;
}
int save(void* instance, const SaveStream* out) {
    const TestEffect& e = effect(instance);
    writeWord(e.tag, out);
    writeWord(e.flags, out);
    writeWord(e.action, out);
    for (float p : e.parameter) writeWord(p, out);
    writeComment(e.comment, 256, out);
    if (e.texture) e.texture->save(out);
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
    // The frame and time go after the tag. Example: frame 2 at time 0.5 gives " 2 0.5", well
    // within the 40 bytes.
    std::snprintf(more, sizeof more, " %d %g", frame, time);
    logCall("newTime", e, more);
    // Cleared after logging, so the next evaluate-type call of this instance logs again.
    e.evaluatedSinceNewTime = false;
    return 0;
}
int flags(void* instance) {
    logCall("flags", effect(instance));
    // Each query is logged, and the answer is whatever load put in flags, 0 without a settings
    // block.
    return effect(instance).flags;
}
const char* description(void*) {
    return "Render Test";
}

void noteEvaluate(TestEffect& e) {
    // Logs only the first call since the last newTime; an instance never given a newTime logs only
    // its first call ever.
    if (!e.evaluatedSinceNewTime) logCall("evaluate", e);
    e.evaluatedSinceNewTime = true;
}

// ---- Shader ------------------------------------------------------------------------------------

void rays(const TestEffect& e, ShadingSample* s) {
    // Each run overwrites the single RayResults, so the log keeps the answers of the latest sample
    // only, with runs counting how many there were.
    RenderTestLog::RayResults& r = testLog.rays;
    ++r.runs;
    const double* p = s->worldPosition;
    // The float parameters are widened to double and used as they are, without normalising D.
    const double d[3] = {e.parameter[0], e.parameter[1], e.parameter[2]};
    const double scaled[3] = {3 * d[0], 3 * d[1], 3 * d[2]};
    const double back[3] = {-d[0], -d[1], -d[2]};
    r.castAlong = s->cast(p, d);
    r.castScaled = s->cast(p, scaled);
    r.castBack = s->cast(p, back);
    // P stepped back by 1e-7 of D. Example: P = (0, 0, 5) and D = (0, 0, 1) start the cast at (0,
    // 0, 4.9999999).
    const double before[3] = {p[0] - 1e-7 * d[0], p[1] - 1e-7 * d[1], p[2] - 1e-7 * d[2]};
    r.castJustBefore = s->cast(before, d);
    r.traceAlong = s->trace(p, d, r.traceColour);
    r.traceBack = s->trace(p, back, r.traceBackColour);
    r.shadeAlong = s->shade(p, d, &r.shaded);
    ShadingSample untouched;
    // Every byte is set to 0x5A, so any byte shade writes into the copy below shows up in the
    // memcmp; the copy, not untouched, is handed over so the pattern survives for comparison.
    std::memset(&untouched, 0x5A, sizeof untouched);
    ShadingSample probe = untouched;
    r.shadeBack = s->shade(p, back, &probe);
    r.shadeBackUntouched = std::memcmp(&probe, &untouched, sizeof probe) == 0;

    // Counted by the loop itself, so afterwards it holds how many lights were visited, 4 at most.
    r.lights = 0;
    auto* items = static_cast<LWItemInfo*>(hostGlobalFunc(itemInfoGlobal, globalTransient));
    // Lights are taken in the order first and next give them, stopping at the end of the list or
    // after the fourth, the size of lit and its arrays.
    for (ItemId light = items->first(itemLight, nullptr); light != nullptr && r.lights < 4;
         light = items->next(light), ++r.lights) {
        // Outputs start as garbage: the host writes both whether the light reaches or not.
        for (int i = 0; i < 3; ++i) r.lightDirection[r.lights][i] = r.lightColour[r.lights][i] = 99;
        // lit keeps illuminate's answer for this light; direction and colour keep what it wrote
        // over the 99s.
        r.lit[r.lights] =
            s->illuminate(light, p, r.lightDirection[r.lights], r.lightColour[r.lights]);
    }
}

const ProbeService* probeServices() {
    auto* service =
        static_cast<const ProbeService*>(hostGlobalFunc(velaServicesGlobal, globalTransient));
    // Set on every lookup, so it reflects the latest probe or noteProbe run.
    testLog.probes.served = service != nullptr;
    return service;
}

void probe(const TestEffect& e, ShadingSample* s) {
    RenderTestLog::ProbeResults& r = testLog.probes;
    const ProbeService* service = probeServices();
    // Only samples on the row in parameter 3 are probed, the float cut towards zero: 2.7 means row
    // 2.
    if (service == nullptr || s->pixelY != static_cast<int>(e.parameter[3])) return;
    // answer and distance hold four entries, so only pixelX 0 to 3 are probed.
    if (s->pixelX < 0 || s->pixelX >= 4) return;
    const double target[3] = {e.parameter[0], e.parameter[1], e.parameter[2]};
    // Stays -1 when the probe writes nothing to its out.
    float distance = -1.0f;
    // probeActive is asked just before and just after our own call, both outside it, so one probe
    // can add up to 2 here.
    if (service->probeActive()) ++r.activeOutside;
    // The sample's own shade function goes along with the start and the target.
    r.answer[s->pixelX] = service->probe(s->worldPosition, s->shade, target, &distance);
    if (service->probeActive()) ++r.activeOutside;
    r.distance[s->pixelX] = distance;
}

void noteProbe() {
    const ProbeService* service = probeServices();
    if (service == nullptr) return;
    // Exactly one of the two counters rises per call, chosen by whether a probe is in flight
    // during this shader run.
    ++(service->probeActive() ? testLog.probes.notedInFlight : testLog.probes.notedOtherwise);
}

void shaderEvaluate(void* instance, ShadingSample* s) {
    TestEffect& e = effect(instance);
    noteEvaluate(e);
    // The sample is copied before any action can change it; once mostSamples are kept, later ones
    // are dropped.
    if (testLog.samples < RenderTestLog::mostSamples) {
        testLog.sample[testLog.samples++] = {e.tag, *s};
    }
    // nesting rises on entry and falls at the end, so a shader entered again through trace sees
    // its depth. Example: the first call tracing and reaching this shader again makes nesting 2
    // inside, and deepestNesting keeps the 2.
    ++testLog.nesting;
    if (testLog.nesting > testLog.deepestNesting) testLog.deepestNesting = testLog.nesting;
    switch (e.action) {
        case actionWrite:
            // Pairs (0, 1), (2, 3) up to (10, 11): six at most; a parameter of 0 or less where an
            // offset is due ends the list. Example: parameters 8 and 2.5 write the double 2.5 at
            // byte 8 of the sample.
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
        // The position is changed and then put back, so the sample leaves with the position it
        // came with.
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
            // The direction back from the hit point to the ray's source, not normalised.
            const double d[3] = {s->raySource[0] - s->worldPosition[0],
                                 s->raySource[1] - s->worldPosition[1],
                                 s->raySource[2] - s->worldPosition[2]};
            double colour[3];
            const double answer = s->trace(s->worldPosition, d, colour);
            // Only a call at the deepest level reached so far records its answer, since
            // deepestNesting was raised at entry.
            if (testLog.nesting == testLog.deepestNesting) testLog.deepestTrace = answer;
            break;
        }
        default:
            break;
    }
    // Must match the rise at entry; the switch has no early return, so every call passes here.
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
    // One float read from the depth buffer into the log, overwritten by each pixel, so the latest
    // pixel's depth stays.
    if (e.action == actionReadDepth) pixel->readFloats(bufferDepth, 1, &testLog.depthRead);
    unsigned char rgba[4] = {};
    // Four bytes starting at bufferRed; the first three are inverted and the fourth is written
    // back as read. Example: (10, 200, 255, 128) becomes (245, 55, 0, 128).
    pixel->readBytes(bufferRed, 4, rgba);
    for (int i = 0; i < 3; ++i) rgba[i] = static_cast<unsigned char>(255 - rgba[i]);
    pixel->write(rgba);
}

const PixelFilterHandler pixelCallbacks = {
    create,  destroy,       copy,  load,        save,         init,         cleanup,
    newTime, pixelEvaluate, flags, description, nullCallback, emptyFunction};

// ---- Image filter: each pixel inverted ---------------------------------------------------------

void process(void* instance, const FilterFrame* frame) {
    // Logged once per frame, before any pixel is touched.
    logCall("process", effect(instance));
    // Each pixel's red, green and blue become 255 minus themselves and alpha is set to 255
    // whatever came in. Example: (0, 128, 255) becomes (255, 127, 0).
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
    // points counts across every displacement instance, since the log is shared; it is reset
    // before the ordinary newTime logs and clears the evaluate flag. The intptr_t argument is
    // ignored.
    testLog.points = 0;
    return newTime(instance, frame, time);
}

void displace(void* instance, DisplacementRecord* record) {
    TestEffect& e = effect(instance);
    noteEvaluate(e);
    // The post-increment tests the old count, so only the first point after a new-time is copied,
    // and before any lift.
    if (testLog.points++ == 0) std::memcpy(testLog.firstPoint, record->point, sizeof record->point);
    // Only the second component moves; firstPoint already holds the point as the host gave it.
    if (e.action == actionLift) record->point[1] += e.parameter[0];
}

const DisplacementHandler displacementCallbacks = {
    create, destroy, copy, load, save, displacementNewTime, displace, flags, description};

// ---- Panel: one control of every kind ----------------------------------------------------------

PanelFuncs* activePanels = nullptr;
// Filled by addTestControls in creation order; a slot is null when addControl answered null, and
// testPanel and nestedEvent index it directly.
HostControl* panelControls[renderTestPanelControls] = {};

std::intptr_t getInt(HostControl* control, int tag) {
    // Starts from 0 with the int type set, so if get writes nothing the answer is 0.
    ControlValue value{};
    value.intValue = {valueInt, 0};
    control->get(control, tag, &value);
    return value.intValue.value;
}
void setInt(HostControl* control, int tag, std::intptr_t number) {
    ControlValue value{};
    value.intValue = {valueInt, number};
    control->set(control, tag, &value);
}
double getFloat(HostControl* control) {
    ControlValue value{};
    value.floatValue = {valueFloat, 0, 0};
    control->get(control, controlValue, &value);
    return value.floatValue.value;
}
void setFloat(HostControl* control, double number) {
    ControlValue value{};
    value.floatValue = {valueFloat, 0, number};
    control->set(control, controlValue, &value);
}

void notePanelCall(int control, void* data, int mode) {
    // Past mostPanelCalls further callbacks go unrecorded for the rest of this panel run.
    if (testLog.panelCalls >= RenderTestLog::mostPanelCalls) return;
    testLog.panelCall[testLog.panelCalls++] = {control, reinterpret_cast<std::intptr_t>(data),
                                               mode};
}
int indexOf(void* data) {
    // Each control's user data is its index + 1, so control 0's data is not 0; subtracting gives
    // back the index, and null data gives -1.
    return static_cast<int>(reinterpret_cast<std::intptr_t>(data)) - 1;
}
void controlDrawn(HostControl*, void* data, int mode) {
    notePanelCall(indexOf(data), data, mode);
}
void controlEvent(HostControl*, void* data) {
    notePanelCall(indexOf(data), data, -1);
}
void panelDrawn(PanelId panel, void* data, int mode) {
    notePanelCall(-1, data, mode);
    // Draws through activePanels, so it needs testPanel to have set that before the panel opens.
    activePanels->drawFuncs->border(panel, 1, 5, 2, 100, 0);
}

// The area paints itself: red rises to the right and green downwards, across its hot rectangle.
void areaDrawn(HostControl* area, void* data, int mode) {
    controlDrawn(area, data, mode);
    // The panel services and handle are asked of the area control itself rather than taken from
    // activePanels.
    auto* panels = reinterpret_cast<PanelFuncs*>(getInt(area, controlPanelServices));
    const auto panel = reinterpret_cast<PanelId>(getInt(area, controlPanelHandle));
    const int x = static_cast<int>(getInt(area, controlHotX));
    const int y = static_cast<int>(getInt(area, controlHotY));
    const int w = static_cast<int>(getInt(area, controlHotWidth));
    const int h = static_cast<int>(getInt(area, controlHotHeight));
    // The two colour arguments grow by 6 per column and 8 per row. Example: in a 40 by 30 hot
    // rectangle the last pixel gets 6 * 39 = 234 and 8 * 29 = 232.
    for (int dy = 0; dy < h; ++dy) {
        for (int dx = 0; dx < w; ++dx)
            panels->drawFuncs->pixel(panel, 6 * dx, 8 * dy, 200, x + dx, y + dy);
    }
}

int listCount(void* data) {
    notePanelCall(indexOf(data), data, -2);
    // Always four items; each count request is logged with mode -2.
    return 4;
}
const char* listName(void* data, int index) {
    notePanelCall(indexOf(data), data, -3);
    static const char* const names[] = {"Item 0", "Item 1", "Item 2", "Item 3"};
    // An index outside 0..3 gets the empty string.
    return index >= 0 && index < 4 ? names[index] : "";
}

void nestedEvent(HostControl* button, void* data) {
    controlEvent(button, data);
    PanelFuncs* panels = activePanels;
    // A second blocking panel is opened while the first is still open, through the same
    // activePanels.
    const PanelId nested = panels->create(renderTestNestedTitle, nullptr);
    ControlDesc plain{};
    plain.type = descPlain;
    HostControl* tag = panels->addControl(nested, numControlKind, &plain, "Tag:");
    // Entry 4 is "Num:", so the nested "Tag:" starts from its value and, on a non-zero answer,
    // writes back into it.
    HostControl* outer = panelControls[4];
    setInt(tag, controlValue, getInt(outer, controlValue));
    testLog.nestedAnswer = panels->open(nested, panelOpenBlocking);
    if (testLog.nestedAnswer != 0) setInt(outer, controlValue, getInt(tag, controlValue));
    // Destroyed whether the nested panel was accepted or not.
    panels->destroy(nested);
}

struct PanelEntry {
    const char* kind;
    const char* label;
    ControlDesc desc;
};

const char* choiceItems[] = {"One", "Two", "Three", nullptr};
const char* popupItems[] = {"Red", "Green", "Blue", nullptr};

ControlDesc words(int a, std::intptr_t b = 0, int c = 0, int d = 0) {
    // Up to four ints packed into the range member, every other member left zeroed; b is cut to
    // int. Example: words(descRange, 20, 0, 100) for "Percent:".
    ControlDesc desc{};
    desc.range = {a, static_cast<int>(b), c, d};
    return desc;
}

void addTestControls(PanelFuncs* panels, PanelId panel) {
    ControlDesc choice{}, popup{}, itemList{}, listBox{}, customPopup{};
    choice.choice = {descChoice, choiceItems, 0};
    popup.choice = {descChoice, popupItems, 0};
    itemList.itemList = {descItemList, hostGlobalFunc, itemLight, 0};
    listBox.listBox = {descListBox, 120, 3, 0, listCount, listName};
    customPopup.listBox = {descListBox, 100, 0, 0, listCount, listName};
    // Each entry's position is its index, which testPanel, nestedEvent and the log rely on: Edit
    // 0, Info 2, Nested 3, Num 4, Float 5, Colour 6, Vector 7, Bool 8, Choice 10, Percent 12, Mini
    // slider 13, Slider 14, Area 18, GL 19.
    const PanelEntry entries[renderTestPanelControls] = {
        {editControlKind, "Edit:", words(descText, 20)},
        {fileControlKind, "File:", words(descText, 25)},
        {infoControlKind, "Info:", words(descText, 15)},
        {buttonControlKind, "Nested...", words(descPlain)},
        {numControlKind, "Num:", words(descPlain)},
        {floatControlKind, "Float:", words(descFloat)},
        {miniRGBControlKind, "Colour:", words(descRGB)},
        {fvecControlKind, "Vector:", words(descVector)},
        {boolControlKind, "Bool:", words(descBool)},
        {boolButtonControlKind, "Toggle", words(descBool)},
        {choiceControlKind, "Choice:", choice},
        {popupControlKind, "Popup:", popup},
        {percentControlKind, "Percent:", words(descRange, 20, 0, 100)},
        {miniSliderControlKind, "Mini slider:", words(descRange, 25, 16, 1024)},
        {sliderControlKind, "Slider:", words(descRange, 30, -5, 5)},
        {itemListControlKind, "Light:", itemList},
        {listBoxControlKind, "List:", listBox},
        {customPopupControlKind, "Custom:", customPopup},
        {areaControlKind, "Area:", words(descArea, 40, 30)},
        {openGLControlKind, "GL:", words(descRange, 60, 40)},
    };
    for (int i = 0; i < renderTestPanelControls; ++i) {
        PanelEntry entry = entries[i];
        HostControl* control = panels->addControl(panel, entry.kind, &entry.desc, entry.label);
        panelControls[i] = control;
        // Recorded even when null, so the test sees which kinds the host refused.
        testLog.panelControl[i] = reinterpret_cast<std::intptr_t>(control);
        // A refused control gets no user data and no callbacks.
        if (control == nullptr) continue;
        setInt(control, controlUserData, i + 1);
        // Entry 18 is "Area:", the one control that paints itself.
        const bool isArea = i == 18;
        setInt(control, controlDrawCallback,
               reinterpret_cast<std::intptr_t>(isArea ? areaDrawn : controlDrawn));
        setInt(control, controlEventCallback,
               reinterpret_cast<std::intptr_t>(i == 3 ? nestedEvent : controlEvent));
    }
}

void setText(HostControl* control, const char* text, int size) {
    ControlValue value{};
    value.text = {valueText, const_cast<char*>(text), size};
    control->set(control, controlValue, &value);
}

void setTriple(HostControl* control, const float* from, bool whole) {
    ControlValue value{};
    if (whole) {
        value.intTriple.type = valueIntTriple;
        // A float is cut towards zero here, so a colour parameter of 0.9 shows as 0.
        for (int i = 0; i < 3; ++i) value.intTriple.value[i] = static_cast<int>(from[i]);
    } else {
        value.doubleTriple.type = valueDoubleTriple;
        for (int i = 0; i < 3; ++i) value.doubleTriple.value[i] = from[i];
    }
    control->set(control, controlValue, &value);
}

void getTriple(HostControl* control, float* into, bool whole) {
    ControlValue value{};
    // The type is set before get so the control knows which triple to fill.
    value.type = whole ? valueIntTriple : valueDoubleTriple;
    control->get(control, controlValue, &value);
    for (int i = 0; i < 3; ++i) {
        into[i] = whole ? static_cast<float>(value.intTriple.value[i])
                        : static_cast<float>(value.doubleTriple.value[i]);
    }
}

int testPanel(GlobalFunc*, PanelFuncs* panels, MessageFuncs*, void* instance) {
    TestEffect& e = effect(instance);
    // Set first, because panelDrawn and nestedEvent read it while the panel is open; the log
    // resets below keep only this opening's callbacks.
    activePanels = panels;
    testLog.panelCalls = 0;
    testLog.nestedAnswer = -2;
    const PanelId panel = panels->create(renderTestPanelTitle, nullptr);
    // With no panel the activation still succeeds, and openAnswer keeps whatever an earlier run
    // left.
    if (panel == nullptr) return activateOK;
    panels->set(panel, panelUserData, &e);
    panels->set(panel, panelDrawCallback, reinterpret_cast<void*>(panelDrawn));
    addTestControls(panels, panel);
    HostControl* const* c = panelControls;
    if (e.texture) {
        // The button is handed the last control, "GL:", c[19].
        e.texture->makeButton(renderTestTextureButton, panels, panel,
                              c[renderTestPanelControls - 1]);
    }

    // Controls are loaded in the same pairing the read-back below uses, so opening and accepting
    // unchanged keeps every mapped parameter, save for Colour's whole numbers.
    setText(c[0], e.comment.data(), static_cast<int>(e.comment.size()));
    setText(c[2], "read only", 9);
    setFloat(c[5], e.parameter[0]);
    setFloat(c[12], e.parameter[1]);
    setInt(c[4], controlValue, static_cast<int>(e.parameter[2]));
    setInt(c[8], controlValue, static_cast<int>(e.parameter[3]));
    setInt(c[10], controlValue, static_cast<int>(e.parameter[4]));
    setTriple(c[6], e.parameter + 5, true);
    setTriple(c[7], e.parameter + 8, false);
    setInt(c[13], controlValue, static_cast<int>(e.parameter[11]));
    c[14]->draw(c[14], drawGhosted);

    testLog.openAnswer = panels->open(panel, panelOpenBlocking);
    // A zero answer leaves the instance as it was; any other answer reads every mapped control
    // back.
    if (testLog.openAnswer != 0) {
        e.parameter[0] = static_cast<float>(getFloat(c[5]));
        e.parameter[1] = static_cast<float>(getFloat(c[12]));
        e.parameter[2] = static_cast<float>(getInt(c[4], controlValue));
        e.parameter[3] = static_cast<float>(getInt(c[8], controlValue));
        e.parameter[4] = static_cast<float>(getInt(c[10], controlValue));
        getTriple(c[6], e.parameter + 5, true);
        getTriple(c[7], e.parameter + 8, false);
        e.parameter[11] = static_cast<float>(getInt(c[13], controlValue));
        // 256 bytes, the same limit load's readComment uses.
        char comment[256];
        ControlValue text{};
        text.text = {valueText, comment, sizeof comment};
        c[0]->get(c[0], controlValue, &text);
        e.comment = comment;
    }
    // Destroyed on both paths, after the read-back.
    panels->destroy(panel);
    return activateOK;
}

// ---- Activation --------------------------------------------------------------------------------

int activateShader(int version, GlobalFunc* gf, void* local, void*) {
    // Only interface version 2 is accepted.
    return activateHandler(acceptsExactly(2), version, gf, local, &shaderCallbacks);
}
int activateSparseShader(int version, GlobalFunc* gf, void* local, void*) {
    return activateHandler(acceptsExactly(2), version, gf, local, &sparseCallbacks);
}
// A shader whose activation succeeds and fills no slot at all.
int activateEmptyShader(int version, GlobalFunc* gf, void* local, void*) {
    // The handler type is named explicitly because no callback table is passed to deduce it from.
    return activateHandler<ShaderHandler>(acceptsExactly(2), version, gf, local, nullptr);
}
int activatePixelFilter(int version, GlobalFunc* gf, void* local, void*) {
    // The pixel filter accepts version 3 only, unlike the others' 2.
    return activateHandler(acceptsExactly(3), version, gf, local, &pixelCallbacks);
}
int activateImageFilter(int version, GlobalFunc* gf, void* local, void*) {
    return activateHandler(acceptsExactly(2), version, gf, local, &imageCallbacks);
}
int activateDisplacement(int version, GlobalFunc* gf, void* local, void*) {
    return activateHandler(acceptsExactly(2), version, gf, local, &displacementCallbacks);
}
int activateTestPanel(int version, GlobalFunc* gf, void* instance, void*) {
    return activateInterface(panelRule(), version, gf, instance, testPanel);
}
int activateLog(int version, GlobalFunc*, void* local, void*) {
    return activateGlobal(version, local, renderTestLogGlobal, &testLog);
}

// The shader is registered twice under one name, as handler and as its interface; the all-null
// entry ends the list.
const ServerRecord servers[] = {
    {shaderHandlerClass, "RenderTest_Shader", activateShader},
    {shaderInterfaceClass, "RenderTest_Shader", activateTestPanel},
    {shaderHandlerClass, "RenderTest_Sparse", activateSparseShader},
    {shaderHandlerClass, "RenderTest_Empty", activateEmptyShader},
    {pixelFilterHandlerClass, "RenderTest_PixelFilter", activatePixelFilter},
    {imageFilterHandlerClass, "RenderTest_ImageFilter", activateImageFilter},
    {displacementHandlerClass, "RenderTest_Displacement", activateDisplacement},
    {globalClass, renderTestLogGlobal, activateLog},
    {nullptr, nullptr, nullptr}};
}  // namespace

// The exported descriptor built from servers, the module's one entry point for the host.
extern "C" VELA_EXPORT const ModuleDescriptor _mod_descrip = moduleDescriptor(servers);
