// The root of the panel framework: one host panel, its callbacks turned into framework events, a
// hidden area control through which any element is painted on demand, and a modal loop of the
// library's own in place of the host's blocking open. Only the About panel is built on it.
#pragma once

#include <cstdint>

#include "library/element.h"
#include "library/host_interface.h"
#include "library/item_list.h"

// ---- Module-wide framework state ---------------------------------------------------------------

// The GlobalFunc the framework looks its globals up through.
extern GlobalFunc* panelGlobalFunc;
// Set by Esc, cleared by Enter and by the modal loop.
extern std::uint16_t escPressed;

struct QueuedEvent {
    EventNode* target;
    int code;
    EventArg a;
    EventArg b;
};

// Events the modal loop delivers, as QueuedEvents made with new. Nothing here posts one; the
// records left at unload are not freed.
extern ItemList eventQueue;

// Mode 0 sends every record from the tail until none is left, mode 1 only the last; each is
// removed and freed after it was sent. Answers the records left.
int deliverQueuedEvents(int mode);

// ---- Panel -------------------------------------------------------------------------------------

// Built hidden and shown by the host's open callback. Without a GlobalFunc, without
// "LWPanelServices" (reported once, through "Info Messages") or when the host makes no panel,
// the Panel has no host panel, and everything that would call the host does nothing: it never
// opens, and runModal answers -1.
class Panel : public Element {
public:
    // A null globalFunc keeps the one panelGlobalFunc holds.
    explicit Panel(GlobalFunc* globalFunc);
    // The host panel first, then the children.
    ~Panel() override;

    int dispatch(int code, EventArg a, EventArg b) override;
    int handle(int code, EventArg a, EventArg b) override;
    // The host's position and size. A small host position (x 0 or 1, y 0 to 2) counts into the
    // panel's size, and setRect takes it out again, so the two undo each other.
    void getRect(Rect* out) override;
    // Keeps the host position; the rectangle is taken as moved to the origin.
    void setRect(const Rect* r) override;
    // Enter and Esc close the panel; other keys move the focus.
    int onKey(int key) override;
    // A panel repaints itself whole: refresh.
    void redraw() override { refresh(); }

    // Tag 18; its meaning is the host's.
    virtual int queryHostValue();
    virtual void setTitle(const char* text);
    // Null without a host panel.
    virtual const char* title();
    virtual void moveBy(int dx, int dy);
    virtual int left() { return Element::left(); }
    virtual int top() { return Element::top(); }
    virtual void setHeight(int h) { Element::setHeight(h); }
    virtual int height() { return Element::height(); }
    virtual void setWidth(int w) { Element::setWidth(w); }
    virtual int width() { return Element::width(); }
    // In the library's copy of the host position only.
    virtual void setMargins();
    virtual void draw();
    virtual void onOK();
    virtual void onCancel() {}
    virtual void onActivate();
    // The first focusable element takes the focus.
    virtual void onOpened();

    void refresh();
    // The host's answer: non-zero when the panel opened.
    int open();
    void close();
    // -1 when the panel did not open, else the modal loop's result.
    int runModal();
    // Polls the host until the panel is hidden; 0 after Esc, else the host's result of the
    // close. Sleeps 10 ms, woken by queued calls, whenever the host had nothing to do.
    int modalLoop(int mode);
    void destroyHostPanel();

    // Bit 0: open with 30 rather than 28, which mean what the host makes of them.
    std::uint32_t options = 0;
    // The host panel's position and size as getRect last read them, in host coordinates.
    Rect hostRect;

private:
    // The host steps of construction; false where the Panel is left without a host panel.
    bool makeHostPanel();
    void makeHiddenArea();
    // The host's panel services, or null when this Panel has no host panel.
    PanelFuncs* host() const { return hostPanel != nullptr ? panelFuncs : nullptr; }
};
