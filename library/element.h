// The library's small panel framework, which the About panel is built with: a tree of elements on
// one host panel, the panel at its root and the controls below it. EventNode passes the
// framework's events through the tree; Element adds a rectangle, shown and hidden states, the
// enabled flag, keyboard focus with Tab, and drawing on demand through the panel's hidden area.
// Elements are heap objects under their parent (a parent deletes its children), except a root,
// which may live anywhere.
#pragma once

#include <cstdint>

#include "library/panel_services.h"
#include "library/rect.h"
#include "library/tree_node.h"

// ---- Events ------------------------------------------------------------------------------------
// The framework's own codes; the host never sees them. An event is a code and two arguments,
// numbers or pointers by code; every operation taking an event answers 0 when it was not handled.

using EventArg = std::intptr_t;

enum EventCode : int {
    evDraw = 256,
    evMouseMove = 257,     // a: the host's code, b: pointer to {x, y}
    evMouseButton = 258,   // a: the host's code, b: pointer to {x, y}
    evKey = 259,           // a: the key code
    evStateChanged = 260,  // a: the new state
    evResized = 261,       // a: pointer to {width, height}
    evMoved = 262,         // a: pointer to {left, top}
    evSetEnabled = 263,    // a: the flag
    evChildNotice = 264,   // a: the reporting element, b: its own code
    // 265 and 268 are not sent here; they are handled like the other single-element codes.
    evFocusGained = 266,  // a: the element
    evFocusLost = 267,
    evParentState = 269,  // a: the new state
    evListCount = 512,
    evListName = 513,
    evActivated = 514,
    evOK = 768,
    evCancel = 769,
    evPanelActivate = 770,
    evPanelOpened = 771,
    evHostOpen = 772,
    evHostClose = 773
};

// Element states.
constexpr int stateShown = 0;
constexpr int stateHidden = 1;

constexpr int keyTab = 9;
// The box colour of an element's background; what it shows is the host's.
constexpr int backgroundColour = 4098;

// ---- EventNode ---------------------------------------------------------------------------------

class EventNode : public TreeNode {
public:
    explicit EventNode(EventNode* parentNode);
    // Leaves the parent; the children go with this node.
    ~EventNode() override;

    virtual int dispatch(int code, EventArg a, EventArg b);
    virtual int handle(int code, EventArg a, EventArg b);

    // Nothing when p already is the parent; a null p only leaves the old one.
    void setParent(EventNode* p);
    // To every child in order; the results summed.
    int broadcast(int code, EventArg a, EventArg b);
    // To the children in order until one answers non-zero; that answer, or 0.
    int offerToChildren(int code, EventArg a, EventArg b);
};

int send(EventNode* target, int code, EventArg a = 0, EventArg b = 0);

// ---- Element -----------------------------------------------------------------------------------

class Element;

// Module-wide, one of each per module: the element with the keyboard focus and the one holding
// the mouse (nothing takes the mouse, so it stays null), or null.
extern Element* focusElement;
extern Element* captureElement;
// The host's panel services, through which every element calls the host; the Panel sets it.
extern PanelFuncs* panelFuncs;

// What Element::hook is given.
struct HookRecord {
    std::int16_t value;
};

class Element : public EventNode {
public:
    // Under parent, whose host panel and hidden area it takes: a parent is complete before its
    // children are made.
    explicit Element(Element* parentElement);
    // Drops the focus without telling anyone when this element holds it.
    ~Element() override;

    int dispatch(int code, EventArg a, EventArg b) override;
    int handle(int code, EventArg a, EventArg b) override;
    virtual void getRect(Rect* out);
    // Moved, then resized, each told only when it changed.
    virtual void setRect(const Rect* r);
    virtual void pointToAbsolute(int point[2]);
    virtual void rectToAbsolute(Rect* r);
    virtual void pointToRelative(int point[2]);
    virtual void rectToRelative(Rect* r);
    virtual int state();
    virtual void setState(int s);
    // Answers the flag it had.
    virtual std::int16_t setEnabled(std::int16_t flag);
    // A point in the element's own coordinates.
    virtual bool contains(const int point[2]);
    virtual void storeEnabled(std::uint16_t flag);
    // Tab moves the focus (shift: back) and answers 1; other keys answer 0.
    virtual int onKey(int key);
    virtual void hook(HookRecord* record);
    // Paints the element now, inside a host drawing context.
    virtual void redraw();

    bool isEnabled() const { return enabled > 0; }
    // The element and every ancestor shown.
    bool isVisible() const;
    void markSubtree();

    static Element* focusElement() { return ::focusElement; }
    bool hasFocus() const { return ::focusElement == this; }
    static Element* captureElement() { return ::captureElement; }
    // 1 when this element held the mouse and let it go.
    int releaseCapture();
    // Answers the element that had the focus.
    Element* setFocus();
    static void clearFocus();
    int callHook(std::int16_t value);
    // r in the element's own coordinates.
    void drawBackground(Rect r, int colour);

    // The Tab targets after and before from (null: this element), or null.
    Element* nextFocusable(Element* from);
    Element* previousFocusable(Element* from);

    int left() { return currentRect().left; }
    int top() { return currentRect().top; }
    int width() { return currentRect().width(); }
    int height() { return currentRect().height(); }
    void setWidth(int w);
    void setHeight(int h);

    Element* parentElement() const { return static_cast<Element*>(parent); }

    std::uint16_t selfDrawn = 0;  // 1: paints its whole area itself, no background box
    std::uint16_t focusable = 0;  // a Tab target; 1 also takes the focus on a mouse button
    std::uint16_t clipBackground = 0;
    int elementState = stateShown;
    PanelId hostPanel = nullptr;
    HostControl* hiddenArea = nullptr;
    std::int16_t enabled = 1;  // enabled when above 0
    std::uint16_t needsDraw = 1;
    Rect rect;
    int pendingErase = 0;

private:
    Rect currentRect();
    int routeDraw(EventArg a, EventArg b);
    int routeMouse(int code, EventArg a, EventArg b);
    // The host calls of this tree, or null when it has none to call.
    PanelFuncs* hostServices() const;
};
