// The host's panel services ("LWPanelServices", served by its lwpanels.p plug-in) as the modules
// use them: the panel table, its drawing table, host controls, control values and the control
// descriptors. Panels run inside the host's blocking open, one at a time, on the host's thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/host_interface.h"

using PanelId = void*;

// ---- Control values ---------------------------------------------------------------------------
// A type word, then the value. Callbacks and pointers travel as pointer-sized ints.

enum ControlValueType : int {
    valueText = 1,
    valueInt = 2,
    valueFloat = 3,
    valueIntTriple = 5,
    valueDoubleTriple = 6
};

struct TextValue {
    int type;  // valueText
    char* buffer;
    int bufferSize;
};

struct IntValue {
    int type;  // valueInt
    std::intptr_t value;
};

struct FloatValue {
    int type;  // valueFloat
    int spare;
    alignas(8) double value;
};

struct IntTripleValue {
    int type;  // valueIntTriple
    int value[3];
};

struct DoubleTripleValue {
    int type;  // valueDoubleTriple
    int spare;
    alignas(8) double value[3];
};

union ControlValue {
    int type;
    TextValue text;
    IntValue intValue;
    FloatValue floatValue;
    IntTripleValue intTriple;
    DoubleTripleValue doubleTriple;
};

// ---- Host controls ----------------------------------------------------------------------------

enum ControlTag : int {
    controlX = 0,
    controlY = 1,
    controlWidth = 2,
    controlHeight = 3,
    controlValue = 4,
    controlHotX = 5,
    controlHotY = 6,
    controlHotWidth = 7,
    controlHotHeight = 8,
    controlLabelWidth = 9,
    controlMouseX = 10,
    controlMouseY = 11,
    controlDrawCallback = 13,   // void (*)(HostControl*, void* data, int mode)
    controlEventCallback = 14,  // void (*)(HostControl*, void* data)
    controlUserData = 16,
    controlPanelHandle = 17,
    controlPanelServices = 18
};

enum DrawMode : int { drawErase = 0, drawNormal = 1, drawGhosted = 2, drawRefresh = 3 };

struct HostControl {
    void (*draw)(HostControl* control, int mode);
    void (*get)(HostControl* control, int tag, ControlValue* value);
    void (*set)(HostControl* control, int tag, ControlValue* value);
};

using ControlDrawFunc = void(HostControl* control, void* data, int mode);
using ControlEventFunc = void(HostControl* control, void* data);

// ---- Control descriptors ----------------------------------------------------------------------

enum ControlDescType : int {
    descText = 1,       // "EditControl", "FileControl", "InfoControl"
    descPlain = 2,      // "ButtonControl", "NumControl"
    descFloat = 3,      // "FloatControl"
    descRGB = 5,        // "MiniRGBControl"
    descVector = 6,     // "FVecControl"
    descBool = 8,       // "BoolControl", "BoolButtonControl"
    descChoice = 9,     // "ChoiceControl", "PopupControl"
    descRange = 15,     // "PercentControl", "MiniSliderControl", "SliderControl", "OpenGLControl"
    descItemList = 16,  // "LWListControl"
    descListBox = 18,   // "ListBoxControl", "CustomPopupControl"
    descArea = 19       // "AreaControl"
};

struct TextDesc {
    int type;
    int width;  // in characters
};

struct ChoiceDesc {
    int type;
    const char** items;  // null-ended
    int vertical;        // 0 or 1; popups leave it 0
};

struct RangeDesc {
    int type;
    int width;
    int minimum;  // OpenGL controls: the height
    int maximum;
};

struct ItemListDesc {
    int type;
    GlobalFunc* globalFunc;
    int itemType;  // 1: lights
    int spare;
};

struct ListBoxDesc {
    int type;
    int width;
    int visibleLines;
    int spare;
    int (*count)(void* data);
    const char* (*name)(void* data, int index);
};

struct AreaDesc {
    int type;
    int width;
    int height;
};

union ControlDesc {
    int type;
    TextDesc text;
    ChoiceDesc choice;
    RangeDesc range;
    ItemListDesc itemList;
    ListBoxDesc listBox;
    AreaDesc area;
};

constexpr char editControlKind[] = "EditControl";
constexpr char fileControlKind[] = "FileControl";
constexpr char infoControlKind[] = "InfoControl";
constexpr char buttonControlKind[] = "ButtonControl";
constexpr char numControlKind[] = "NumControl";
constexpr char floatControlKind[] = "FloatControl";
constexpr char miniRGBControlKind[] = "MiniRGBControl";
constexpr char fvecControlKind[] = "FVecControl";
constexpr char boolControlKind[] = "BoolControl";
constexpr char boolButtonControlKind[] = "BoolButtonControl";
constexpr char choiceControlKind[] = "ChoiceControl";
constexpr char popupControlKind[] = "PopupControl";
constexpr char percentControlKind[] = "PercentControl";
constexpr char miniSliderControlKind[] = "MiniSliderControl";
constexpr char sliderControlKind[] = "SliderControl";
constexpr char itemListControlKind[] = "LWListControl";
constexpr char listBoxControlKind[] = "ListBoxControl";
constexpr char customPopupControlKind[] = "CustomPopupControl";
constexpr char areaControlKind[] = "AreaControl";
constexpr char openGLControlKind[] = "OpenGLControl";

// ---- Panels -----------------------------------------------------------------------------------

enum PanelTag : int {
    panelX = 0,
    panelY = 1,
    panelWidth = 2,
    panelHeight = 3,
    panelDrawCallback = 7,
    panelActivateCallback = 8,
    panelOpenCallback = 9,
    panelCloseCallback = 10,
    panelTitle = 11,
    panelUserData = 12,
    panelKeyCallback = 13,          // void (*)(PanelId, void* data, int key)
    panelMouseButtonCallback = 15,  // void (*)(PanelId, void* data, int code, int x, int y)
    panelMouseMoveCallback = 16,
    panelQuery18 = 18,       // a value only the host gives meaning to
    panelResult = 19,        // after close: 0 cancelled
    panelKeyQualifiers = 22  // bit value 2: shift held
};

constexpr int qualifierShift = 2;

// The panel's callbacks, each handed the panel and its user data (tag 12).
using PanelDrawFunc = void(PanelId panel, void* data, int mode);                 // tag 7
using PanelEventFunc = void(PanelId panel, void* data);                          // tags 8, 9 and 10
using PanelKeyFunc = void(PanelId panel, void* data, int key);                   // tag 13
using PanelMouseFunc = void(PanelId panel, void* data, int code, int x, int y);  // 15 and 16

// Effect panels open with this and read non-zero as OK.
constexpr int panelOpenBlocking = 3;

struct DrawFuncs {
    SpareSlot spare0;
    void (*pixel)(PanelId panel, int r, int g, int b, int x, int y);
    SpareSlot spare2;
    void (*box)(PanelId panel, int colour, int x, int y, int width, int height);
    SpareSlot spare4;
    void (*border)(PanelId panel, int indent, int x, int y, int width, int height);
};

struct PanelFuncs {  // "LWPanelServices"
    PanelId (*create)(const char* title, void* data);
    void (*destroy)(PanelId panel);
    int (*open)(PanelId panel, int flags);
    int (*handle)(PanelId panel, int flags);  // non-zero when an event was handled
    void (*draw)(PanelId panel, int mode);
    void (*close)(PanelId panel);
    void (*get)(PanelId panel, int tag, void* value);
    void (*set)(PanelId panel, int tag, void* value);  // ints by pointer, others as the pointer
    HostControl* (*addControl)(PanelId panel, const char* kind, ControlDesc* desc,
                               const char* label);
    HostControl* (*nextControl)(PanelId panel, HostControl* control);  // null: the first
    DrawFuncs* drawFuncs;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(TextValue, buffer) == 4 && offsetof(TextValue, bufferSize) == 8);
static_assert(offsetof(IntValue, value) == 4 && offsetof(FloatValue, value) == 8);
static_assert(offsetof(IntTripleValue, value) == 4 && offsetof(DoubleTripleValue, value) == 8);
static_assert(offsetof(HostControl, get) == 4 && offsetof(HostControl, set) == 8);
static_assert(offsetof(ChoiceDesc, items) == 4 && offsetof(ChoiceDesc, vertical) == 8);
static_assert(offsetof(RangeDesc, maximum) == 12 && offsetof(ItemListDesc, itemType) == 8);
static_assert(offsetof(ListBoxDesc, count) == 16 && offsetof(ListBoxDesc, name) == 20);
static_assert(offsetof(DrawFuncs, pixel) == 4 && offsetof(DrawFuncs, box) == 12);
static_assert(offsetof(DrawFuncs, border) == 20);
static_assert(offsetof(PanelFuncs, get) == 6 * 4 && offsetof(PanelFuncs, addControl) == 8 * 4);
static_assert(offsetof(PanelFuncs, nextControl) == 9 * 4 &&
              offsetof(PanelFuncs, drawFuncs) == 10 * 4);
#endif
