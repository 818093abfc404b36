// The stand-in host's "LWPanelServices": the panels a module builds through its PanelFuncs table,
// with every control kind, their values and callbacks, the module's drawing, and a picture of
// each panel; a panel script (host/panel_script.h) plays the user.
//
// The layout is the host's own and deterministic, so a test can work positions out by hand:
// - Controls stack in creation order: the first at (10, 8), each later one at x 10, 4 pixels
//   below the frame of the control made before it, as that frame stands when the new one is
//   added.
// - A control's frame holds its label, then its field, the hot rectangle, with 2 pixels above and
//   below: width = label width + hot width, height = hot height + 4, and the hot rectangle starts
//   at (x + label width, y + 2), so that a field aligned at a column starts at that column.
//   Moving the frame (tags 0 and 1) moves the hot rectangle with it.
//   Two kinds keep more room: an "OpenGLControl" 12 pixels left of its area (after the label), 10
//   right and 5 above and below; a "ListBoxControl" 5 on each side and 26 above its lines, where
//   its label stands.
// - Texts are measured in the panels' proportional font (host/panel_font.h), the one the picture
//   writes them in: "text width" below is a text's width in it, "N characters" N times the
//   width of an "x", the font's average character.
//   The label width is the label's text width plus 8, and 0 for an empty label; the label ends 4
//   pixels before its field, its letters centred in the field's height (beside a check box, in a
//   16-pixel field's, so that labels on one row share a baseline). Buttons
//   ("ButtonControl", "BoolButtonControl") carry their label on their face and list boxes above
//   their lines: these have no label width.
// - Hot rectangles by kind, width x height:
//     "EditControl", "FileControl", "InfoControl"    the descriptor's characters + 8 by 16
//     "ButtonControl", "BoolButtonControl"           the label's text width + 16 by 20
//     "NumControl", "FloatControl" 54 by 16, "BoolControl" 14 by 14
//     "MiniRGBControl" 128 by 16 (three fields and the colour), "FVecControl" 208 by 16 (three
//     fields)
//     "ChoiceControl"                                each item's text width + 22 wide, items 4
//                                                    apart side by side (orientation 0) or 16
//                                                    high one under another (orientation 1)
//     "PopupControl"                                 the widest item's text width + 28 by 16
//     "PercentControl", "MiniSliderControl",
//     "SliderControl"                                44 + width by 16 (a number field, then
//                                                    a track of the descriptor's width)
//     "LWListControl" 160 by 16
//     "ListBoxControl"                               width + 24 by 15 x visible lines + 4
//     "CustomPopupControl"                           width + 24 by 16
//     "AreaControl", "OpenGLControl"                 exactly the descriptor's width and height
// - A panel's width and height follow its controls until the module or a test sets them: the
//   right edge of the widest frame plus 10 (at least 200), and the bottom of the lowest frame
//   plus 40, room for a row of buttons below the last control. Its host position is (100, 100)
//   until set.
// A test may set any control's frame, hot rectangle and label width through the control's own
// set, as a module does.
//
// Everything a module asks is logged in order (calls(), drawing()); every misuse is an error a
// test reads (errors()): an unknown kind, a bad descriptor, a ControlValue whose type does not fit
// the control or the tag, an unknown or read-only tag, a handle of no panel or of a destroyed one,
// a control of a destroyed panel, and every fault of the script.
//
// OpenGL controls: each has an offscreen OpenGL area of its hot rectangle's size (Mesa through EGL
// here, a memory bitmap on Windows), current while the module's draw and event callbacks on it
// run; what they drew is then copied into the picture there. The raster position is the area's
// origin, as in a fresh context. Where the machine gives no OpenGL the host says why once on
// stderr (openGLUnavailable() answers it) and paints the area as a placeholder: dark grey
// (64, 64, 64) crossed by its two diagonals in the light grey (244, 244, 244).
//
// Open: the blocking open (flags 3) runs the panel's part of the script and answers its result
// (1 OK, 0 Cancel). The library panels' open (flags 28 and 30) shows the panel and answers 1; the
// module then polls handle(), and each poll plays one step of the part (host/panel_script.h).
// The module's own close ends either kind, and tag 19 then answers the part's close result.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/offscreen_gl.h"
#include "host/panel_picture.h"
#include "host/panel_script.h"
#include "host/progress.h"
#include "library/panel_services.h"

struct PanelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PanelRect&) const = default;
};

// The twenty kinds, in the order of the header's kind names.
enum class ControlKind {
    edit,
    file,
    info,
    button,
    num,
    floating,
    miniRGB,
    fvec,
    boolean,
    boolButton,
    choice,
    popup,
    percent,
    miniSlider,
    slider,
    itemList,
    listBox,
    customPopup,
    area,
    openGL
};

// What tag 4 holds for a kind. A kind without a value keeps an int that nothing shows.
enum class ControlValueKind { none, text, integer, floating, intTriple, doubleTriple };

// One control as the host keeps it.
struct PanelControl {
    HostControl host;  // first: its address is the HostControl* the module holds
    int panel = 0;     // the panel's number
    int index = 0;     // in creation order, from 0
    std::string kindName;
    ControlKind kind = ControlKind::button;
    ControlValueKind valueKind = ControlValueKind::none;
    std::string label;
    // The descriptor as given, its item texts copied: desc.choice.items points into itemTexts.
    ControlDesc desc{};
    std::vector<std::string> items;
    std::vector<const char*> itemTexts;

    PanelRect frame;
    PanelRect hot;
    int labelWidth = 0;
    int mouseX = 0, mouseY = 0;

    // Tag 4, by value kind; everything starts at 0, empty or off.
    std::string text;
    std::intptr_t integer = 0;
    double floating = 0;
    int ints[3] = {0, 0, 0};
    double doubles[3] = {0, 0, 0};

    ControlDrawFunc* drawCallback = nullptr;    // tag 13
    ControlEventFunc* eventCallback = nullptr;  // tag 14
    void* userData = nullptr;                   // tag 16

    // The mode it shows in: drawErase (not shown), drawNormal or drawGhosted. Refresh keeps it.
    int state = drawNormal;
    std::vector<int> draws;       // every mode the module drew it in, in order
    bool alive = true;            // false once its panel is destroyed
    bool inDrawCallback = false;  // a draw from its own draw callback does not call it again
    // An "OpenGLControl"'s area, made at its first callback; null where there is no OpenGL.
    std::unique_ptr<OffscreenGL> gl;
};

// One panel as the host keeps it, for as long as the services live: destroying it marks it, so a
// later use of its handle is seen rather than reaching another panel.
struct PanelRecord {
    int number = 0;  // its handle
    std::string title;
    void* createData = nullptr;       // create's second argument
    void* userData = nullptr;         // tag 12
    int x = 100, y = 100;             // tags 0 and 1
    int setWidth = 0, setHeight = 0;  // tags 2 and 3 once set; 0: following the controls
    int result = 0;                   // tag 19, from the last close
    int qualifiers = 0;               // tag 22

    PanelDrawFunc* drawCallback = nullptr;          // tag 7
    PanelEventFunc* activateCallback = nullptr;     // tag 8
    PanelEventFunc* openCallback = nullptr;         // tag 9
    PanelEventFunc* closeCallback = nullptr;        // tag 10
    PanelKeyFunc* keyCallback = nullptr;            // tag 13
    PanelMouseFunc* mouseButtonCallback = nullptr;  // tag 15
    PanelMouseFunc* mouseMoveCallback = nullptr;    // tag 16

    std::vector<PanelControl*> controls;  // creation order
    bool destroyed = false;
    bool isOpen = false;
    int opens = 0;
    std::vector<int> openFlags;  // of every open, in order
    bool polled = false;         // opened with flags 28 or 30: the module polls handle()
    int idleAnswers = 0;         // handle() answers of 0 while open, in all
    int idleAfterPart = 0;       // of those, after its part ran out of steps

    // The part of the script this panel plays while open, and the step it has reached.
    PanelScriptPart part;
    std::size_t nextStep = 0;
    bool ended = false;  // a close step (or the module's close) ended the part

    PanelPicture picture;   // what the panel shows, in panel coordinates
    PanelPicture closed;    // what it showed when it last closed
    bool painting = false;  // a draw callback that asks for the whole panel again is not obeyed

    PanelId id() const { return reinterpret_cast<PanelId>(static_cast<std::uintptr_t>(number)); }
    int width() const;
    int height() const;
};

// One call of a module, as logged.
struct PanelCall {
    std::string call;  // "create", "destroy", "open", "handle", "draw", "close", "get", "set",
                       // "addControl", "nextControl", "control draw", "control get", "control set"
    int panel = 0;     // 0: no panel of the services
    int control = -1;  // creation index; -1 for none
    int tag = -1;      // get and set; the mode of a draw, the flags of an open
    // An int set or got, the size of a text's buffer (so a test sees how much of a text the
    // module can take), for addControl the descriptor's type word.
    std::intptr_t value = 0;
    std::string text;  // create's title, addControl's kind and label, a text value

    std::string describe() const;
};

// One call of the drawing table, in panel coordinates as the module gave them.
struct DrawCall {
    enum Kind { pixel, box, border } kind;
    int panel;
    int a, b, c;              // pixel: r, g, b; box: the palette code; border: the indent
    int x, y, width, height;  // a pixel has 1 x 1
    bool clipped;             // some of it fell outside the panel and was not painted
};

class PanelServices {
public:
    PanelServices();
    ~PanelServices();
    PanelServices(const PanelServices&) = delete;
    PanelServices& operator=(const PanelServices&) = delete;

    // The table the modules get; it reaches the current StandInHost's services.
    static PanelFuncs* table();

    // ---- What the user and the tests set -----------------------------------------------------

    // The parts of the script, taken one per open in the order the panels open.
    PanelScript script;
    // A host out of panels: create answers null (the title and data are still logged).
    bool createAnswersNone = false;
    // Why OpenGL controls show a placeholder on this machine, or empty when they draw for real.
    static const std::string& openGLUnavailable();

    // What panel tag 18 answers; its meaning is the host's.
    int queryAnswer = 0;
    // Where panels made from now on stand (tags 0 and 1) until the module moves them.
    int newPanelX = 100, newPanelY = 100;
    // A polled panel still open after this many handle() calls past the end of its part is
    // closed by the host with the result 0, and the script fails: about half a second of the
    // module's 10 ms sleeps.
    static constexpr int idleAnswersAllowed = 50;
    // Opens nest at most this deep (a panel opened from a button of another, and so on).
    static constexpr int deepestNesting = 16;
    // From now on a control's draw callback that paints for over a second (a preview sphere on
    // heavy settings) shows the pixels painted of its area on the stream, as a render shows its
    // rows; `now` stands in for the clock in tests.
    void showPaintProgress(std::FILE* stream, std::function<WorkProgress::Clock::time_point()> now =
                                                  WorkProgress::Clock::now);

    // ---- What the tests read -----------------------------------------------------------------

    const std::vector<std::string>& errors() const { return faults; }
    const std::vector<PanelCall>& calls() const { return callLog; }
    const std::vector<DrawCall>& drawing() const { return drawLog; }
    void clearLogs();

    // In creation order, destroyed ones included.
    std::vector<const PanelRecord*> panels() const;
    // Null when the handle names no panel.
    PanelRecord* find(PanelId panel);
    // The panel with that title made last, or null.
    PanelRecord* titled(const std::string& title);
    // The control a step means, or null.
    PanelControl* control(PanelRecord& panel, const ControlRef& ref);
    // The host's record behind a HostControl*, or null for one the services never gave.
    PanelControl* find(HostControl* control);
    // Panels open right now, the innermost last.
    const std::vector<int>& openPanels() const { return openStack; }

    // ---- The user's side, as a script or a test plays it ---------------------------------------

    // A value typed or picked, then the control's event callback with its user data.
    bool setByUser(PanelRecord& panel, PanelControl& control, const StepValue& value);
    // A click: a toggle flips first; the mouse position is the click's when given.
    void press(PanelRecord& panel, PanelControl& control, const int* mouse = nullptr);
    // The host paints the whole panel: its background, its draw callback, then every shown
    // control (its shape, then its draw callback in the mode it shows in).
    void paintPanel(PanelRecord& panel, int mode);
    // The host paints one control: its shape, then its draw callback in the mode it shows in.
    void paintControl(PanelRecord& panel, PanelControl& control);
    // The panel closes with a result (tag 19), its close callback called.
    void closeWith(PanelRecord& panel, int result);
    // A script fault: kept as an error, and from now on every open answers 0 and no step runs.
    void scriptFault(const std::string& what);
    bool scriptFailed() const { return failed; }

    // ---- The table's entries ------------------------------------------------------------------

    PanelId create(const char* title, void* data);
    void destroy(PanelId panel);
    int open(PanelId panel, int flags);
    int handle(PanelId panel, int flags);
    void draw(PanelId panel, int mode);
    void close(PanelId panel);
    void get(PanelId panel, int tag, void* value);
    void set(PanelId panel, int tag, void* value);
    HostControl* addControl(PanelId panel, const char* kind, ControlDesc* desc, const char* label);
    HostControl* nextControl(PanelId panel, HostControl* control);
    void pixel(PanelId panel, int r, int g, int b, int x, int y);
    void box(PanelId panel, int colour, int x, int y, int width, int height);
    void border(PanelId panel, int indent, int x, int y, int width, int height);

    void drawControl(HostControl* control, int mode);
    void getControl(HostControl* control, int tag, ControlValue* value);
    void setControl(HostControl* control, int tag, ControlValue* value);

private:
    // The panel behind a handle, or null with an error naming the call.
    PanelRecord* live(PanelId panel, const char* call);
    // The control behind a HostControl*, or null with an error naming the call.
    PanelControl* live(HostControl* control, const char* call);
    PanelRecord& owner(const PanelControl& control);
    void fault(const std::string& what) { faults.push_back(what); }
    void log(std::string call, int panel, int control = -1, int tag = -1, std::intptr_t value = 0,
             std::string text = {}) {
        callLog.push_back({std::move(call), panel, control, tag, value, std::move(text)});
    }
    std::string named(const PanelRecord& panel) const;
    std::string named(const PanelControl& control) const;

    // The part of the script the panel plays; false, with the fault, when it cannot open.
    bool takePart(PanelRecord& panel);
    int openBlocking(PanelRecord& panel);
    int openPolled(PanelRecord& panel);
    // Runs the panel's next step; false when the panel has no step left or the step failed.
    bool runNextStep(PanelRecord& panel);
    bool runStep(PanelRecord& panel, const PanelStep& step);

    void callDrawCallback(PanelControl& control, int mode);
    void callEventCallback(PanelControl& control);
    // Runs a module's callback on the control; on an OpenGL control with its area current, and
    // copies what was drawn into the picture.
    template <class Callback>
    void onControl(PanelControl& control, Callback&& callback);
    void drawGLArea(PanelControl& control, const std::vector<std::uint8_t>* rgb);
    // Whether the ControlValue's type fits the tag of that control (and a text its buffer), with
    // an error when it does not.
    bool valueFits(const PanelControl& control, const ControlValue& value, int tag, bool toModule,
                   const std::string& where);
    // The value a control's get or set carried, into the call's log entry.
    void noteValue(const PanelControl& control, const ControlValue& value);
    // Keeps the panel's picture at its present size before anything is painted into it.
    PanelPicture& canvas(PanelRecord& panel);

    std::map<int, std::unique_ptr<PanelRecord>> records;
    std::vector<std::unique_ptr<PanelControl>> controlStore;
    std::unordered_map<const HostControl*, PanelControl*> controlsByAddress;
    int lastNumber = 0;
    std::vector<int> openStack;
    bool failed = false;
    std::vector<std::string> faults;
    std::vector<PanelCall> callLog;
    std::vector<DrawCall> drawLog;
    std::FILE* progressStream = nullptr;
    std::function<WorkProgress::Clock::time_point()> progressClock;
    // The outermost draw callback painting now, while progress is shown.
    std::unique_ptr<WorkProgress> painting;
    int paintedPixels = 0;
};

// A slider, mini slider or percent field holds only what its range allows of what the user sets,
// as a host's control does; a value that is not a number takes the range's start. A colour
// holds each channel to 0..255 the same way. What a module sets is kept as given, so that
// opening a panel never changes a setting. Other kinds are left as they are.
void holdToRange(PanelControl& control);

// The control's shape as the host paints it: its label, then its field by kind, greyed when it
// shows ghosted. An erased control is not painted.
void paintControlShape(PanelPicture& picture, const PanelControl& control);

// The grey a palette code of the drawing table's box is painted in: the panel's background for
// the host's codes from 4096 on, and code & 255 as a grey level below that.
Rgb paletteGrey(int code);
