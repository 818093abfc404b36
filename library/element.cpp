/*
 * Routes the framework's events through a tree of elements and keeps the module-wide focus,
 * capture and host-services pointers. send enters a node through its virtual dispatch, and
 * Element::dispatch picks a route by code: draws and mouse events go down the tree, unhandled keys
 * and child notices climb to the parent, and move, resize, enable and parent-state events reach
 * the node and then every descendant. Each element's rect is relative to its parent, and
 * conversions sum the rects up the chain of ancestors. Drawing is deferred: changes mark subtrees
 * with needsDraw, and redraw asks the host to repaint through the hidden area.
 */
#include "library/element.h"

#include "library/panel_helpers.h"

Element* focusElement = nullptr;
Element* captureElement = nullptr;
PanelFuncs* panelFuncs = nullptr;

// ---- EventNode ---------------------------------------------------------------------------------

EventNode::EventNode(EventNode* parentNode) {
    // A null parentNode leaves the new node a root.
    setParent(parentNode);
}

EventNode::~EventNode() {
    // Unlinks from the parent so that the parent's walks over its children never reach a destroyed
    // node.
    setParent(nullptr);
}

int EventNode::dispatch(int code, EventArg a, EventArg b) {
    return handle(code, a, b);
}

int EventNode::handle(int, EventArg, EventArg) {
    return 0;
}

void EventNode::setParent(EventNode* p) {
    // Without this return, re-parenting to the same parent would detach the node and add it again;
    // otherwise the node leaves its old parent first, so it is never under two parents.
    if (p == parent) return;
    detach();
    if (p != nullptr) p->addChild(this);
}

int EventNode::broadcast(int code, EventArg a, EventArg b) {
    int sum = 0;
    for (TreeNode* child = firstChild; child != nullptr; child = child->nextSibling) {
        // send goes through the virtual dispatch, so an Element child routes the event on by its
        // own rules; three children answering 1, 0 and 2 give 3.
        sum += send(static_cast<EventNode*>(child), code, a, b);
    }
    return sum;
}

int EventNode::offerToChildren(int code, EventArg a, EventArg b) {
    for (TreeNode* child = firstChild; child != nullptr; child = child->nextSibling) {
        // The first non-zero answer stops the walk, and children later in sibling order never see
        // the event.
        if (const int result = send(static_cast<EventNode*>(child), code, a, b)) return result;
    }
    return 0;
}

int send(EventNode* target, int code, EventArg a, EventArg b) {
    // A virtual call, so an Element target routes by code instead of going straight to handle.
    return target->dispatch(code, a, b);
}

// ---- Element: construction ---------------------------------------------------------------------

namespace {
EventArg pointerArg(const void* pointer) {
    return reinterpret_cast<EventArg>(pointer);
}

Element* asElement(TreeNode* node) {
    return static_cast<Element*>(node);
}
}  // namespace

Element::Element(Element* parentElement) : EventNode(parentElement) {
    if (parentElement != nullptr) {
        // The child reaches the host through the same panel and hidden area as its parent, copied
        // once here.
        hostPanel = parentElement->hostPanel;
        hiddenArea = parentElement->hiddenArea;
    }
}

Element::~Element() {
    if (::focusElement == this) ::focusElement = nullptr;
    hiddenArea = nullptr;
}

PanelFuncs* Element::hostServices() const {
    // Without a host panel the tree has nothing to call, even once panelFuncs is set; callers skip
    // the host call on null.
    return hostPanel != nullptr ? panelFuncs : nullptr;
}

// ---- Element: routing --------------------------------------------------------------------------

int Element::dispatch(int code, EventArg a, EventArg b) {
    switch (code) {
        case evDraw:
            return routeDraw(a, b);
        case evMouseMove:
        case evMouseButton:
            return routeMouse(code, a, b);
        case evKey: {
            // A hidden or disabled element leaves every key unhandled, so the key climbs.
            const int result = isVisible() && isEnabled() ? handle(code, a, b) : 0;
            // Unhandled keys climb; what the parent answers is not passed down.
            if (result == 0 && parent != nullptr) send(static_cast<EventNode*>(parent), code, a, b);
            return result;
        }
        case evChildNotice: {
            const int result = handle(code, a, b);
            // A non-zero answer stops the climb; otherwise the parent's answer, which may come
            // from further up, is returned.
            if (result != 0 || parent == nullptr) return result;
            return send(static_cast<EventNode*>(parent), code, a, b);
        }
        case evResized:
        case evMoved:
        case evSetEnabled:
        case evParentState:
            // Each child's dispatch broadcasts in turn, so the whole subtree gets the event with
            // the same arguments and the answers are summed.
            return handle(code, a, b) + broadcast(code, a, b);
        default:
            return EventNode::dispatch(code, a, b);
    }
}

int Element::routeDraw(EventArg a, EventArg b) {
    int result = 0;
    const bool visible = isVisible();
    // needsDraw is cleared whether or not anything is painted; setState marks the subtree again,
    // so a hidden element repaints once shown.
    if (needsDraw != 0) {
        needsDraw = 0;
        // The whole area in the element's own coordinates: a 40-wide, 10-high element gives 0..39
        // by 0..9.
        const Rect whole{0, rect.width() - 1, 0, rect.height() - 1};
        if (visible) {
            if (selfDrawn == 0) drawBackground(whole, backgroundColour);
            result = handle(evDraw, a, b);
        } else if (pendingErase != 0) {
            pendingErase = 0;
            drawBackground(whole, backgroundColour);
        }
    }
    // Children are visited even when this element needed no drawing, since each checks its own
    // needsDraw; a hidden element's children are skipped.
    if (visible) result += broadcast(evDraw, a, b);
    return result;
}

// b points to the point in the coordinates of this element's parent.
int Element::routeMouse(int code, EventArg a, EventArg b) {
    const int* given = reinterpret_cast<const int*>(b);
    // An element holding the mouse gets the event directly, with no tree walk; its point is
    // converted as an absolute one, which it is when the event enters at the root.
    if (Element* holder = ::captureElement) {
        if (!holder->isVisible() || !holder->isEnabled()) return 0;
        int own[2] = {given[0], given[1]};
        holder->pointToRelative(own);
        return holder->handle(code, a, pointerArg(own));
    }
    if (!isVisible()) return 0;
    // Into own coordinates: a rect at (10,20) turns the parent point (15,25) into (5,5).
    int own[2] = {given[0] - rect.left, given[1] - rect.top};
    if (!contains(own) || !isEnabled()) return 0;
    // Children get the point first, in sibling order, and the coordinates they are given are this
    // element's own.
    if (const int result = offerToChildren(code, a, pointerArg(own))) return result;
    // The focus moves before handle runs, so the handler sees this element as the focus holder;
    // any focusable value other than 1 makes a Tab target that a click does not focus.
    if (code == evMouseButton && focusable == 1) setFocus();
    return handle(code, a, pointerArg(own));
}

int Element::handle(int code, EventArg a, EventArg) {
    switch (code) {
        case evKey:
            return onKey(static_cast<int>(a));
        case evSetEnabled:
            // Reaches every element of the subtree, since dispatch broadcasts evSetEnabled.
            storeEnabled(static_cast<std::uint16_t>(a));
            return 1;
        default:
            return 0;
    }
}

// ---- Element: geometry -------------------------------------------------------------------------

void Element::getRect(Rect* out) {
    *out = rect;
}

void Element::setRect(const Rect* r) {
    const Rect old = rect;
    rect = *r;
    // Corner and size are compared separately, so a move that keeps the size sends only evMoved.
    if (rect.left != old.left || rect.top != old.top) {
        const int corner[2] = {rect.left, rect.top};
        // The pointer to a local is valid only during this synchronous send; a handler has to copy
        // the values it keeps.
        send(this, evMoved, pointerArg(corner));
    }
    if (rect.width() != old.width() || rect.height() != old.height()) {
        const int size[2] = {rect.width(), rect.height()};
        send(this, evResized, pointerArg(size));
    }
}

void Element::pointToAbsolute(int point[2]) {
    // Sums the corners of this element and each ancestor: a child at (5,5) in a parent at (10,20)
    // turns (1,1) into (16,26).
    for (Element* e = this; e != nullptr; e = e->parentElement()) {
        point[0] += e->rect.left;
        point[1] += e->rect.top;
    }
}

void Element::rectToAbsolute(Rect* r) {
    // The offset of the element's origin is found once and applied to all four edges.
    int corner[2] = {0, 0};
    pointToAbsolute(corner);
    *r = {r->left + corner[0], r->right + corner[0], r->top + corner[1], r->bottom + corner[1]};
}

void Element::pointToRelative(int point[2]) {
    for (Element* e = this; e != nullptr; e = e->parentElement()) {
        point[0] -= e->rect.left;
        point[1] -= e->rect.top;
    }
}

void Element::rectToRelative(Rect* r) {
    int corner[2] = {0, 0};
    // The same offset as in rectToAbsolute, taken away instead of added.
    pointToAbsolute(corner);
    *r = {r->left - corner[0], r->right - corner[0], r->top - corner[1], r->bottom - corner[1]};
}

bool Element::contains(const int point[2]) {
    // Inclusive bounds, right - left + 1 pixels across, matching setWidth's right = left + w - 1.
    return point[0] >= 0 && point[0] <= rect.right - rect.left && point[1] >= 0 &&
           point[1] <= rect.bottom - rect.top;
}

Rect Element::currentRect() {
    Rect r;
    // Goes through the virtual getRect, so an override supplies the rect for left, top, width,
    // height and the setters.
    getRect(&r);
    return r;
}

void Element::setWidth(int w) {
    Rect r = currentRect();
    // left 10 and w 5 give right 14; setRect then sends evResized.
    r.right = r.left + w - 1;
    setRect(&r);
}

void Element::setHeight(int h) {
    Rect r = currentRect();
    r.bottom = r.top + h - 1;
    setRect(&r);
}

// ---- Element: state and enabling ---------------------------------------------------------------

int Element::state() {
    return elementState;
}

void Element::setState(int s) {
    // Only a change from shown to hidden marks an erase; routeDraw then paints background over the
    // area.
    if (elementState == stateShown && s == stateHidden) pendingErase = 1;
    elementState = s;
    send(this, evStateChanged, s);
    // evParentState reaches the whole subtree through dispatch's broadcast.
    broadcast(evParentState, s, 0);
    markSubtree();
    redraw();
    // Only this element's own focus is checked; the focus moves to the next Tab target from here,
    // or is dropped when there is none.
    if (hasFocus() && (!isVisible() || !isEnabled())) {
        if (Element* next = nextFocusable(nullptr)) {
            next->setFocus();
        } else {
            clearFocus();
        }
    }
}

std::int16_t Element::setEnabled(std::int16_t flag) {
    const std::int16_t old = enabled;
    // The flag is stored on this element and every descendant; setState with the unchanged state
    // then repaints and moves the focus off a holder that is now disabled.
    send(this, evSetEnabled, flag);
    setState(state());
    return old;
}

void Element::storeEnabled(std::uint16_t flag) {
    // The value came through as a uint16, so a flag of -1 ends as -1 here and counts as disabled.
    enabled = static_cast<std::int16_t>(flag);
}

bool Element::isVisible() const {
    for (const Element* e = this; e != nullptr; e = e->parentElement()) {
        if (e->elementState != stateShown) return false;
    }
    return true;
}

void Element::markSubtree() {
    needsDraw = 1;
    for (TreeNode* child = firstChild; child != nullptr; child = child->nextSibling) {
        asElement(child)->markSubtree();
    }
}

// ---- Element: focus ----------------------------------------------------------------------------

int Element::releaseCapture() {
    if (::captureElement != this) return 0;
    ::captureElement = nullptr;
    return 1;
}

Element* Element::setFocus() {
    Element* previous = ::focusElement;
    // Focusing the holder again sends nothing.
    if (previous == this) return previous;
    // The old holder is told first, and the global is already null when it is.
    clearFocus();
    ::focusElement = this;
    send(this, evFocusGained, pointerArg(this));
    markSubtree();
    redraw();
    // The notice climbs the ancestors until one of them handles it (evChildNotice in dispatch).
    if (parent != nullptr) send(parentElement(), evChildNotice, pointerArg(this), evFocusGained);
    return previous;
}

void Element::clearFocus() {
    // The global is nulled before evFocusLost is sent, so the holder's handler no longer sees
    // itself as focused.
    Element* holder = ::focusElement;
    ::focusElement = nullptr;
    if (holder == nullptr) return;
    send(holder, evFocusLost);
    holder->markSubtree();
    holder->redraw();
    if (holder->parent != nullptr) {
        send(holder->parentElement(), evChildNotice, pointerArg(holder), evFocusLost);
    }
}

int Element::onKey(int key) {
    if (key != keyTab) return 0;
    int qualifiers = 0;
    // Without host services the qualifiers stay 0 and Tab moves forward.
    if (PanelFuncs* host = hostServices()) host->get(hostPanel, panelKeyQualifiers, &qualifiers);
    // The walk starts from the focus holder, or from this element when nothing holds the focus.
    Element* target = (qualifiers & qualifierShift) != 0 ? previousFocusable(::focusElement)
                                                         : nextFocusable(::focusElement);
    if (target != nullptr) target->setFocus();
    // Tab is taken even when no target exists, so it does not climb to the parent.
    return 1;
}

namespace {
bool isTabTarget(const Element& e) {
    return e.focusable != 0 && e.isEnabled() && e.isVisible();
}
}  // namespace

// A pre-order walk that wraps at the root. A walk from inside a hidden or disabled container
// never comes back to its start, since the walk does not enter such a container: it ends when it
// reaches the root a second time, by which point it has seen every node it can reach.
Element* Element::nextFocusable(Element* from) {
    Element* start = from != nullptr ? from : this;
    Element* node = start;
    int wraps = 0;
    for (;;) {
        // Only visible, enabled containers are entered.
        if (node->firstChild != nullptr && node->isVisible() && node->isEnabled()) {
            node = asElement(node->firstChild);
        } else {
            // Climbs to the nearest ancestor that has a next sibling.
            TreeNode* up = node;
            while (up->nextSibling == nullptr && up->parent != nullptr) up = up->parent;
            if (up->nextSibling != nullptr) {
                node = asElement(up->nextSibling);
            } else {  // the root: start again from it
                // up equals start only when the walk began at the root and could not go down from
                // it.
                if (up == start || ++wraps == 2) return nullptr;
                node = asElement(up);
            }
        }
        // Root R with children A and B, starting from A: the walk answers B if it is a target,
        // else R, else it comes back to A and answers null.
        if (node == start) return nullptr;
        if (isTabTarget(*node)) return node;
    }
}

// Each step goes to a node earlier in pre-order until the root, which wraps to its last child;
// from a start outside that cycle the walk would circle for ever, so a second visit to the root
// ends it.
Element* Element::previousFocusable(Element* from) {
    Element* start = from != nullptr ? from : this;
    Element* node = start;
    int wraps = 0;
    for (;;) {
        TreeNode* next;
        if (TreeNode* sibling = node->previousSibling()) {
            // A sibling with children is entered at its last child.
            next = sibling->firstChild != nullptr ? sibling->lastChild() : sibling;
        } else if (node->parent != nullptr) {
            next = node->parent;
        } else {
            // The root wraps to its last child, and a second arrival ends the walk.
            if (++wraps == 2) return nullptr;
            next = node->lastChild();
        }
        if (next == nullptr || next == start) return nullptr;
        node = asElement(next);
        // Tests the node's own state only, and containers are entered whatever their state.
        if (node->focusable != 0 && node->isEnabled() && node->elementState == stateShown) {
            return node;
        }
    }
}

// ---- Element: drawing --------------------------------------------------------------------------

int Element::callHook(std::int16_t value) {
    // The value is wrapped in a record for the virtual hook, and the answer is always 1.
    HookRecord record{value};
    hook(&record);
    return 1;
}

void Element::hook(HookRecord*) {}

void Element::drawBackground(Rect r, int colour) {
    // Clipping holds r to the element's own area: in a 50-wide element a right edge of 60 becomes
    // 49, and nothing is drawn when the clipped rect is empty.
    if (clipBackground != 0) {
        if (r.left < 0) r.left = 0;
        if (r.top < 0) r.top = 0;
        if (r.right > rect.width() - 1) r.right = rect.width() - 1;
        if (r.bottom > rect.height() - 1) r.bottom = rect.height() - 1;
        if (r.left > r.right || r.top > r.bottom) return;
    }
    PanelFuncs* host = hostServices();
    // With no host or no drawing functions nothing is painted.
    if (host == nullptr || host->drawFuncs == nullptr) return;
    int corner[2] = {r.left, r.top};
    pointToAbsolute(corner);
    // The box is placed at the absolute position of the clipped corner, with r's own width and
    // height.
    host->drawFuncs->box(hostPanel, colour, corner[0], corner[1], r.width(), r.height());
}

void Element::redraw() {
    if (hostServices() == nullptr || hiddenArea == nullptr) return;
    // The element rides in the hidden area's user data only for the span of the host's draw call
    // and is cleared after it, so a later draw of the area carries no element.
    setControlInt(hiddenArea, controlUserData, pointerArg(this));
    hiddenArea->draw(hiddenArea, drawRefresh);
    setControlInt(hiddenArea, controlUserData, 0);
}
