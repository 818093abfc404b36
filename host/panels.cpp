/*
 * Serves the panel calls that modules make through a table of plain functions, each forwarding to
 * the panels of the current StandInHost. Panels live in records keyed by a rising number that is
 * also their handle, and most calls are checked against that map and logged. Faults are reported
 * through fault; script mismatches go through scriptFault, which also sets failed and stops later
 * steps. Opening a panel takes the script's next part. A blocking open plays its steps at once
 * until a close, while a polled open plays one step per handle call. Painting clears the picture,
 * runs the panel's draw callback, then paints each shown control and runs its own callback.
 */
#include "host/panels.h"

#include <algorithm>
#include <limits>
#include <sstream>

#include "host/stand_in_host.h"

namespace {
// ---- The tables the modules get ----------------------------------------------------------------

PanelServices& services() {
    // Each table call reaches the panels of whichever host is current at that moment, not those of
    // the host that gave out the table.
    return StandInHost::current().panels;
}

PanelId createCall(const char* title, void* data) {
    return services().create(title, data);
}
void destroyCall(PanelId panel) {
    services().destroy(panel);
}
int openCall(PanelId panel, int flags) {
    return services().open(panel, flags);
}
int handleCall(PanelId panel, int flags) {
    return services().handle(panel, flags);
}
void drawCall(PanelId panel, int mode) {
    services().draw(panel, mode);
}
void closeCall(PanelId panel) {
    services().close(panel);
}
void getCall(PanelId panel, int tag, void* value) {
    services().get(panel, tag, value);
}
void setCall(PanelId panel, int tag, void* value) {
    services().set(panel, tag, value);
}
HostControl* addControlCall(PanelId panel, const char* kind, ControlDesc* desc, const char* label) {
    return services().addControl(panel, kind, desc, label);
}
HostControl* nextControlCall(PanelId panel, HostControl* control) {
    return services().nextControl(panel, control);
}
void pixelCall(PanelId panel, int r, int g, int b, int x, int y) {
    services().pixel(panel, r, g, b, x, y);
}
void boxCall(PanelId panel, int colour, int x, int y, int width, int height) {
    services().box(panel, colour, x, y, width, height);
}
void borderCall(PanelId panel, int indent, int x, int y, int width, int height) {
    services().border(panel, indent, x, y, width, height);
}

// Only spaces are stripped, from both ends; tabs stay. An empty or all-space text gives empty, and
// "  OK " becomes "OK".
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// ---- Records -----------------------------------------------------------------------------------

std::string PanelCall::describe() const {
    // One line per call: the call's name and panel, then control and tag only when they are not
    // negative, then the value, and any text in quotes.
    std::ostringstream out;
    out << call << " panel " << panel;
    if (control >= 0) out << " control " << control;
    if (tag >= 0) out << " tag " << tag;
    out << " value " << value;
    if (!text.empty()) out << " '" << text << "'";
    return out.str();
}

// Codes of 4096 and above give the panel background. Lower codes take their low byte as a grey
// level, so 300 gives 44, 44, 44 and 255 gives white.
Rgb paletteGrey(int code) {
    if (code >= 4096) return panelColours::background;
    const auto level = static_cast<std::uint8_t>(code & 255);
    return {level, level, level};
}

// ---- The services ------------------------------------------------------------------------------

PanelServices::PanelServices() = default;
PanelServices::~PanelServices() = default;

// Both tables are statics built once and shared, and their functions find the services through the
// current host rather than through this object. The drawing table fills only the pixel, box and
// border slots and leaves the others null.
PanelFuncs* PanelServices::table() {
    static DrawFuncs drawing{nullptr, pixelCall, nullptr, boxCall, nullptr, borderCall};
    static PanelFuncs funcs{createCall,     destroyCall,     openCall, handleCall,
                            drawCall,       closeCall,       getCall,  setCall,
                            addControlCall, nextControlCall, &drawing};
    return &funcs;
}

void PanelServices::clearLogs() {
    callLog.clear();
    drawLog.clear();
}

// Records come in rising number order, as the map keeps them, destroyed panels included.
std::vector<const PanelRecord*> PanelServices::panels() const {
    std::vector<const PanelRecord*> all;
    for (const auto& [number, record] : records) all.push_back(record.get());
    return all;
}

// A handle is the panel's number as a pointer, so the lookup casts it back to an int. Numbers
// start at 1, so a null handle, being 0, finds nothing.
PanelRecord* PanelServices::find(PanelId panel) {
    const auto found = records.find(static_cast<int>(reinterpret_cast<std::uintptr_t>(panel)));
    return found == records.end() ? nullptr : found->second.get();
}

// Searches newest first, so of two panels with the same title the later one answers.
PanelRecord* PanelServices::titled(const std::string& title) {
    for (auto at = records.rbegin(); at != records.rend(); ++at) {
        if (at->second->title == title) return at->second.get();
    }
    return nullptr;
}

// A reference by index takes that slot directly, and an index past the end gives null. Otherwise
// labels are compared with their spaces trimmed, and the nth match counted from 1 is returned, so
// nth 2 of "Size" skips the first "Size". An nth of 0 or below never matches.
PanelControl* PanelServices::control(PanelRecord& panel, const ControlRef& ref) {
    if (ref.index >= 0) {
        return ref.index < static_cast<int>(panel.controls.size()) ? panel.controls[ref.index]
                                                                   : nullptr;
    }
    int seen = 0;
    const std::string wanted = trimmed(ref.label);
    for (PanelControl* control : panel.controls) {
        if (trimmed(control->label) == wanted && ++seen == ref.nth) return control;
    }
    return nullptr;
}

// Maps the host handles given to modules back to their records; records stay in it after
// destruction, which lets live tell a dead control from an unknown one.
PanelControl* PanelServices::find(HostControl* control) {
    const auto found = controlsByAddress.find(control);
    return found == controlsByAddress.end() ? nullptr : found->second;
}

std::string PanelServices::named(const PanelRecord& panel) const {
    return "panel " + std::to_string(panel.number) + " ('" + panel.title + "')";
}

std::string PanelServices::named(const PanelControl& control) const {
    return "control " + std::to_string(control.index) + " '" + control.label + "' (" +
           control.kindName + ") of panel " + std::to_string(control.panel);
}

// Tells a handle that was never given apart from one whose panel was destroyed. Either is a fault
// and gives null, and every caller checks for null before acting.
PanelRecord* PanelServices::live(PanelId panel, const char* call) {
    PanelRecord* record = find(panel);
    const auto number = reinterpret_cast<std::uintptr_t>(panel);
    if (record == nullptr) {
        fault(std::string(call) + " of no panel (handle " + std::to_string(number) + ")");
        return nullptr;
    }
    if (record->destroyed) {
        fault(std::string(call) + " of destroyed " + named(*record));
        return nullptr;
    }
    return record;
}

// Like the panel check: an unknown control and a destroyed one are different faults, and both give
// null.
PanelControl* PanelServices::live(HostControl* control, const char* call) {
    PanelControl* record = find(control);
    if (record == nullptr) {
        fault(std::string(call) + " of a control the panels never gave");
        return nullptr;
    }
    if (!record->alive) {
        fault(std::string(call) + " of " + named(*record) + ", which is destroyed");
        return nullptr;
    }
    return record;
}

// records.at throws when the control's panel number has no record; records are never erased here,
// so a control made by a panel always finds it.
PanelRecord& PanelServices::owner(const PanelControl& control) {
    return *records.at(control.panel);
}

// Drawing always goes through here, so the picture is resized to the panel's current width and
// height, with background as the fill colour, before anything is drawn on it.
PanelPicture& PanelServices::canvas(PanelRecord& panel) {
    panel.picture.resize(panel.width(), panel.height(), panelColours::background);
    return panel.picture;
}

// ---- Panels ------------------------------------------------------------------------------------

PanelId PanelServices::create(const char* title, void* data) {
    // A null title is kept as empty. The call is logged before createAnswersNone is checked, so a
    // refused create still appears in the log, with panel 0.
    const std::string named = title != nullptr ? title : "";
    log("create", 0, -1, -1, reinterpret_cast<std::intptr_t>(data), named);
    if (createAnswersNone) return nullptr;
    auto record = std::make_unique<PanelRecord>();
    // Numbers start at 1 and are never reused, even after a destroy, so a stale handle can never
    // reach a newer panel.
    record->number = ++lastNumber;
    record->title = named;
    record->x = newPanelX;
    record->y = newPanelY;
    record->createData = data;
    // The log entry was written before the number existed; its panel is filled in now.
    callLog.back().panel = record->number;
    const PanelId id = record->id();
    records.emplace(record->number, std::move(record));
    return id;
}

// An open panel is refused and stays whole. A destroyed panel keeps its record, so later calls
// with its handle are reported as calls on a destroyed panel rather than on an unknown one.
void PanelServices::destroy(PanelId panel) {
    PanelRecord* record = live(panel, "destroy");
    log("destroy", record != nullptr ? record->number : 0);
    if (record == nullptr) return;
    if (record->isOpen) {
        fault("destroy of " + named(*record) + " while it is open");
        return;
    }
    record->destroyed = true;
    // Its controls are marked dead as well, so calls on their handles are reported too.
    for (PanelControl* control : record->controls) control->alive = false;
}

int PanelServices::open(PanelId panel, int flags) {
    PanelRecord* record = live(panel, "open");
    log("open", record != nullptr ? record->number : 0, -1, flags);
    if (record == nullptr) return 0;
    // The flags are recorded for every open of a live panel, even one refused below.
    record->openFlags.push_back(flags);
    if (flags == panelOpenBlocking) return openBlocking(*record);
    // Flags 3 give a blocking open and 28 or 30 a polled one; the polled kinds are served alike.
    if (flags == 28 || flags == 30) return openPolled(*record);
    fault("open of " + named(*record) + " with flags " + std::to_string(flags) +
          ": only the blocking open (3) and the polled ones (28, 30) are served");
    return 0;
}

// Each poll of a polled panel plays at most one step. An idle step counts its code down, so an
// idle of 3 answers 0 to three polls before the next step is due. Any other step is played and the
// poll answers 1.
int PanelServices::handle(PanelId panel, int flags) {
    PanelRecord* record = live(panel, "handle");
    log("handle", record != nullptr ? record->number : 0, -1, flags);
    if (record == nullptr || !record->isOpen) return 0;
    PanelRecord& p = *record;
    ++p.idleAnswers;  // taken back below when a step is played
    if (!failed && p.nextStep < p.part.steps.size()) {
        PanelStep& next = p.part.steps[p.nextStep];
        if (next.kind == PanelStep::idle) {
            // The count is kept in the panel's own copy of the part, so the step moves on once its
            // polls are used up.
            if (--next.code <= 0) ++p.nextStep;
            return 0;
        }
        --p.idleAnswers;
        runNextStep(p);
        return 1;
    }
    // Once the part has run out, polls still answer 0. More than idleAnswersAllowed of them is a
    // script fault.
    if (!failed && ++p.idleAfterPart > idleAnswersAllowed) {
        scriptFault(named(p) + " was never ended: the module polled it " +
                    std::to_string(idleAnswersAllowed) + " times after its part ran out");
    }
    // After any failure the panel is closed with result 0, so a module that loops until the panel
    // shuts can stop.
    if (failed) closeWith(p, 0);
    return 0;
}

// Only normal and refresh modes paint. A closed panel is accepted silently but left as it is,
// keeping its last picture.
void PanelServices::draw(PanelId panel, int mode) {
    PanelRecord* record = live(panel, "draw");
    log("draw", record != nullptr ? record->number : 0, -1, mode);
    if (record == nullptr) return;
    if (mode != drawNormal && mode != drawRefresh) {
        fault("draw of " + named(*record) + " in mode " + std::to_string(mode));
        return;
    }
    // A panel that is not on the screen has nothing to paint.
    if (record->isOpen) paintPanel(*record, mode);
}

// A module's own close ends the panel with the result its script part names; closing a panel that
// is not open does nothing beyond the log.
void PanelServices::close(PanelId panel) {
    PanelRecord* record = live(panel, "close");
    log("close", record != nullptr ? record->number : 0);
    if (record != nullptr && record->isOpen) closeWith(*record, record->part.closeResult);
}

// Int tags write an int through value and log it. The title hands out a pointer into the record's
// own string, which stays valid until the title is next set. User data writes the stored pointer.
void PanelServices::get(PanelId panel, int tag, void* value) {
    PanelRecord* record = live(panel, "get");
    log("get", record != nullptr ? record->number : 0, -1, tag);
    if (record == nullptr) return;
    if (value == nullptr) {
        fault("get of tag " + std::to_string(tag) + " of " + named(*record) + " into null");
        return;
    }
    int answer = 0;
    switch (tag) {
        case panelX:
            answer = record->x;
            break;
        case panelY:
            answer = record->y;
            break;
        case panelWidth:
            answer = record->width();
            break;
        case panelHeight:
            answer = record->height();
            break;
        // The title answer also goes into the log's text, so a record shows which title the module
        // read.
        case panelTitle:
            *static_cast<const char**>(value) = record->title.c_str();
            callLog.back().text = record->title;
            return;
        case panelUserData:
            *static_cast<void**>(value) = record->userData;
            callLog.back().value = reinterpret_cast<std::intptr_t>(record->userData);
            return;
        case panelQuery18:
            answer = queryAnswer;
            break;
        case panelResult:
            answer = record->result;
            break;
        case panelKeyQualifiers:
            answer = record->qualifiers;
            break;
        default:
            fault("get of tag " + std::to_string(tag) + " of " + named(*record) +
                  ", which answers no get");
            return;
    }
    *static_cast<int*>(value) = answer;
    callLog.back().value = answer;
}

// The value is logged as a raw pointer first. For the tags that take one, intTag then rewrites the
// entry with the int it read.
void PanelServices::set(PanelId panel, int tag, void* value) {
    PanelRecord* record = live(panel, "set");
    log("set", record != nullptr ? record->number : 0, -1, tag,
        reinterpret_cast<std::intptr_t>(value));
    if (record == nullptr) return;
    PanelRecord& p = *record;
    // Reads an int through value. Width and height refuse negatives, leaving the old size;
    // position takes any int.
    const auto intTag = [&](int& into, bool sized) {
        if (value == nullptr) {
            fault("set of tag " + std::to_string(tag) + " of " + named(p) + " from null");
            return;
        }
        const int given = *static_cast<const int*>(value);
        callLog.back().value = given;
        if (sized && given < 0) {
            fault("set of tag " + std::to_string(tag) + " of " + named(p) + " to " +
                  std::to_string(given));
            return;
        }
        into = given;
    };
    switch (tag) {
        case panelX:
            intTag(p.x, false);
            break;
        case panelY:
            intTag(p.y, false);
            break;
        case panelWidth:
            intTag(p.setWidth, true);
            break;
        case panelHeight:
            intTag(p.setHeight, true);
            break;
        case panelTitle:
            p.title = value != nullptr ? static_cast<const char*>(value) : "";
            callLog.back().text = p.title;
            break;
        case panelUserData:
            p.userData = value;
            break;
        case panelDrawCallback:
            p.drawCallback = reinterpret_cast<PanelDrawFunc*>(value);
            break;
        case panelActivateCallback:
            p.activateCallback = reinterpret_cast<PanelEventFunc*>(value);
            break;
        case panelOpenCallback:
            p.openCallback = reinterpret_cast<PanelEventFunc*>(value);
            break;
        case panelCloseCallback:
            p.closeCallback = reinterpret_cast<PanelEventFunc*>(value);
            break;
        case panelKeyCallback:
            p.keyCallback = reinterpret_cast<PanelKeyFunc*>(value);
            break;
        case panelMouseButtonCallback:
            p.mouseButtonCallback = reinterpret_cast<PanelMouseFunc*>(value);
            break;
        case panelMouseMoveCallback:
            p.mouseMoveCallback = reinterpret_cast<PanelMouseFunc*>(value);
            break;
        default:
            fault("set of tag " + std::to_string(tag) + " of " + named(p) +
                  ", which the module cannot set");
            break;
    }
}

// ---- Drawing -----------------------------------------------------------------------------------

void PanelServices::pixel(PanelId panel, int r, int g, int b, int x, int y) {
    // A channel outside 0..255 is a fault, yet the pixel is still drawn with it clamped. Each
    // pixel is logged, with a flag for whether it fell outside the picture.
    PanelRecord* record = live(panel, "pixel");
    if (record == nullptr) return;
    const auto channel = [&](int value) {
        if (value < 0 || value > 255) {
            fault("pixel of " + named(*record) + " with a channel of " + std::to_string(value));
        }
        return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    };
    const Rgb colour{channel(r), channel(g), channel(b)};
    const bool inside = canvas(*record).set(x, y, colour);
    drawLog.push_back({DrawCall::pixel, record->number, r, g, b, x, y, 1, 1, !inside});
    // The clock is read a few times a row, not for every pixel.
    if (painting && ++paintedPixels % 64 == 0) (*painting)(paintedPixels);
}

// The colour code goes through paletteGrey. The fill is logged with its raw code and whether any
// part fell outside the picture.
void PanelServices::box(PanelId panel, int colour, int x, int y, int width, int height) {
    PanelRecord* record = live(panel, "box");
    if (record == nullptr) return;
    const bool inside = canvas(*record).fill(x, y, width, height, paletteGrey(colour));
    drawLog.push_back({DrawCall::box, record->number, colour, 0, 0, x, y, width, height, !inside});
}

// The groove or bevel is logged with its raw indent and sizes, and with whether both of its parts
// stayed inside the picture.
void PanelServices::border(PanelId panel, int indent, int x, int y, int width, int height) {
    PanelRecord* record = live(panel, "border");
    if (record == nullptr) return;
    PanelPicture& picture = canvas(*record);
    // A positive indent gives shadow first and light second, a sunken look. Zero or a negative
    // indent gives the reverse.
    const Rgb first = indent > 0 ? panelColours::shadow : panelColours::light;
    const Rgb second = indent > 0 ? panelColours::light : panelColours::shadow;
    bool inside = true;
    if (height == 0 || width == 0) {
        // A line: its shadow, then its light beside it, as a groove in the panel.
        const bool across = height == 0;
        const int length = across ? width : height;
        inside = picture.line(x, y, length, across, first);
        inside =
            picture.line(across ? x : x + 1, across ? y + 1 : y, length, across, second) && inside;
    } else {
        inside = picture.bevel(x, y, width, height, first, second);
    }
    drawLog.push_back(
        {DrawCall::border, record->number, indent, 0, 0, x, y, width, height, !inside});
}

// ---- The user's side ---------------------------------------------------------------------------

void PanelServices::scriptFault(const std::string& what) {
    // Setting failed stops the blocking loop, makes takePart refuse further opens, and makes
    // handle close the panel.
    fault("script: " + what);
    failed = true;
}

// The painting flag makes a paint requested from inside a callback during this paint do nothing,
// rather than recursing.
void PanelServices::paintPanel(PanelRecord& panel, int mode) {
    if (panel.painting) return;
    panel.painting = true;
    PanelPicture& picture = canvas(panel);
    // The picture is cleared before the module's callback, so nothing from the last paint remains.
    picture.fill(0, 0, picture.width(), picture.height(), panelColours::background);
    if (panel.drawCallback != nullptr) panel.drawCallback(panel.id(), panel.userData, mode);
    // By index: a callback may add controls.
    for (std::size_t i = 0; i < panel.controls.size(); ++i) {
        PanelControl& control = *panel.controls[i];
        if (control.state != drawErase) paintControl(panel, control);
    }
    panel.painting = false;
}

// The host's shapes go down first and the module's draw callback runs after, so what the module
// draws lies on top of them.
void PanelServices::paintControl(PanelRecord& panel, PanelControl& control) {
    if (control.state == drawErase) return;
    paintControlShape(canvas(panel), control);
    callDrawCallback(control, control.state);
}

// Sets where the progress line goes and the clock given to each WorkProgress that callDrawCallback
// makes.
void PanelServices::showPaintProgress(std::FILE* stream,
                                      std::function<WorkProgress::Clock::time_point()> now) {
    progressStream = stream;
    progressClock = std::move(now);
}

// inDrawCallback keeps a control's callback from running again for the same control inside itself.
// Progress is counted against the hot rectangle's area, at least 1: for 200 by 100 that is 20000
// pixels. pixel() advances it every 64 pixels, and it is forced to the full area at the end.
void PanelServices::callDrawCallback(PanelControl& control, int mode) {
    if (control.drawCallback == nullptr || control.inDrawCallback) return;
    // Only the outermost paint is followed: one line for the wait the user sees.
    const bool followed = progressStream != nullptr && !painting;
    const int area = std::max(control.hot.width * control.hot.height, 1);
    if (followed) {
        const std::string what = control.label.empty() ? "control " + std::to_string(control.index)
                                                       : "'" + control.label + "'";
        painting = std::make_unique<WorkProgress>(
            area, "pixels",
            "painting " + what + " of '" + owner(control).title + "': ", progressStream,
            progressClock);
        paintedPixels = 0;
        (*painting)(0);
    }
    control.inDrawCallback = true;
    onControl(control, [&] { control.drawCallback(&control.host, control.userData, mode); });
    control.inDrawCallback = false;
    if (followed) {
        // However many pixels the module painted, the paint is done: a terminal's line ends.
        (*painting)(area);
        painting.reset();
    }
}

// Runs the module's event callback through onControl, so a GL control's area is drawn again after
// the event, as after a paint.
void PanelServices::callEventCallback(PanelControl& control) {
    if (control.eventCallback == nullptr) return;
    onControl(control, [&] { control.eventCallback(&control.host, control.userData); });
}

// A control that is not a GL control runs the callback directly. A GL control gets an offscreen
// context sized to its hot rectangle. When no context can be made or made current, the callback
// still runs and drawGLArea gets null. Otherwise the rendered RGB is read back, the context is
// released, and the pixels are handed over.
template <class Callback>
void PanelServices::onControl(PanelControl& control, Callback&& callback) {
    if (control.kind != ControlKind::openGL) {
        callback();
        return;
    }
    const PanelRect& area = control.hot;
    // A context made for an earlier size is dropped, so a resized area never renders into a buffer
    // of the wrong size.
    if (control.gl == nullptr || control.gl->width() != area.width ||
        control.gl->height() != area.height) {
        control.gl.reset();
        std::string why = openGLUnavailable();
        // openGLUnavailable gives a reason or empty, and only on empty is a context tried.
        if (why.empty()) control.gl = OffscreenGL::make(area.width, area.height, why);
    }
    if (control.gl == nullptr || !control.gl->makeCurrent()) {
        callback();
        drawGLArea(control, nullptr);
        return;
    }
    callback();
    const std::vector<std::uint8_t> rgb = control.gl->readRGB();
    control.gl->release();
    drawGLArea(control, &rgb);
}

// The result and ended are set even when the panel is not open, so the close after a failure still
// records its result.
void PanelServices::closeWith(PanelRecord& panel, int result) {
    panel.result = result;
    panel.ended = true;
    if (!panel.isOpen) return;
    panel.isOpen = false;
    // The picture as it stood when the panel closed is kept apart, since later paints may change
    // the live one.
    panel.closed = panel.picture;
    // Polled panels leave openStack here; blocking ones are popped in openBlocking.
    if (panel.polled) std::erase(openStack, panel.number);
    if (panel.closeCallback != nullptr) panel.closeCallback(panel.id(), panel.userData);
}

// Checks, in this order: an earlier failure, the panel already open, nesting depth, a part
// remaining, then whether the part fits. A positive opening must equal the count of parts taken so
// far, and opening 0 matches by title. A part with refuseOpen is still used up, and the open
// answers 0.
bool PanelServices::takePart(PanelRecord& panel) {
    if (failed) return false;
    if (panel.isOpen) {
        fault("open of " + named(panel) + ", which is open already");
        return false;
    }
    if (static_cast<int>(openStack.size()) >= deepestNesting) {
        scriptFault(named(panel) + " opens more than " + std::to_string(deepestNesting) +
                    " panels deep");
        return false;
    }
    // Taking the part uses it up, even when a check below then refuses it.
    std::optional<PanelScriptPart> part = script.take();
    if (!part) {
        scriptFault("no part left for " + named(panel));
        return false;
    }
    if (part->opening > 0 && part->opening != static_cast<int>(script.partsTaken())) {
        scriptFault(named(panel) + " opened as panel " + std::to_string(script.partsTaken()) +
                    " where part " + std::to_string(script.partsTaken()) + " is for panel " +
                    std::to_string(part->opening));
        return false;
    }
    if (part->opening == 0 && part->title != panel.title) {
        scriptFault(named(panel) + " opened where part " + std::to_string(script.partsTaken()) +
                    " is for '" + part->title + "'");
        return false;
    }
    panel.part = std::move(*part);
    panel.nextStep = 0;
    panel.ended = false;
    return !panel.part.refuseOpen;
}

// Returns 1 right after the first paint. The steps then run one per handle call, until a close
// step or a failure ends the panel.
int PanelServices::openPolled(PanelRecord& panel) {
    if (!takePart(panel)) return 0;
    panel.isOpen = true;
    panel.polled = true;
    panel.idleAfterPart = 0;
    ++panel.opens;
    openStack.push_back(panel.number);
    if (panel.openCallback != nullptr) panel.openCallback(panel.id(), panel.userData);
    paintPanel(panel, drawNormal);
    return 1;
}

// Plays steps until one closes the panel, one fails, or the part runs out. Running out without a
// close is a script fault, and the panel is closed with 0.
int PanelServices::openBlocking(PanelRecord& panel) {
    if (!takePart(panel)) return 0;
    panel.isOpen = true;
    panel.polled = false;
    ++panel.opens;
    openStack.push_back(panel.number);
    if (panel.openCallback != nullptr) panel.openCallback(panel.id(), panel.userData);
    paintPanel(panel, drawNormal);
    while (panel.isOpen && !failed && runNextStep(panel)) {
    }
    if (panel.isOpen) {
        if (!failed) scriptFault(named(panel) + " was never ended: its part has no close step");
        closeWith(panel, 0);
    }
    // Popped whatever the outcome, because closeWith removes only polled panels from the stack.
    openStack.pop_back();
    return panel.result;
}

// The index moves on before the step runs, so a handle call made during the step sees the
// following step as due.
bool PanelServices::runNextStep(PanelRecord& panel) {
    if (panel.nextStep >= panel.part.steps.size()) return false;
    const PanelStep& step = panel.part.steps[panel.nextStep++];
    return runStep(panel, step);
}

// A step that acts on a control must find it, and set and press also need it shown. Only
// drawControl may name an erased control, and paintControl then paints nothing. Every step but set
// answers !failed; set answers setByUser's result.
bool PanelServices::runStep(PanelRecord& panel, const PanelStep& step) {
    PanelControl* control = nullptr;
    const bool needsControl = step.kind == PanelStep::set || step.kind == PanelStep::press ||
                              step.kind == PanelStep::drawControl;
    if (needsControl) {
        control = this->control(panel, step.control);
        if (control == nullptr) {
            scriptFault(named(panel) + " has no control " + step.control.describe());
            return false;
        }
        if (control->state == drawErase && step.kind != PanelStep::drawControl) {
            scriptFault(named(*control) + " is not shown, so the user cannot reach it");
            return false;
        }
    }
    switch (step.kind) {
        case PanelStep::set:
            return setByUser(panel, *control, step.value);
        case PanelStep::press:
            press(panel, *control, step.mouse ? step.mouse->data() : nullptr);
            break;
        case PanelStep::draw:
            paintPanel(panel, drawNormal);
            break;
        case PanelStep::drawControl:
            paintControl(panel, *control);
            break;
        case PanelStep::envelopeEditor:
            StandInHost::current().envelopes.scriptEdit(step.editorAnswer);
            break;
        case PanelStep::close:
            closeWith(panel, step.result);
            break;
        case PanelStep::call:
            if (step.action) step.action(*this, panel.id());
            break;
        case PanelStep::key: {
            // The step's qualifiers hold only while the key callback runs, so a get of the key
            // qualifiers inside it sees them. The earlier ones come back afterwards.
            const int held = panel.qualifiers;
            panel.qualifiers = step.qualifiers;
            if (panel.keyCallback != nullptr)
                panel.keyCallback(panel.id(), panel.userData, step.code);
            panel.qualifiers = held;
            break;
        }
        case PanelStep::mouseButton:
        case PanelStep::mouseMove: {
            // Button and move steps share one path: the step's code and its mouse x and y go to
            // whichever callback the kind selects, and nothing happens when that callback is not
            // set.
            PanelMouseFunc* callback = step.kind == PanelStep::mouseButton
                                           ? panel.mouseButtonCallback
                                           : panel.mouseMoveCallback;
            if (callback != nullptr) {
                callback(panel.id(), panel.userData, step.code, (*step.mouse)[0], (*step.mouse)[1]);
            }
            break;
        }
        case PanelStep::activate:
            if (panel.activateCallback != nullptr)
                panel.activateCallback(panel.id(), panel.userData);
            break;
        case PanelStep::idle:
            break;  // a blocking panel's part has no polls to wait through
    }
    return !failed;
}

namespace {
// A whole number the user typed, as an int: one beyond the int's range is held to its end
// before the controls' own ranges hold it further.
int wholeWithinInt(double whole) {
    // For example, 1e10 becomes 2147483647 and -1e10 becomes -2147483648.
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(whole, lowest, highest));
}

// The index of a choice's item by its text, or -1.
int itemIndex(const PanelControl& control, const std::string& text) {
    // Compares whole texts exactly, with no trimming, so " On" does not find "On".
    for (std::size_t i = 0; i < control.items.size(); ++i) {
        if (control.items[i] == text) return static_cast<int>(i);
    }
    return -1;
}

// The item of a light list by its name, through the host's own item queries; 0 when none is.
ItemId itemNamed(const PanelControl& control, const std::string& name) {
    // Walks the host's items of the descriptor's type in order and returns the first whose name
    // equals the text. When the global is absent, nothing is found.
    GlobalFunc* gf = control.desc.itemList.globalFunc;
    auto* items = static_cast<LWItemInfo*>(gf(itemInfoGlobal, globalTransient));
    if (items == nullptr) return nullptr;
    for (ItemId item = items->first(control.desc.itemList.itemType, nullptr); item != nullptr;
         item = items->next(item)) {
        if (name == items->name(item)) return item;
    }
    return nullptr;
}
}  // namespace

// Refuses, with a script fault, a value whose kind does not fit the control's value kind. Choices
// and popups take an item's text or its index, and item lists take an item's name. After storing,
// holdToRange keeps the value in the control's range. The shape is repainted when the panel is
// open, and the event callback runs.
bool PanelServices::setByUser(PanelRecord& panel, PanelControl& control, const StepValue& value) {
    const auto refuse = [&](const char* takes) {
        scriptFault(named(control) + " takes " + takes + ", not " + value.describe());
        return false;
    };
    const bool oneNumber = value.kind == StepValue::number;
    const bool wholeNumber = oneNumber && value.whole;
    switch (control.valueKind) {
        case ControlValueKind::none:
            return refuse("no value");
        case ControlValueKind::text:
            if (value.kind != StepValue::text) return refuse("a text");
            control.text = value.words;
            break;
        case ControlValueKind::floating:
            if (!oneNumber) return refuse("a number");
            control.floating = value.numbers[0];
            break;
        case ControlValueKind::intTriple:
            if (value.kind != StepValue::triple || !value.whole)
                return refuse("three whole numbers");
            // Each of the three is held to the int range here; holdToRange narrows them further.
            for (int i = 0; i < 3; ++i) control.ints[i] = wholeWithinInt(value.numbers[i]);
            break;
        case ControlValueKind::doubleTriple:
            if (value.kind != StepValue::triple) return refuse("three numbers");
            std::copy(value.numbers.begin(), value.numbers.end(), control.doubles);
            break;
        case ControlValueKind::integer: {
            const bool listed =
                control.kind == ControlKind::choice || control.kind == ControlKind::popup;
            if (listed && value.kind == StepValue::text) {
                const int index = itemIndex(control, value.words);
                if (index < 0) return refuse("one of its items");
                control.integer = index;
            } else if (control.kind == ControlKind::itemList && value.kind == StepValue::text) {
                const ItemId item = itemNamed(control, value.words);
                if (item == nullptr) return refuse("the name of an item the host lists");
                control.integer = reinterpret_cast<std::intptr_t>(item);
            } else if (!wholeNumber) {
                return refuse("a whole number");
            } else if (listed && (value.numbers[0] < 0 ||
                                  value.numbers[0] >= static_cast<double>(control.items.size()))) {
                // The index is checked on the raw number before conversion, so with three items 2
                // passes and 3 or -1 is refused.
                return refuse("the index of one of its items");
            } else {
                control.integer = wholeWithinInt(value.numbers[0]);
            }
            break;
        }
    }
    // The value is held before the repaint and the event callback, so both see it within range.
    holdToRange(control);
    if (panel.isOpen) paintControlShape(canvas(panel), control);
    callEventCallback(control);
    return true;
}

// The mouse position is kept only when the step carries one; otherwise the control keeps its last
// one.
void PanelServices::press(PanelRecord& panel, PanelControl& control, const int* mouse) {
    if (mouse != nullptr) {
        control.mouseX = mouse[0];
        control.mouseY = mouse[1];
    }
    // Check boxes and bool buttons flip between 0 and 1. Any nonzero reads as on, so 5 becomes 0.
    // Other kinds are only repainted and their event callback run.
    if (control.kind == ControlKind::boolean || control.kind == ControlKind::boolButton) {
        control.integer = control.integer == 0 ? 1 : 0;
    }
    if (panel.isOpen) paintControlShape(canvas(panel), control);
    callEventCallback(control);
}
