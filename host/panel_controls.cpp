// The panels' controls: the kinds and their descriptors, adding them, and their values and
// geometry through the module's get and set.
#include <algorithm>
#include <cstring>

#include "host/panel_layout.h"
#include "host/panels.h"
#include "host/stand_in_host.h"

namespace {
// ---- The kinds ---------------------------------------------------------------------------------

struct KindInfo {
    // The string a module passes to addControl to ask for this kind.
    const char* name;
    ControlKind kind;
    // The descriptor type word that addControl requires for this kind.
    int descType;
    // How the kind's value travels through get and set of the value tag; it picks the ControlValue
    // type that valueFits demands.
    ControlValueKind value;
};

// Each row joins a kind's name, its descriptor word and the shape of its value. An openGL
// control's descriptor uses the range layout, with its width and minimum words read as its size. A
// button, an area and an openGL control carry no value, yet they still answer the value tag
// through the integer field.
const KindInfo kinds[] = {
    {editControlKind, ControlKind::edit, descText, ControlValueKind::text},
    {fileControlKind, ControlKind::file, descText, ControlValueKind::text},
    {infoControlKind, ControlKind::info, descText, ControlValueKind::text},
    {buttonControlKind, ControlKind::button, descPlain, ControlValueKind::none},
    {numControlKind, ControlKind::num, descPlain, ControlValueKind::integer},
    {floatControlKind, ControlKind::floating, descFloat, ControlValueKind::floating},
    {miniRGBControlKind, ControlKind::miniRGB, descRGB, ControlValueKind::intTriple},
    {fvecControlKind, ControlKind::fvec, descVector, ControlValueKind::doubleTriple},
    {boolControlKind, ControlKind::boolean, descBool, ControlValueKind::integer},
    {boolButtonControlKind, ControlKind::boolButton, descBool, ControlValueKind::integer},
    {choiceControlKind, ControlKind::choice, descChoice, ControlValueKind::integer},
    {popupControlKind, ControlKind::popup, descChoice, ControlValueKind::integer},
    {percentControlKind, ControlKind::percent, descRange, ControlValueKind::floating},
    {miniSliderControlKind, ControlKind::miniSlider, descRange, ControlValueKind::integer},
    {sliderControlKind, ControlKind::slider, descRange, ControlValueKind::integer},
    {itemListControlKind, ControlKind::itemList, descItemList, ControlValueKind::integer},
    {listBoxControlKind, ControlKind::listBox, descListBox, ControlValueKind::integer},
    {customPopupControlKind, ControlKind::customPopup, descListBox, ControlValueKind::integer},
    {areaControlKind, ControlKind::area, descArea, ControlValueKind::none},
    {openGLControlKind, ControlKind::openGL, descRange, ControlValueKind::none},
};

// A linear search by exact, case-sensitive comparison; null for a null or unknown name.
const KindInfo* kindNamed(const char* name) {
    if (name == nullptr) return nullptr;
    for (const KindInfo& info : kinds) {
        if (std::strcmp(info.name, name) == 0) return &info;
    }
    return nullptr;
}

// Beyond these a descriptor is taken as damaged rather than read on into whatever follows.
constexpr int mostItems = 256;
constexpr int largestSize = 4096;

// Both ends are inclusive: 0 and 4096 pass, while -1 and 4097 fail.
bool inSize(int value) {
    return value >= 0 && value <= largestSize;
}

// Copies the words the kind has, and nothing past them; the fault, or empty when the descriptor
// is sound.
std::string readDescriptor(const ControlDesc& given, PanelControl& into) {
    // Only the type word and the words of this control's kind are copied; every other member keeps
    // the PanelControl's own starting value.
    ControlDesc& desc = into.desc;
    desc.type = given.type;
    switch (into.kind) {
        case ControlKind::edit:
        case ControlKind::file:
        case ControlKind::info:
            desc.text = given.text;
            if (!inSize(desc.text.width)) return "a width of " + std::to_string(desc.text.width);
            break;
        case ControlKind::choice:
        case ControlKind::popup: {
            // Items are counted up to their null: three texts and a null copy three. A 257th text
            // met before any null is refused, so a missing terminator stops at the limit.
            if (given.choice.items == nullptr) return "no item texts";
            for (int i = 0; given.choice.items[i] != nullptr; ++i) {
                if (i == mostItems) return "more than 256 items, or no null after the last";
                into.items.emplace_back(given.choice.items[i]);
            }
            if (into.items.empty()) return "no items";
            // The pointer list is built only after every text is copied, because a later
            // emplace_back into items could move the strings its pointers name. The descriptor
            // then points at this control's own copy, so the module's array need not outlive the
            // call.
            for (const std::string& item : into.items) into.itemTexts.push_back(item.c_str());
            into.itemTexts.push_back(nullptr);
            desc.choice.items = into.itemTexts.data();
            // A popup's descriptor has no orientation word.
            desc.choice.vertical = into.kind == ControlKind::choice ? given.choice.vertical : 0;
            if (desc.choice.vertical != 0 && desc.choice.vertical != 1) {
                return "an orientation of " + std::to_string(desc.choice.vertical);
            }
            break;
        }
        case ControlKind::percent:
        case ControlKind::miniSlider:
        case ControlKind::slider:
            desc.range = given.range;
            if (!inSize(desc.range.width)) return "a width of " + std::to_string(desc.range.width);
            // Equal ends pass, and a range kept in this order lets holdToRange clamp into it.
            if (desc.range.minimum > desc.range.maximum) {
                return "a minimum of " + std::to_string(desc.range.minimum) +
                       " above its maximum " + std::to_string(desc.range.maximum);
            }
            break;
        // The openGL kind's size rides in the range words, width as width and minimum as height,
        // each within 0 to 4096; the maximum is not read.
        case ControlKind::openGL:
            desc.range.width = given.range.width;
            desc.range.minimum = given.range.minimum;
            if (!inSize(desc.range.width) || !inSize(desc.range.minimum)) {
                return "a size of " + std::to_string(desc.range.width) + " x " +
                       std::to_string(desc.range.minimum);
            }
            break;
        case ControlKind::itemList:
            desc.itemList = given.itemList;
            if (desc.itemList.globalFunc == nullptr) return "no GlobalFunc";
            // Item types run from itemObject to itemCamera, both ends inclusive.
            if (desc.itemList.itemType < itemObject || desc.itemList.itemType > itemCamera) {
                return "an item type of " + std::to_string(desc.itemList.itemType);
            }
            break;
        case ControlKind::listBox:
        case ControlKind::customPopup:
            desc.listBox = given.listBox;
            if (!inSize(desc.listBox.width))
                return "a width of " + std::to_string(desc.listBox.width);
            // Only a list box shows lines, so only it is held to 1 to 100 of them; a custom
            // popup's visible-line word is copied but not checked.
            if (into.kind == ControlKind::listBox &&
                (desc.listBox.visibleLines < 1 || desc.listBox.visibleLines > 100)) {
                return std::to_string(desc.listBox.visibleLines) + " visible lines";
            }
            if (desc.listBox.count == nullptr || desc.listBox.name == nullptr) {
                return "no count or no name callback";
            }
            break;
        case ControlKind::area:
            desc.area = given.area;
            if (!inSize(desc.area.width) || !inSize(desc.area.height)) {
                return "a size of " + std::to_string(desc.area.width) + " x " +
                       std::to_string(desc.area.height);
            }
            break;
        default:  // the kinds whose descriptor is its type word alone
            break;
    }
    return {};
}

// Every control hands the module these three; each sends its call to the panels of whatever
// StandInHost::current() answers at the time of the call.
void controlDrawCall(HostControl* control, int mode) {
    StandInHost::current().panels.drawControl(control, mode);
}
void controlGetCall(HostControl* control, int tag, ControlValue* value) {
    StandInHost::current().panels.getControl(control, tag, value);
}
void controlSetCall(HostControl* control, int tag, ControlValue* value) {
    StandInHost::current().panels.setControl(control, tag, value);
}

// Names a ControlValue type for a fault message; a type number the switch does not know reads as
// unknown.
const char* valueTypeName(int type) {
    switch (type) {
        case valueText:
            return "text";
        case valueInt:
            return "int";
        case valueFloat:
            return "float";
        case valueIntTriple:
            return "three ints";
        case valueDoubleTriple:
            return "three doubles";
        default:
            return "unknown";
    }
}

// A control with no value travels as valueInt through its integer field, the same as one with an
// integer.
int valueTypeOf(ControlValueKind kind) {
    switch (kind) {
        case ControlValueKind::text:
            return valueText;
        case ControlValueKind::floating:
            return valueFloat;
        case ControlValueKind::intTriple:
            return valueIntTriple;
        case ControlValueKind::doubleTriple:
            return valueDoubleTriple;
        case ControlValueKind::none:
        case ControlValueKind::integer:
            break;
    }
    return valueInt;
}
}  // namespace

// ---- Controls ----------------------------------------------------------------------------------

HostControl* PanelServices::addControl(PanelId panel, const char* kind, ControlDesc* desc,
                                       const char* label) {
    // The call is logged before anything is checked, so a refused call is still on record.
    PanelRecord* record = live(panel, "addControl");
    const std::string kindText = kind != nullptr ? kind : "(null)";
    const std::string labelText = label != nullptr ? label : "";
    log("addControl", record != nullptr ? record->number : 0, -1, -1,
        desc != nullptr ? desc->type : 0, kindText + " '" + labelText + "'");
    if (record == nullptr) return nullptr;
    const KindInfo* info = kindNamed(kind);
    if (info == nullptr) {
        fault("addControl to " + named(*record) + ": no kind \"" + kindText + "\"");
        return nullptr;
    }
    const std::string where =
        "addControl " + kindText + " '" + labelText + "' to " + named(*record);
    if (desc == nullptr) {
        fault(where + ": no descriptor");
        return nullptr;
    }
    // The library's hidden area is an "AreaControl" with the code 15.
    const bool hiddenArea = info->kind == ControlKind::area && desc->type == descRange;
    // Any other mismatch between the descriptor's type word and the kind's is refused before a
    // PanelControl is made, so a refused call stores nothing.
    if (desc->type != info->descType && !hiddenArea) {
        fault(where + ": descriptor type " + std::to_string(desc->type) + ", which should be " +
              std::to_string(info->descType));
        return nullptr;
    }

    // The control lives on the heap under controlStore, so the address of its host member handed
    // to the module stays valid however much controlStore grows.
    auto control = std::make_unique<PanelControl>();
    PanelControl& c = *control;
    c.host = {controlDrawCall, controlGetCall, controlSetCall};
    c.panel = record->number;
    // The index is the control's place in the panel's list, taken before the push below;
    // nextControl steps on from it.
    c.index = static_cast<int>(record->controls.size());
    c.kindName = info->name;
    c.kind = info->kind;
    c.valueKind = info->value;
    c.label = labelText;
    // A damaged descriptor drops the half-filled control here, before it is placed or listed
    // anywhere.
    const std::string damaged = readDescriptor(*desc, c);
    if (!damaged.empty()) {
        fault(where + ": a bad descriptor: " + damaged);
        return nullptr;
    }

    placeControl(c, *record);

    // The latest log entry gets the index only now, once the control has one.
    callLog.back().control = c.index;
    HostControl* handed = &c.host;
    // The map leads a HostControl handed back by the module to its PanelControl; the panel's list
    // keeps the order in which controls were added.
    controlsByAddress.emplace(handed, &c);
    record->controls.push_back(&c);
    controlStore.push_back(std::move(control));
    return handed;
}

HostControl* PanelServices::nextControl(PanelId panel, HostControl* control) {
    PanelRecord* record = live(panel, "nextControl");
    log("nextControl", record != nullptr ? record->number : 0);
    if (record == nullptr) return nullptr;
    auto& controls = record->controls;
    // A null control asks for the panel's first control, or for null on an empty panel.
    if (control == nullptr) return controls.empty() ? nullptr : &controls.front()->host;
    PanelControl* from = find(control);
    // A control of another panel is refused, since its index would step through the wrong list.
    if (from == nullptr || from->panel != record->number) {
        fault("nextControl of " + named(*record) + " after a control it does not have");
        return nullptr;
    }
    callLog.back().control = from->index;
    // Worked: from index 2 in a panel of 3 controls, next is 3, past the end, so the answer is
    // null.
    const auto next = static_cast<std::size_t>(from->index) + 1;
    return next < controls.size() ? &controls[next]->host : nullptr;
}

void PanelServices::drawControl(HostControl* control, int mode) {
    PanelControl* c = live(control, "control draw");
    log("control draw", c != nullptr ? c->panel : 0, c != nullptr ? c->index : -1, mode);
    if (c == nullptr) return;
    // Modes run from drawErase to drawRefresh, both inclusive; any other mode is refused before it
    // is recorded.
    if (mode < drawErase || mode > drawRefresh) {
        fault("control draw of " + named(*c) + " in mode " + std::to_string(mode));
        return;
    }
    c->draws.push_back(mode);
    PanelRecord& panel = owner(*c);
    // A refresh keeps the state that the last erase or draw left, so refreshing an erased control
    // paints nothing below.
    if (mode != drawRefresh) c->state = mode;
    // The picture changes only while the panel is open; draws on a closed panel are still recorded
    // and still reach the draw callback.
    if (panel.isOpen) {
        PanelPicture& picture = canvas(panel);
        if (mode == drawErase) {
            picture.fill(c->frame.x, c->frame.y, c->frame.width, c->frame.height,
                         panelColours::background);
        } else if (c->state != drawErase) {
            paintControlShape(picture, *c);
        }
    }
    // An erase does not call the module's draw callback; every other valid mode does, whatever the
    // panel's state.
    if (mode != drawErase) callDrawCallback(*c, mode);
}

namespace {
// Where a control keeps the int of a geometry or mouse tag; null for any other tag.
int* geometryOf(PanelControl& c, int tag) {
    // Pointers into the control let get and set share one table of geometry tags.
    switch (tag) {
        case controlX:
            return &c.frame.x;
        case controlY:
            return &c.frame.y;
        case controlWidth:
            return &c.frame.width;
        case controlHeight:
            return &c.frame.height;
        case controlHotX:
            return &c.hot.x;
        case controlHotY:
            return &c.hot.y;
        case controlHotWidth:
            return &c.hot.width;
        case controlHotHeight:
            return &c.hot.height;
        case controlLabelWidth:
            return &c.labelWidth;
        case controlMouseX:
            return &c.mouseX;
        case controlMouseY:
            return &c.mouseY;
        default:
            return nullptr;
    }
}

bool isSize(int tag) {
    return tag == controlWidth || tag == controlHeight || tag == controlHotWidth ||
           tag == controlHotHeight || tag == controlLabelWidth;
}

// Tag 4 between the control and the module's ControlValue, either way; a text goes to the module
// cut to its buffer, and comes from it bounded by its size.
void carryValue(PanelControl& c, ControlValue& value, bool toModule) {
    // Copies one field in the chosen direction, so each case below names a pair once for both get
    // and set.
    const auto carry = [toModule](auto& kept, auto& given) {
        if (toModule) {
            given = kept;
        } else {
            kept = given;
        }
    };
    switch (c.valueKind) {
        case ControlValueKind::text: {
            TextValue& text = value.text;
            if (toModule) {
                // valueFits has already refused a buffer size of 0 or less on the way to the
                // module, so bufferSize - 1 is never negative. Worked: a buffer of 8 and a text of
                // 10 bytes give 7 bytes and a NUL.
                const std::size_t kept =
                    std::min(c.text.size(), static_cast<std::size_t>(text.bufferSize - 1));
                std::memcpy(text.buffer, c.text.data(), kept);
                text.buffer[kept] = '\0';
            } else {
                // A size of 0 or less leaves the terminator alone to end the text.
                c.text = text.bufferSize > 0
                             ? std::string(
                                   text.buffer,
                                   strnlen(text.buffer, static_cast<std::size_t>(text.bufferSize)))
                             : std::string(text.buffer);
            }
            break;
        }
        case ControlValueKind::floating:
            carry(c.floating, value.floatValue.value);
            break;
        case ControlValueKind::intTriple:
            for (int i = 0; i < 3; ++i) carry(c.ints[i], value.intTriple.value[i]);
            break;
        case ControlValueKind::doubleTriple:
            for (int i = 0; i < 3; ++i) carry(c.doubles[i], value.doubleTriple.value[i]);
            break;
        case ControlValueKind::none:
        case ControlValueKind::integer:
            carry(c.integer, value.intValue.value);
            break;
    }
}
}  // namespace

void holdToRange(PanelControl& c) {
    if (c.kind == ControlKind::miniRGB) {
        // A miniRGB's three channels are each held to 0 to 255, whatever its descriptor says.
        for (int& channel : c.ints) channel = std::clamp(channel, 0, 255);
        return;
    }
    const bool ranged = c.kind == ControlKind::percent || c.kind == ControlKind::miniSlider ||
                        c.kind == ControlKind::slider;
    if (!ranged) return;
    // Only the ranged kinds are held, to the descriptor's minimum and maximum; every other kind is
    // returned unchanged.
    const int lo = c.desc.range.minimum, hi = c.desc.range.maximum;
    if (c.valueKind == ControlValueKind::floating) {
        // A floating value below lo, or one that is not a number, fails the comparison and becomes
        // lo. With 0 to 100, 150 becomes 100 and -5 becomes 0.
        c.floating = c.floating >= lo ? std::min<double>(c.floating, hi) : lo;
    } else {
        // readDescriptor refused a minimum above the maximum, so the bounds come in the order
        // std::clamp requires.
        c.integer = std::clamp<std::intptr_t>(c.integer, lo, hi);
    }
}

bool PanelServices::valueFits(const PanelControl& c, const ControlValue& value, int tag,
                              bool toModule, const std::string& where) {
    // Every tag but the value tag travels as valueInt, since geometry, callbacks, user data and
    // handles all go through intValue.
    const int wanted = tag == controlValue ? valueTypeOf(c.valueKind) : valueInt;
    if (value.type != wanted) {
        fault(where + " with a ControlValue of " + valueTypeName(value.type) + ", where it holds " +
              valueTypeName(wanted));
        return false;
    }
    const bool text = tag == controlValue && c.valueKind == ControlValueKind::text;
    // A text needs a buffer in both directions. Only a get also needs a positive size, because a
    // set with a size of 0 or less reads the text up to its terminator.
    if (text && (value.text.buffer == nullptr || (toModule && value.text.bufferSize <= 0))) {
        fault(where + " with a buffer of " + std::to_string(value.text.bufferSize) + " bytes at " +
              (value.text.buffer == nullptr ? "null" : "an address"));
        return false;
    }
    return true;
}

// A text notes both the text and the buffer size, and an integer notes its value; the triple and
// floating kinds add nothing to the entry.
void PanelServices::noteValue(const PanelControl& c, const ControlValue& value) {
    if (c.valueKind == ControlValueKind::text) {
        callLog.back().text = c.text;
        callLog.back().value = value.text.bufferSize;
    }
    if (c.valueKind == ControlValueKind::integer) callLog.back().value = c.integer;
}

void PanelServices::getControl(HostControl* control, int tag, ControlValue* value) {
    PanelControl* c = live(control, "control get");
    log("control get", c != nullptr ? c->panel : 0, c != nullptr ? c->index : -1, tag);
    if (c == nullptr) return;
    const std::string where = "control get of tag " + std::to_string(tag) + " of " + named(*c);
    if (value == nullptr) {
        fault(where + " into null");
        return;
    }
    // The value tag copies through carryValue; every other tag answers one integer, widened to
    // intptr_t so that pointers fit.
    if (!valueFits(*c, *value, tag, true, where)) return;
    if (tag == controlValue) {
        carryValue(*c, *value, true);
        noteValue(*c, *value);
        return;
    }
    std::intptr_t answer = 0;
    // Geometry is tried first; the callbacks, user data, panel handle and services table follow as
    // integers, and any other tag is refused without touching the value.
    if (const int* kept = geometryOf(*c, tag)) {
        answer = *kept;
    } else if (tag == controlDrawCallback) {
        answer = reinterpret_cast<std::intptr_t>(c->drawCallback);
    } else if (tag == controlEventCallback) {
        answer = reinterpret_cast<std::intptr_t>(c->eventCallback);
    } else if (tag == controlUserData) {
        answer = reinterpret_cast<std::intptr_t>(c->userData);
    } else if (tag == controlPanelHandle) {
        answer = static_cast<std::intptr_t>(c->panel);
    } else if (tag == controlPanelServices) {
        answer = reinterpret_cast<std::intptr_t>(table());
    } else {
        fault(where + ", which answers no get");
        return;
    }
    value->intValue.value = answer;
    callLog.back().value = answer;
}

void PanelServices::setControl(HostControl* control, int tag, ControlValue* value) {
    PanelControl* c = live(control, "control set");
    log("control set", c != nullptr ? c->panel : 0, c != nullptr ? c->index : -1, tag);
    if (c == nullptr) return;
    const std::string where = "control set of tag " + std::to_string(tag) + " of " + named(*c);
    if (value == nullptr) {
        fault(where + " from null");
        return;
    }
    // Checked before anything changes, so a mismatched value leaves the control as it was.
    if (!valueFits(*c, *value, tag, false, where)) return;
    if (tag == controlValue) {
        carryValue(*c, *value, false);
        noteValue(*c, *value);
        PanelRecord& panel = owner(*c);
        // A new value is painted at once on an open panel unless the control was last erased; a
        // get paints nothing.
        if (panel.isOpen && c->state != drawErase) paintControlShape(canvas(panel), *c);
        return;
    }
    const std::intptr_t given = value->intValue.value;
    callLog.back().value = given;
    // Geometry is kept as int, so the given value is narrowed to int here.
    const int number = static_cast<int>(given);
    if (int* kept = geometryOf(*c, tag)) {
        // Worked: a width of -1 is refused and left unchanged, while an x of -1 is taken.
        if (isSize(tag) && number < 0) {
            fault(where + " to " + std::to_string(number));
            return;
        }
        // The hot rectangle moves with the frame.
        if (tag == controlX) c->hot.x += number - c->frame.x;
        // Each shift reads the old frame position, so it comes before the frame is written below:
        // frame x 10, hot x 14, and x set to 30 give hot x 34.
        if (tag == controlY) c->hot.y += number - c->frame.y;
        *kept = number;
    } else if (tag == controlDrawCallback) {
        c->drawCallback = reinterpret_cast<ControlDrawFunc*>(given);
    } else if (tag == controlEventCallback) {
        c->eventCallback = reinterpret_cast<ControlEventFunc*>(given);
    } else if (tag == controlUserData) {
        c->userData = reinterpret_cast<void*>(given);
    } else {
        // The panel handle and the services table answer a get but are refused here.
        fault(where + ", which the module cannot set");
    }
}
