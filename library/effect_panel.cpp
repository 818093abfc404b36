/*
 * Builds a host effect panel and moves values between its controls and the module. Free helpers
 * make zeroed control descriptors, read and write control values through module-wide records, and
 * find where controls sit. PanelEnvelope keeps a null-ended list of fields to ghost. EffectPanel
 * creates the host panel and adds each control after the one added before it, tracked in `last`,
 * so controls appear in the order of the calls. The float, triple and text records and textBuffer
 * are shared by every control, so these value calls are not re-entrant.
 */
#include "library/effect_panel.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "library/about_panel.h"
#include "library/panel_helpers.h"
#include "library/preview_swatch.h"

std::string panelTitleFor(const char* displayName) {
    // The display name, one space, then productVersion().
    return std::string(displayName) + " " + productVersion();
}

// ---- Descriptors -------------------------------------------------------------------------------

ControlDesc plainDesc(ControlDescType type) {
    // Every descriptor starts zeroed, so only the fields named here are non-zero.
    ControlDesc desc{};
    desc.type = type;
    return desc;
}

ControlDesc textDesc(int characters) {
    ControlDesc desc{};
    desc.text = {descText, characters};
    return desc;
}

ControlDesc choiceDesc(const char** items, int vertical) {
    ControlDesc desc{};
    desc.choice = {descChoice, items, vertical};
    return desc;
}

ControlDesc rangeDesc(int width, int minimum, int maximum) {
    ControlDesc desc{};
    desc.range = {descRange, width, minimum, maximum};
    return desc;
}

ControlDesc listBoxDesc(int width, int visibleLines, int (*count)(void*),
                        const char* (*name)(void*, int)) {
    ControlDesc desc{};
    desc.listBox = {descListBox, width, visibleLines, 0, count, name};
    return desc;
}

ControlDesc itemListDesc(GlobalFunc* globalFunc, int itemType) {
    ControlDesc desc{};
    desc.itemList = {descItemList, globalFunc, itemType, 0};
    return desc;
}

// ---- Field values ------------------------------------------------------------------------------

namespace {
// The module-wide records, one per value type, their type words set once.
ControlValue floatRecord = [] {
    ControlValue value{};
    value.floatValue = {valueFloat, 0, 0.0};
    return value;
}();
ControlValue tripleRecord = [] {
    ControlValue value{};
    value.intTriple = {valueIntTriple, {0, 0, 0}};
    return value;
}();
char textBuffer[panelTextBytes];
ControlValue textRecord = [] {
    ControlValue value{};
    // The text record points at textBuffer, so setTextValue and textValue both work through that
    // one buffer of panelTextBytes.
    value.text = {valueText, textBuffer, panelTextBytes};
    return value;
}();
}  // namespace

void setIntValue(HostControl* control, std::intptr_t value) {
    // A null control is ignored, as in every value helper below.
    if (control != nullptr) setControlInt(control, controlValue, value);
}

std::intptr_t intValue(HostControl* control, std::intptr_t otherwise) {
    return control != nullptr ? controlInt(control, controlValue) : otherwise;
}

void setFloatValue(HostControl* control, double value) {
    if (control == nullptr) return;
    floatRecord.floatValue.value = value;
    control->set(control, controlValue, &floatRecord);
}

double floatValue(HostControl* control, double otherwise) {
    if (control == nullptr) return otherwise;
    // The record is preloaded with otherwise, so if the host's get leaves it unwritten the answer
    // is otherwise.
    floatRecord.floatValue.value = otherwise;
    control->get(control, controlValue, &floatRecord);
    return floatRecord.floatValue.value;
}

float floatSetting(HostControl* control, float otherwise) {
    return toFloatRange(floatValue(control, otherwise));
}

void setIntTripleValue(HostControl* control, const int values[3]) {
    if (control == nullptr) return;
    std::copy(values, values + 3, tripleRecord.intTriple.value);
    control->set(control, controlValue, &tripleRecord);
}

void intTripleValue(HostControl* control, int values[3]) {
    if (control == nullptr) return;
    // The caller's values preload the record, as in floatValue, and are replaced only by what the
    // host writes back.
    std::copy(values, values + 3, tripleRecord.intTriple.value);
    control->get(control, controlValue, &tripleRecord);
    std::copy(tripleRecord.intTriple.value, tripleRecord.intTriple.value + 3, values);
}

namespace {
void colourBytes(Color colour, int bytes[3]) {
    // colour is a by-value copy, so toByte leaves the caller's colour unchanged.
    colour.toByte();
    const float channels[3] = {colour.r, colour.g, colour.b};
    for (int i = 0; i < 3; ++i) {
        // Clamped to 0..255, and a NaN fails the > 0 test and becomes 0; the cast then truncates,
        // so 300.7 gives 255 and 12.9 gives 12.
        const float c = channels[i] > 0 ? std::min(channels[i], 255.0f) : 0.0f;  // NaN too
        bytes[i] = static_cast<int>(c);
    }
}
}  // namespace

void setColourValue(HostControl* control, const Color& colour) {
    int bytes[3];
    colourBytes(colour, bytes);
    setIntTripleValue(control, bytes);
}

Color colourValue(HostControl* control, const Color& otherwise) {
    if (control == nullptr) return otherwise;
    int bytes[3];
    // The otherwise colour, as bytes, is the fallback for any channel the host leaves unwritten;
    // the result is always in byteScale, even when it comes from that fallback.
    colourBytes(otherwise, bytes);
    intTripleValue(control, bytes);
    return Color(static_cast<float>(bytes[0]), static_cast<float>(bytes[1]),
                 static_cast<float>(bytes[2]), byteScale);
}

void setTextValue(HostControl* control, const String& text) {
    if (control == nullptr) return;
    std::memset(textBuffer, 0, sizeof textBuffer);
    // The buffer was zeroed and at most size - 1 bytes are copied, so a longer text is cut short
    // but stays terminated.
    std::strncpy(textBuffer, text.data(), sizeof textBuffer - 1);
    control->set(control, controlValue, &textRecord);
}

String textValue(HostControl* control, const String& otherwise) {
    if (control == nullptr) return otherwise;
    // Zeroed first so that a shorter text the host writes is terminated by the zeros after it.
    std::memset(textBuffer, 0, sizeof textBuffer);
    control->get(control, controlValue, &textRecord);
    // A host that fills the whole buffer leaves no terminator: the last byte ends the text.
    textBuffer[sizeof textBuffer - 1] = '\0';
    return String(textBuffer);
}

// ---- Where controls are -------------------------------------------------------------------------

int rowOf(HostControl* control) {
    // 0 when there is no control.
    return control != nullptr ? static_cast<int>(controlInt(control, controlY)) : 0;
}

int rightEdgeOf(HostControl* control) {
    if (control == nullptr) return 0;
    // The first column past the control: x plus width.
    return static_cast<int>(controlInt(control, controlX) + controlInt(control, controlWidth));
}

int controlsAfter(HostControl* control, HostControl** following, int count) {
    if (control == nullptr) return 0;
    PanelFuncs* panels = controlPanelFuncs(control);
    const PanelId panel = controlPanel(control);
    if (panels == nullptr) return 0;
    int found = 0;
    // The control itself is never included; the walk stops after count controls or at the first
    // null from nextControl, and a count of 0 or less writes nothing.
    for (HostControl* at = control; found < count; ++found) {
        at = panels->nextControl(panel, at);
        if (at == nullptr) break;
        following[found] = at;
    }
    return found;
}

// ---- Working envelopes -------------------------------------------------------------------------

PanelEnvelope::PanelEnvelope(const EnvelopeRef& instanceEnvelope, const EnvelopeDesc& desc)
    : working(instanceEnvelope), desc(desc) {
    // The working envelope points at this object's own copy of desc, not at the argument, so it
    // stays valid while this PanelEnvelope lives.
    working.setDesc(&this->desc);
    // The working envelope gets the list itself, so controls added later through ghosts are seen
    // by it too.
    working.setGhostList(ghostList);
}

void PanelEnvelope::ghosts(HostControl* control) {
    // The last entry always ends the list.
    for (std::size_t i = 0; i + 1 < std::size(ghostList); ++i) {
        if (ghostList[i] == nullptr) {
            ghostList[i] = control;
            return;
        }
    }
}

void PanelEnvelope::ghostControls() const {
    // Walks up to the first null, which the reserved last slot guarantees.
    for (HostControl* const* control = ghostList; *control != nullptr; ++control) {
        working.ghost(*control);
    }
}

// ---- The panel ---------------------------------------------------------------------------------

EffectPanel::EffectPanel(PanelFuncs* panels, const char* displayName)
    : panels(panels), panel(panels->create(panelTitleFor(displayName).c_str(), nullptr)) {}

// The title is used as given, with no version added.
EffectPanel::EffectPanel(PanelFuncs* panels, PlainTitle title)
    : panels(panels), panel(panels->create(title.text, nullptr)) {}

EffectPanel::~EffectPanel() {
    // panel is null when the host's create failed.
    if (panel != nullptr) panels->destroy(panel);
}

HostControl* EffectPanel::add(const char* kind, ControlDesc desc, const char* label) {
    // last moves only on success, so a failed add does not break the chain for the next control.
    HostControl* control = addControlAfter(panels, panel, kind, &desc, label, last);
    if (control != nullptr) last = control;
    return control;
}

HostControl* EffectPanel::addEnvelopeButton(PanelEnvelope& envelope, const char* label, int x,
                                            int y) {
    HostControl* button = envelope.working.makeButton(label, panels, panel, last, x, y);
    if (button != nullptr) last = button;
    return button;
}

EffectPanel::EnvelopedField EffectPanel::addEnvelopedFloat(const char* label, double value,
                                                           PanelEnvelope& envelope, int column,
                                                           int row) {
    EnvelopedField added;
    // If the add fails, field is null. The value and ghost steps then do nothing useful, and
    // rightEdgeOf and rowOf give 0, so the button goes to x 2, row 0.
    added.field = add(floatControlKind, plainDesc(descFloat), label);
    setFloatValue(added.field, value);
    alignControl(added.field, column, row);
    envelope.ghosts(added.field);
    added.button =
        addEnvelopeButton(envelope, "E", rightEdgeOf(added.field) + 2, rowOf(added.field));
    return added;
}

HostControl* EffectPanel::addComment(const String& comment, int column, int characters) {
    HostControl* field = add(editControlKind, textDesc(characters), "User comment:");
    setTextValue(field, comment);
    // A column of 0 leaves the comment where the host placed it.
    if (column != 0) alignControl(field, column, 0);
    return field;
}

HostControl* EffectPanel::addSwatch(PreviewSwatch& swatch, const char* label) {
    constexpr int swatchSize = 75;
    return addMade([&](HostControl* previous) {
        // The swatch control is 75 by 75.
        return swatch.makeControl(label, panels, panel, previous, swatchSize, 0, 0);
    });
}

int EffectPanel::height() const {
    int height = 0;
    // If the host writes nothing, the answer stays 0.
    panels->get(panel, panelHeight, &height);
    return height;
}

void EffectPanel::setHeight(int height) {
    panels->set(panel, panelHeight, &height);
}

namespace {
HostControl* addButton(EffectPanel& panel, const char* label, ControlEventFunc* event,
                       const void* data) {
    HostControl* button = panel.add(buttonControlKind, plainDesc(descPlain), label);
    if (button == nullptr) return nullptr;
    // The button's data and event callback are stored as host ints, so the host can hand data to
    // the callback when the button is pressed.
    setControlInt(button, controlUserData, reinterpret_cast<std::intptr_t>(data));
    setControlInt(button, controlEventCallback, reinterpret_cast<std::intptr_t>(event));
    return button;
}
}  // namespace

void EffectPanel::addHelpAndAbout(const char* helpPage) {
    // Read before the buttons are added and set back at the end, so the panel keeps this height.
    const int h = height();
    HostControl* help = addButton(*this, "    Help    ", helpButtonEvent, helpPage);
    int y = 0;
    int x = 115;
    if (help != nullptr) {
        // Example: h 300, hot height 20, hot width 80. Help goes to (100, 269) and About to (195,
        // 269). Without a Help button, About goes to (115, 0).
        y = h - static_cast<int>(controlInt(help, controlHotHeight)) - 11;
        x += static_cast<int>(controlInt(help, controlHotWidth));
        moveControlTo(help, 100, y);
    }
    moveControlTo(addButton(*this, "    About    ", aboutButtonEvent, nullptr), x, y);
    setHeight(h);
}

bool EffectPanel::open() {
    // Any non-zero result from the host's open counts as success.
    return panels->open(panel, panelOpenBlocking) != 0;
}
