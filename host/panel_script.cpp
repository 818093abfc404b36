/*
 * Builds the values and steps a panel script holds, and reads a script's JSON into parts. parse
 * walks the "panels" array; for each part it reads the title or opening place and the part's
 * settings, then turns each step object into a PanelStep through step(), which checks that the
 * object names exactly one action. Each factory starts from a default PanelStep, whose kind is
 * draw, and fills only the members its kind uses. take hands parts out front first and counts
 * them.
 */
#include "host/panel_script.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "host/input_file.h"
#include "host/json_field.h"

// A creation index of 0 or more wins over the label; a label is quoted, with its number only when
// it is not 1: label "Help" with nth 2 gives 'Help' (number 2).
std::string ControlRef::describe() const {
    if (index >= 0) return "control " + std::to_string(index);
    std::string text = "'" + label + "'";
    if (nth != 1) text += " (number " + std::to_string(nth) + ")";
    return text;
}

// whole holds when flooring changes nothing: 3.0 and -2.0 are whole, 2.5 is not, and a NaN never
// is, since it compares unequal to itself.
StepValue StepValue::of(double value) {
    return {number, {}, {value, 0, 0}, std::floor(value) == value};
}

// Whole only when all three are: [1, 2, 0.5] gives false.
StepValue StepValue::of(double a, double b, double c) {
    const bool whole = std::floor(a) == a && std::floor(b) == b && std::floor(c) == c;
    return {triple, {}, {a, b, c}, whole};
}

// A text comes back quoted, a number as the stream prints it, and a triple bracketed, e.g. [1,
// 0.5, 0].
std::string StepValue::describe() const {
    std::ostringstream out;
    switch (kind) {
        case text:
            out << "\"" << words << "\"";
            break;
        case number:
            out << numbers[0];
            break;
        case triple:
            out << "[" << numbers[0] << ", " << numbers[1] << ", " << numbers[2] << "]";
            break;
    }
    return out.str();
}

PanelStep PanelStep::setValue(ControlRef control, StepValue value) {
    PanelStep step;
    step.kind = set;
    step.control = std::move(control);
    step.value = std::move(value);
    return step;
}

PanelStep PanelStep::pressing(ControlRef control) {
    PanelStep step;
    step.kind = press;
    step.control = std::move(control);
    return step;
}

// Built on pressing, so the kind is press, and the mouse point is added on top.
PanelStep PanelStep::pressingAt(ControlRef control, int x, int y) {
    PanelStep step = pressing(std::move(control));
    step.mouse = std::array<int, 2>{x, y};
    return step;
}

// A default PanelStep already has the kind draw, so nothing is set.
PanelStep PanelStep::drawPanel() {
    return {};
}

PanelStep PanelStep::drawing(ControlRef control) {
    PanelStep step;
    step.kind = drawControl;
    step.control = std::move(control);
    return step;
}

PanelStep PanelStep::editorAnswers(int answer, std::optional<std::vector<EnvelopeChannel>> keys) {
    PanelStep step;
    step.kind = envelopeEditor;
    step.editorAnswer = {answer, std::move(keys)};
    return step;
}

PanelStep PanelStep::closing(int result) {
    PanelStep step;
    step.kind = close;
    step.result = result;
    return step;
}

PanelStep PanelStep::calling(std::function<void(PanelServices&, PanelId)> action) {
    PanelStep step;
    step.kind = call;
    step.action = std::move(action);
    return step;
}

// The parameter key hides the enumerator of the same name, so the kind needs its PanelStep::
// qualifier here.
PanelStep PanelStep::typing(int key, int qualifiers) {
    PanelStep step;
    step.kind = PanelStep::key;
    step.code = key;
    step.qualifiers = qualifiers;
    return step;
}

PanelStep PanelStep::mouseButtonAt(int code, int x, int y) {
    PanelStep step;
    step.kind = mouseButton;
    step.code = code;
    step.mouse = std::array<int, 2>{x, y};
    return step;
}

// Shares code and point with mouseButtonAt and only swaps the kind.
PanelStep PanelStep::mouseMoveTo(int code, int x, int y) {
    PanelStep step = mouseButtonAt(code, x, y);
    step.kind = mouseMove;
    return step;
}

PanelStep PanelStep::activating() {
    PanelStep step;
    step.kind = activate;
    return step;
}

// An idle step keeps its poll count in code.
PanelStep PanelStep::idling(int polls) {
    PanelStep step;
    step.kind = idle;
    step.code = polls;
    return step;
}

// Parts come out in the order they were added, so taken plus partsLeft always equals every part
// ever added.
std::optional<PanelScriptPart> PanelScript::take() {
    if (parts.empty()) return std::nullopt;
    PanelScriptPart part = std::move(parts.front());
    parts.pop_front();
    ++taken;
    return part;
}

// ---- Reading a script --------------------------------------------------------------------------

namespace {
// An integer is a creation index from 0 to 100000. A string is a label, with "nth" from 1 to 1000
// beside it, 1 when absent. Anything else fails naming what was expected.
ControlRef controlRef(const Field& step, const char* key) {
    const Field named = step[key];
    if (named.get().is_number_integer()) return ControlRef::at(named.integer(0, 100000));
    if (!named.get().is_string()) named.fail("a control's label or its creation index");
    return ControlRef::labelled(named.anyText(), step["nth"].integer(1, 1000, 1));
}

// A string is a text and an array is three numbers. An absent value fails here; anything else is
// read as one number.
StepValue stepValue(const Field& value) {
    if (value.get().is_string()) return StepValue::of(value.anyText());
    if (value.get().is_array()) {
        const auto v = value.triple();
        return StepValue::of(v[0], v[1], v[2]);
    }
    if (!value.present()) value.fail("a value: a text, a number or three numbers");
    return StepValue::of(value.number());
}

// An integer is the result as given; otherwise "OK" (choice 0) closes with 1 and "Cancel" with 0.
PanelStep closeStep(const Field& close) {
    if (close.get().is_number_integer()) return PanelStep::closing(close.integer(-100000, 100000));
    return PanelStep::closing(close.choice({"OK", "Cancel"}) == 0 ? 1 : 0);
}

// The answer runs from -1 to 100000. Without "keys", the editor answers with no edited envelope.
PanelStep editorStep(const Field& editor) {
    editor.object();
    const int answer = editor["answer"].integer(-1, 100000);
    if (!editor["keys"].present()) return PanelStep::editorAnswers(answer);
    return PanelStep::editorAnswers(answer, envelopeKeys(editor["keys"]));
}

// Exactly two elements, each within ±100000; [3] or [1, 2, 3] fails.
std::array<int, 2> point(const Field& at) {
    if (at.array() != 2) at.fail("[x, y]");
    return {at[0].integer(-100000, 100000), at[1].integer(-100000, 100000)};
}

// The name's place in the choice indexes the codes: "Enter" is choice 1, so 13.
int keyCode(const Field& key) {
    if (key.get().is_number_integer()) return key.integer(-32768, 65535);
    constexpr int codes[] = {9, 13, 27};
    return codes[key.choice({"Tab", "Enter", "Esc"})];
}

// "qualifiers" (0 unless given) and "shift" combine: "qualifiers": 4 with "shift": true gives 4 |
// qualifierShift.
PanelStep keyStep(const Field& field) {
    int qualifiers = field["qualifiers"].integer(0, 0xffff, 0);
    if (field["shift"].boolean(false)) qualifiers |= qualifierShift;
    return PanelStep::typing(keyCode(field["key"]), qualifiers);
}

// What a step does: one of these, and only one, since the step would play the first and drop
// the rest.
constexpr const char* actions[] = {"set",         "press",          "key",  "mouseButton",
                                   "mouseMove",   "activate",       "idle", "draw",
                                   "drawControl", "envelopeEditor", "close"};

// The first loop only checks that one action is present, failing with both names on the second one
// found; the chain below then returns for the one action present, so the last fail is reached only
// when none is.
PanelStep step(const Field& field) {
    field.object();
    const char* given = nullptr;
    for (const char* action : actions) {
        if (!field.has(action)) continue;
        if (given != nullptr) {
            field.fail(std::string("one action, not both \"") + given + "\" and \"" + action +
                       "\"");
        }
        given = action;
    }
    if (field.has("set"))
        return PanelStep::setValue(controlRef(field, "set"), stepValue(field["value"]));
    if (field.has("press")) {
        PanelStep press = PanelStep::pressing(controlRef(field, "press"));
        if (field["at"].present()) press.mouse = point(field["at"]);
        return press;
    }
    if (field.has("key")) return keyStep(field);
    // The two mouse steps share their reading: a code within ±100000 and a required "at".
    for (const bool button : {true, false}) {
        const char* name = button ? "mouseButton" : "mouseMove";
        if (!field.has(name)) continue;
        const int code = field[name].integer(-100000, 100000);
        const std::array<int, 2> at = point(field["at"]);
        return button ? PanelStep::mouseButtonAt(code, at[0], at[1])
                      : PanelStep::mouseMoveTo(code, at[0], at[1]);
    }
    if (field.has("activate")) {
        // The choice only checks that the value is "panel"; the step itself carries nothing from
        // it.
        field["activate"].choice({"panel"});
        return PanelStep::activating();
    }
    if (field.has("idle")) return PanelStep::idling(field["idle"].integer(1, 10000));
    if (field.has("draw")) {
        field["draw"].choice({"panel"});
        return PanelStep::drawPanel();
    }
    if (field.has("drawControl")) return PanelStep::drawing(controlRef(field, "drawControl"));
    if (field.has("envelopeEditor")) return editorStep(field["envelopeEditor"]);
    if (field.has("close")) return closeStep(field["close"]);
    field.fail(
        "a step: \"set\", \"press\", \"draw\", \"drawControl\", \"envelopeEditor\", \"close\", "
        "\"key\", \"mouseButton\", \"mouseMove\", \"activate\" or \"idle\"");
}
}  // namespace

// Every Field read records its key in asked, so rejectUnknownKeys must run last, after every step
// and setting has been read.
PanelScript PanelScript::parse(const std::string& text, const std::string& file) {
    const nlohmann::json document = parseJson(text, file);
    AskedKeys asked;
    const Field root(document, "", file, &asked);
    root.object();
    PanelScript script;
    const Field panels = root["panels"];
    for (std::size_t i = 0; i < panels.array(); ++i) {
        const Field part = panels[i];
        part.object();
        PanelScriptPart played;
        // Both keys are known; a part that gives both plays for its place in the opening order.
        part.has("title");
        // An opening place from 1 to 100000 is taken instead of the title, which is then not read
        // at all.
        if (part.has("opening")) {
            played.opening = part["opening"].integer(1, 100000);
        } else {
            played.title = part["title"].text();
        }
        // refuseOpen is false unless given, and closeResult is 1 unless given.
        played.refuseOpen = part["refuseOpen"].boolean(false);
        played.closeResult = part["closeResult"].integer(-100000, 100000, 1);
        const Field steps = part["steps"];
        for (std::size_t s = 0; s < steps.array(); ++s) {
            // A close ends its part, so in the steps [close, press] the press at index 1 fails.
            if (!played.steps.empty() && played.steps.back().kind == PanelStep::close) {
                steps[s].fail("no step after the panel's close");
            }
            played.steps.push_back(step(steps[s]));
        }
        script.add(std::move(played));
    }
    // A key misspelt would otherwise leave its step or its setting silently out.
    rejectUnknownKeys(document, asked, file);
    return script;
}

// The path names the file in every fault, and the read is labelled "panel script".
PanelScript PanelScript::fromFile(const std::string& path) {
    return parse(readInputFile(path, "panel script"), path);
}
