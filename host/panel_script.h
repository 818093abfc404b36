// Panel scripts: the user of the stand-in host's panels. A script holds one part per panel, in the
// order the panels open; each open takes the next part, whose title must be the panel's, and plays
// its steps in order. A part ends its panel with a close step; a part whose steps run out first is
// stopped there, its panel cancelled, and the script reported as failed. So is a part that names
// no control the panel has, or gives a value of a shape its control does not take.
// A part may name its panel by its place in the opening order instead of its title, "opening": 2
// for the second panel to open, so that one script serves panels whose titles differ.
//
// In JSON ("vela-host panel" reads a file of it):
//   {"panels": [{"title": "VelaLight Night v1.0", "steps": [STEP, ...]}, ...]}
// with these steps:
//   {"set": CONTROL, "value": VALUE}   the user types or picks VALUE, then the control's event
//                                      callback runs with its user data
//   {"press": CONTROL}                 a click: a toggle flips first, then the event callback;
//   {"press": CONTROL, "at": [x, y]}   with the mouse at (x, y), which the control's tags 10 and
//                                      11 answer
//   {"draw": "panel"}                  the host paints the whole panel
//   {"drawControl": CONTROL}           the host paints one control
//   {"envelopeEditor": {"answer": N, "keys": KEYS}}
//                                      the next envelope edit answers N (-1 removed, 0 cancelled,
//                                      any other value OK), with KEYS, when given, as the edited
//                                      envelope: one channel's [[time, value], ...] or
//                                      {"channels": [[[time, value], ...], ...]}
//   {"close": "OK"}, {"close": "Cancel"}, {"close": N}
//                                      the panel closes with the result 1, 0 or N
//   {"key": KEY}, {"key": KEY, "shift": true}, {"key": KEY, "qualifiers": N}
//                                      a key typed: the panel's key callback, with tag 22
//                                      answering the qualifiers (shift: 2) during the call; KEY is
//                                      a code or "Tab", "Enter" or "Esc"
//   {"mouseButton": CODE, "at": [x, y]}, {"mouseMove": CODE, "at": [x, y]}
//                                      the panel's mouse callbacks, in panel coordinates
//   {"activate": "panel"}              the panel's activate callback
//   {"idle": N}                        a panel the module polls (its open flags 28 or 30) has
//                                      nothing to handle for N polls
// A part may also say "refuseOpen": true (its open answers 0 and calls nothing) and
// "closeResult": N, what tag 19 answers after the module closes the panel itself (1 unless
// given).
//
// A panel the module opens with the blocking open (flags 3) plays its whole part inside that
// open. One it opens to poll (flags 28 or 30) is shown, painted and answered 1; each later
// handle() plays one step and answers 1, or answers 0 when the part has nothing pending (an
// "idle" step, or no step left). Past PanelServices::idleAnswersAllowed polls after its last step
// the host closes the panel itself with the result 0 and fails the script.
// CONTROL is a label, compared without the blanks around it ("Help" finds "    Help    "), with
// "nth": n beside it for the n-th control of that label (from 1), or a creation index from 0.
// VALUE is a text (text controls; the item's text for a choice or a popup; an item's name for a
// light list), a number, or three numbers (a colour, a vector).
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/envelopes.h"
#include "library/panel_services.h"

class PanelServices;

// Which control a step means.
struct ControlRef {
    std::string label;
    int nth = 1;     // the n-th control with that label, from 1
    int index = -1;  // a creation index instead of a label when 0 or more

    static ControlRef labelled(std::string label, int nth = 1) { return {std::move(label), nth}; }
    static ControlRef at(int index) { return {{}, 1, index}; }
    std::string describe() const;
};

// What the user gives a control.
struct StepValue {
    enum Kind { text, number, triple } kind = number;
    std::string words;
    std::array<double, 3> numbers{};
    bool whole = false;  // every number is a whole number

    static StepValue of(std::string words) { return {text, std::move(words), {}, false}; }
    static StepValue of(double value);
    static StepValue of(double a, double b, double c);
    std::string describe() const;
};

struct PanelStep {
    enum Kind {
        set,
        press,
        draw,
        drawControl,
        envelopeEditor,
        close,
        call,
        key,
        mouseButton,
        mouseMove,
        activate,
        idle
    } kind = draw;
    ControlRef control;
    StepValue value;
    std::optional<std::array<int, 2>> mouse;
    EnvelopeHandler::EditAnswer editorAnswer{0, std::nullopt};
    int result = 0;
    // A key's code, a mouse event's code, or the polls an idle step lasts.
    int code = 0;
    int qualifiers = 0;  // a key's
    // C++ tests only: runs in the panel's place while it is open.
    std::function<void(PanelServices& services, PanelId panel)> action;

    static PanelStep setValue(ControlRef control, StepValue value);
    static PanelStep pressing(ControlRef control);
    static PanelStep pressingAt(ControlRef control, int x, int y);
    static PanelStep drawPanel();
    static PanelStep drawing(ControlRef control);
    static PanelStep editorAnswers(int answer,
                                   std::optional<std::vector<EnvelopeChannel>> keys = {});
    static PanelStep closing(int result);
    static PanelStep ok() { return closing(1); }
    static PanelStep cancel() { return closing(0); }
    static PanelStep calling(std::function<void(PanelServices&, PanelId)> action);
    static PanelStep typing(int key, int qualifiers = 0);
    static PanelStep mouseButtonAt(int code, int x, int y);
    static PanelStep mouseMoveTo(int code, int x, int y);
    static PanelStep activating();
    static PanelStep idling(int polls);
};

struct PanelScriptPart {
    std::string title;
    std::vector<PanelStep> steps;
    bool refuseOpen = false;
    int closeResult = 1;  // tag 19 after the module's own close
    // Above 0: the part is for the panel that opens in this place, whatever its title.
    int opening = 0;
};

class PanelScript {
public:
    // Throws FieldError (host/json_field.h) naming the field at fault, or std::runtime_error when
    // the file cannot be read.
    static PanelScript fromFile(const std::string& path);
    static PanelScript parse(const std::string& text, const std::string& file);

    void add(PanelScriptPart part) { parts.push_back(std::move(part)); }
    // The next part, or none when the script has no part left.
    std::optional<PanelScriptPart> take();
    std::size_t partsLeft() const { return parts.size(); }
    std::size_t partsTaken() const { return taken; }

private:
    std::deque<PanelScriptPart> parts;
    std::size_t taken = 0;
};
