/*
 * Wraps one host panel in the Element tree. Construction looks up panel services through a
 * module-wide GlobalFunc, creates the host panel, registers C callbacks that turn host events into
 * sends on the Panel, and adds a hidden area for repainting single elements. Geometry translates
 * between the host's positioned rectangle (hostRect) and the origin-based rect that elements use.
 * runModal opens the panel and pumps host events, draining the shared event queue after each pump,
 * until the close callback hides the panel; the host's result then becomes evOK or evCancel.
 * panelGlobalFunc, escPressed and eventQueue are shared by every Panel.
 */
#include "library/panel.h"

#include <memory>

#include "library/boundary.h"
#include "library/module_frame.h"
#include "library/panel_helpers.h"
#include "library/platform/platform.h"

// Replaced only by a Panel built with a non-null GlobalFunc, so later panels built with null reuse
// it.
GlobalFunc* panelGlobalFunc = nullptr;
// Set when Enter or Esc closes the panel and cleared by modalLoop, which reads a 1 as a cancel.
std::uint16_t escPressed = 0;
// Holds QueuedEvent pointers; deliverQueuedEvents takes ownership of each one it removes.
ItemList eventQueue;

// Each pass removes the last node and sends it, and the unique_ptr frees the record even if send
// throws. Mode 1 delivers a single event; any other mode keeps going until the queue is empty,
// including events queued during a send. It answers how many are left, so three queued with mode 1
// answers 2.
int deliverQueuedEvents(int mode) {
    while (eventQueue.count() > 0) {
        eventQueue.iterateBack(1);
        const std::unique_ptr<QueuedEvent> record(
            static_cast<QueuedEvent*>(eventQueue.removeCurrent()));
        send(record->target, record->code, record->a, record->b);
        if (mode == 1) break;
    }
    return static_cast<int>(eventQueue.count());
}

// ---- The host's callbacks ----------------------------------------------------------------------
// Each takes the Panel from the panel's user data. No exception gets back into the host: what a
// handler throws is dropped there, and the tree stays as the handler left it.

namespace {
constexpr char untitled[] = "<No Title>";
constexpr int keyEnter = 13;
constexpr int keyEsc = 27;

// The callbacks bear the names of the panel tags that carry them, so they keep to a namespace.
namespace callbacks {
Panel& panelOf(void* data) {
    return *static_cast<Panel*>(data);
}

// The point lives on the calling callback's stack, so a handler may read it during send but must
// not keep the pointer.
EventArg pointArg(const int (&point)[2]) {
    return reinterpret_cast<EventArg>(point);
}

void panelOpenCallback(PanelId, void* data) {
    guarded([&] {
        // The state becomes shown before evHostOpen goes out, so handlers already see the panel as
        // visible.
        panelOf(data).setState(stateShown);
        send(&panelOf(data), evHostOpen);
    });
}

void panelActivateCallback(PanelId, void* data) {
    guarded([&] { send(&panelOf(data), evPanelActivate); });
}

void panelDrawCallback(PanelId, void* data, int) {
    guarded([&] {
        panelOf(data).markSubtree();
        send(&panelOf(data), evDraw);
    });
}

void panelCloseCallback(PanelId, void* data) {
    guarded([&] {
        // evHostClose is sent while the panel is still shown; the focus is cleared and the panel
        // hidden only afterwards, and that hiding is what modalLoop waits for.
        send(&panelOf(data), evHostClose);
        Element::clearFocus();
        panelOf(data).setState(stateHidden);
    });
}

// The host hands the key over as 16 bits.
void panelKeyCallback(PanelId, void* data, int key) {
    guarded([&] {
        Element* target = focusElement != nullptr ? focusElement : &panelOf(data);
        // The key goes to the focused element, or to the panel when nothing has focus. The cast
        // keeps the low 16 bits with their sign, so 0xFFFF arrives as -1.
        send(target, evKey, static_cast<std::int16_t>(key));
    });
}

void panelMouseMoveCallback(PanelId, void* data, int code, int x, int y) {
    guarded([&] {
        const int point[2] = {x, y};
        // While an element holds the capture, moves go to it alone, whereas button events always
        // go to the panel.
        Element* target = captureElement != nullptr ? captureElement : &panelOf(data);
        send(target, evMouseMove, code, pointArg(point));
    });
}

void panelMouseButtonCallback(PanelId, void* data, int code, int x, int y) {
    guarded([&] {
        const int point[2] = {x, y};
        send(&panelOf(data), evMouseButton, code, pointArg(point));
    });
}

// The hidden area's user data names the element to paint (Element::redraw).
void hiddenAreaDrawCallback(HostControl*, void* data, int) {
    guarded([&] {
        if (data != nullptr) send(static_cast<Element*>(data), evDraw);
    });
}

}  // namespace callbacks

// Converts a callback's address to the void* that the host's set call takes for callback tags.
template <class Function>
void* callbackArg(Function* function) {
    return reinterpret_cast<void*>(function);
}
}  // namespace

// ---- Construction ------------------------------------------------------------------------------

Panel::Panel(GlobalFunc* globalFunc) : Element(nullptr) {
    if (globalFunc != nullptr) panelGlobalFunc = globalFunc;
    // The hidden area is added to the host panel through panelFuncs, so it is made only once the
    // host panel exists.
    if (makeHostPanel()) makeHiddenArea();
    clearFocus();
    // Whatever capture an earlier panel left behind is released, so that moves on this panel are
    // not routed to an element of another tree.
    if (::captureElement != nullptr) ::captureElement->releaseCapture();
    setState(stateHidden);
}

bool Panel::makeHostPanel() {
    if (panelGlobalFunc == nullptr) return false;
    auto* messages =
        static_cast<MessageFuncs*>(panelGlobalFunc(infoMessagesGlobal, globalTransient));
    panelFuncs = static_cast<PanelFuncs*>(panelGlobalFunc(panelServicesGlobal, globalTransient));
    if (panelFuncs == nullptr) {
        if (messages != nullptr) messages->error(panelServicesErrorText, panelServicesErrorHint);
        return false;
    }
    hostPanel = panelFuncs->create(untitled, panelFuncs);
    if (hostPanel == nullptr) return false;
    // Reads the new panel's host geometry into hostRect and rect.
    getRect(&rect);
    options |= 1;
    selfDrawn = 1;
    // panelOf reads this pointer back in every callback, so the Panel must outlive its host panel;
    // the destructor destroys the host panel first.
    panelFuncs->set(hostPanel, panelUserData, this);
    panelFuncs->set(hostPanel, panelOpenCallback, callbackArg(&callbacks::panelOpenCallback));
    panelFuncs->set(hostPanel, panelActivateCallback,
                    callbackArg(&callbacks::panelActivateCallback));
    panelFuncs->set(hostPanel, panelDrawCallback, callbackArg(&callbacks::panelDrawCallback));
    panelFuncs->set(hostPanel, panelCloseCallback, callbackArg(&callbacks::panelCloseCallback));
    panelFuncs->set(hostPanel, panelKeyCallback, callbackArg(&callbacks::panelKeyCallback));
    panelFuncs->set(hostPanel, panelMouseMoveCallback,
                    callbackArg(&callbacks::panelMouseMoveCallback));
    panelFuncs->set(hostPanel, panelMouseButtonCallback,
                    callbackArg(&callbacks::panelMouseButtonCallback));
    return true;
}

// An area outside the panel, of no size, that only ever paints the element named in its user
// data.
void Panel::makeHiddenArea() {
    // A second call leaves the existing area in place.
    if (hiddenArea != nullptr) return;
    ControlDesc desc{};
    desc.area = {descRange, 1, 1};
    hiddenArea = panelFuncs->addControl(hostPanel, areaControlKind, &desc, "");
    if (hiddenArea == nullptr) return;
    setControlInt(hiddenArea, controlDrawCallback,
                  reinterpret_cast<std::intptr_t>(&callbacks::hiddenAreaDrawCallback));
    // An empty event callback means the area ignores all input.
    setControlInt(hiddenArea, controlEventCallback,
                  reinterpret_cast<std::intptr_t>(&emptyFunction<HostControl*, void*>));
    setControlInt(hiddenArea, controlX, -7);
    setControlInt(hiddenArea, controlY, -7);
    setControlInt(hiddenArea, controlWidth, 0);
    setControlInt(hiddenArea, controlHeight, 0);
}

Panel::~Panel() {
    destroyHostPanel();
}

void Panel::destroyHostPanel() {
    if (PanelFuncs* services = host()) services->destroy(hostPanel);
    hostPanel = nullptr;
}

// ---- Events ------------------------------------------------------------------------------------

int Panel::dispatch(int code, EventArg a, EventArg b) {
    // The codes from evOK to evHostClose belong to the panel and go to handle; every other code
    // goes through Element's dispatch.
    if (code >= evOK && code <= evHostClose) return handle(code, a, b);
    return Element::dispatch(code, a, b);
}

int Panel::handle(int code, EventArg a, EventArg b) {
    // Element's handler gets the first try, and a nonzero answer means the switch below never
    // runs.
    if (const int result = Element::handle(code, a, b)) return result;
    switch (code) {
        case evOK:
            onOK();
            return 1;
        case evCancel:
            onCancel();
            return 1;
        case evPanelOpened:
            onOpened();
            return 1;
        case evPanelActivate:
            onActivate();
            return 1;
        default:
            return 0;
    }
}

int Panel::onKey(int key) {
    // Both keys close the panel, but only Esc sets escPressed, which modalLoop turns into result 0
    // and evCancel.
    if (key == keyEnter || key == keyEsc) {
        escPressed = key == keyEsc ? 1 : 0;
        close();
        return 1;
    }
    return Element::onKey(key);
}

void Panel::onOK() {
    callHook(1);
}

void Panel::onActivate() {
    // A hidden panel is not repainted on activation.
    if (!isVisible()) return;
    markSubtree();
    refresh();
}

void Panel::onOpened() {
    callHook(0);
    // Runs after the hook, so the first element that can take focus gets it.
    if (Element* first = nextFocusable(nullptr)) first->setFocus();
}

// ---- Geometry and title ------------------------------------------------------------------------

namespace {
int hostInt(PanelFuncs& services, PanelId panel, int tag) {
    int value = 0;
    services.get(panel, tag, &value);
    return value;
}

void setHostInt(PanelFuncs& services, PanelId panel, int tag, int value) {
    services.set(panel, tag, &value);
}

// The host counts a position this close to its frame's corner into the panel's size.
bool countsX(int x) {
    return x <= 1;
}
bool countsY(int y) {
    return y <= 2;
}
}  // namespace

void Panel::getRect(Rect* out) {
    if (PanelFuncs* services = host()) {
        const int x = hostInt(*services, hostPanel, panelX);
        const int y = hostInt(*services, hostPanel, panelY);
        const int w = hostInt(*services, hostPanel, panelWidth);
        const int h = hostInt(*services, hostPanel, panelHeight);
        // hostRect keeps the host's span, whereas rect is rebased to the origin.
        hostRect = {x, x + w - 1, y, y + h - 1};
        rect = {0, countsX(x) ? x + w - 1 : w - 1, 0, countsY(y) ? y + h - 1 : h - 1};
    }
    *out = rect;
}

void Panel::setRect(const Rect* r) {
    // Only the size of r is used. The host keeps its position from hostRect, and the width is the
    // inverse of getRect: an atOrigin.right of 199 gives width 199 when hostRect.left is 1, and
    // 200 when it is 50.
    const Rect atOrigin{0, r->right - r->left, 0, r->bottom - r->top};
    if (PanelFuncs* services = host()) {
        const int x = hostRect.left;
        const int y = hostRect.top;
        setHostInt(*services, hostPanel, panelX, x);
        setHostInt(*services, hostPanel, panelY, y);
        setHostInt(*services, hostPanel, panelWidth,
                   countsX(x) ? atOrigin.right - x + 1 : atOrigin.right + 1);
        setHostInt(*services, hostPanel, panelHeight,
                   countsY(y) ? atOrigin.bottom - y + 1 : atOrigin.bottom + 1);
    }
    Element::setRect(&atOrigin);
}

void Panel::moveBy(int dx, int dy) {
    Rect moved{rect.left + dx, rect.right + dx, rect.top + dy, rect.bottom + dy};
    setRect(&moved);
}

// The next setRect then writes x=1 and y=2 and sizes the panel with those offsets counted in.
void Panel::setMargins() {
    hostRect.left = 1;
    hostRect.top = 2;
}

void Panel::setTitle(const char* text) {
    if (PanelFuncs* services = host())
        services->set(hostPanel, panelTitle, const_cast<char*>(text));
}

const char* Panel::title() {
    const char* text = nullptr;
    if (PanelFuncs* services = host()) services->get(hostPanel, panelTitle, &text);
    return text;
}

int Panel::queryHostValue() {
    PanelFuncs* services = host();
    return services != nullptr ? hostInt(*services, hostPanel, panelQuery18) : 0;
}

// ---- Drawing, opening and the modal loop -------------------------------------------------------

void Panel::draw() {
    if (PanelFuncs* services = host()) services->draw(hostPanel, drawNormal);
}

void Panel::refresh() {
    if (PanelFuncs* services = host()) services->draw(hostPanel, drawRefresh);
}

int Panel::open() {
    PanelFuncs* services = host();
    if (services == nullptr) return 0;
    const int opened = services->open(hostPanel, (options & 1) != 0 ? 30 : 28);
    // evPanelOpened, and with it onOpened and hook 0, follows only an open that the host reports
    // as succeeding.
    if (opened != 0) send(this, evPanelOpened);
    return opened;
}

void Panel::close() {
    if (PanelFuncs* services = host()) services->close(hostPanel);
}

int Panel::runModal() {
    // -1 means the panel could not be opened.
    if (open() == 0) return -1;
    return modalLoop(panelOpenBlocking);
}

int Panel::modalLoop(int mode) {
    int result = -1;
    while (isVisible()) {
        PanelFuncs* services = host();
        if (services == nullptr) break;
        const int busy = services->handle(hostPanel, mode);
        // The whole queue is drained after every host pump, so events queued by handlers are
        // delivered before the next pump.
        deliverQueuedEvents(0);
        if (!isVisible()) {  // the host's close callback hid it
            if (escPressed != 0) {
                result = 0;
                escPressed = 0;
            } else {
                // After Esc the result is forced to 0; otherwise the host's result decides, and
                // any nonzero value sends evOK.
                result = hostInt(*services, hostPanel, panelResult);
            }
            send(this, result == 0 ? evCancel : evOK);
        } else if (busy == 0) {
            // When the host reports nothing handled, the loop sleeps briefly rather than spinning.
            platform::sleepAlertable(10);
        }
        // Any result of 0 or more ends the loop, so -1 is left only when the host services go
        // missing or the panel was already hidden before the first pass.
        if (result >= 0) break;
    }
    return result;
}
