// Panel scripts: the user of the stand-in host's panels. A script holds one part per panel, in the
// order the panels open; each open takes the next part, whose title must be the panel's, and plays
// its steps in order. A part ends its panel with a close step; a part whose steps run out first is
// stopped there, its panel cancelled, and the script reported as failed. So is a part that names
// no control the panel has, or gives a value of a shape its control does not take.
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
    enum Kind { set, press, draw, drawControl, envelopeEditor, close, call } kind = draw;
    ControlRef control;
    StepValue value;
    std::optional<std::array<int, 2>> mouse;
    EnvelopeHandler::EditAnswer editorAnswer{0, std::nullopt};
    int result = 0;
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
};

struct PanelScriptPart {
    std::string title;
    std::vector<PanelStep> steps;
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
