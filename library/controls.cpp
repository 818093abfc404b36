/*
 * Wraps the host's panel controls as framework elements. A Control makes its host control once its
 * subclass has filled the descriptor, and stores itself as that control's user data. The host's
 * draw and event callbacks come back to it as evDraw and evActivated, and each is also reported to
 * the parent as evChildNotice. Rectangles are kept in element coordinates and converted to and
 * from the host's absolute, frame-grown ones on each read and write. List controls own three
 * parallel item lists, which the host queries through count and name callbacks.
 */
#include "library/controls.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "library/boundary.h"
#include "library/panel_helpers.h"
#include "library/platform/platform.h"

// True only while the host's draw callback runs; evDraw then paints instead of asking the host to
// draw again.
bool inHostDraw = false;
// One value block shared by every control: each call fills it before handing it to the host and
// reads it back before any other call.
ControlValue frameworkValue{};

// ---- The host's callbacks ----------------------------------------------------------------------

namespace {
EventArg elementArg(const Element* element) {
    return reinterpret_cast<EventArg>(element);
}

// Tells the parent, if any, what happened to control.
void noticeParent(Control& control, int what) {
    if (Element* parent = control.parentElement()) {
        send(parent, evChildNotice, elementArg(&control), what);
    }
}

// The callbacks bear the names of the control tags that carry them, so they keep to a namespace.
namespace callbacks {
// The host paints the control: inside, a paint request paints rather than asks again.
void controlDrawCallback(HostControl*, void* data, int) {
    if (data == nullptr) return;
    Control& control = *static_cast<Control*>(data);
    // Saved and restored, not cleared, so a draw nested in another leaves the outer one still
    // marked. The restore runs even when the body throws, since guarded swallows the exception.
    const bool outer = inHostDraw;
    inHostDraw = true;
    guarded([&] {
        control.markSubtree();
        send(&control, evDraw);
        noticeParent(control, evDraw);
    });
    inHostDraw = outer;
}

// A hidden or disabled control ignores host events.
void controlEventCallback(HostControl*, void* data) {
    if (data == nullptr) return;
    Control& control = *static_cast<Control*>(data);
    guarded([&] {
        if (!control.isVisible() || !control.isEnabled()) return;
        send(&control, evActivated);
        noticeParent(control, evActivated);
    });
}
}  // namespace callbacks

// The host's frame reaches this many pixels past the element's rectangle on each side.
constexpr int frameBorder = 6;

void moveSides(Rect* r, int left, int right, int top, int bottom) {
    r->left += left;
    r->right += right;
    r->top += top;
    r->bottom += bottom;
}
}  // namespace

// ---- Control -----------------------------------------------------------------------------------

Control::Control(Element* parentElement, const char* kind)
    : Element(parentElement), kindName(kind) {
    selfDrawn = 1;
}

// Each subclass shown calls this at the end of its constructor, after filling the descriptor the
// host reads here. Without a host panel or panel functions, or when the host gives no control,
// hostControl stays null. Every host accessor below then does nothing or gives 0.
HostControl* Control::createHostControl(const char* label) {
    if (hostPanel == nullptr || panelFuncs == nullptr) return nullptr;
    hostControl = panelFuncs->addControl(hostPanel, kindName, &descriptor, label);
    if (hostControl == nullptr) return nullptr;
    // Reads the host's initial placement into the cached rect.
    getRect(&rect);
    setHostInt(controlUserData, elementArg(this));
    setHostInt(controlDrawCallback,
               reinterpret_cast<std::intptr_t>(&callbacks::controlDrawCallback));
    setHostInt(controlEventCallback,
               reinterpret_cast<std::intptr_t>(&callbacks::controlEventCallback));
    return hostControl;
}

int Control::hostInt(int tag) {
    return hostControl != nullptr ? static_cast<int>(controlInt(hostControl, tag)) : 0;
}

void Control::setHostInt(int tag, std::intptr_t value) {
    if (hostControl != nullptr) setControlInt(hostControl, tag, value);
}

void Control::drawHost(int mode) {
    if (hostControl != nullptr) hostControl->draw(hostControl, mode);
}

// ---- Control: painting -------------------------------------------------------------------------

int Control::dispatch(int code, EventArg a, EventArg b) {
    if (code != evDraw) return Element::dispatch(code, a, b);
    if (isVisible()) {
        // Painting happens only within the host's draw callback; any other evDraw on a visible
        // control becomes a request to the host through redraw.
        if (inHostDraw) return Element::dispatch(code, a, b);
        redraw();
        return 0;
    }
    // A hidden control erases only when an erase is pending, and it clears the flag first so the
    // erase happens once.
    if (pendingErase != 0) {
        pendingErase = 0;
        drawHost(drawErase);
    }
    return 0;
}

int Control::handle(int code, EventArg a, EventArg b) {
    // The base handlers see the event first; only an event they leave at 0 reaches the cases
    // below.
    if (const int result = Element::handle(code, a, b)) return result;
    switch (code) {
        case evActivated:
            onActivated();
            return 1;
        case evParentState:
            onStateChange(static_cast<int>(a));
            return 1;
        default:
            return 0;
    }
}

void Control::onStateChange(int state) {
    if (state == stateHidden) {
        drawHost(drawErase);
    } else if (isVisible()) {
        // A disabled control is drawn normally and then ghosted over it.
        drawHost(drawNormal);
        if (!isEnabled()) drawHost(drawGhosted);
    }
}

void Control::redraw() {
    if (needsDraw == 0 || !isVisible()) return;
    drawHost(drawNormal);
    if (enabled == 0) drawHost(drawGhosted);
}

// ---- Control: geometry -------------------------------------------------------------------------

void Control::frameAdjust(Rect* r, std::uint16_t grow) {
    // grow 1 widens every side by frameBorder, turning an element rectangle into the host's frame;
    // grow 0 narrows it back.
    const int by = grow != 0 ? frameBorder : -frameBorder;
    moveSides(r, -by, by, -by, by);
}

void Control::getRect(Rect* out) {
    if (hostControl != nullptr) {
        const int x = hostInt(controlX);
        const int y = hostInt(controlY);
        // Rect is left, right, top, bottom, with both ends inclusive. A host control at x 100 with
        // width 50 gives 100 to 149, which frameAdjust narrows to 106 to 143 before it is made
        // relative to the parent.
        Rect frame{x, x + hostInt(controlWidth) - 1, y, y + hostInt(controlHeight) - 1};
        frameAdjust(&frame, 0);
        if (Element* parent = parentElement()) parent->rectToRelative(&frame);
        // Kept so that a control without a host control still gives its last rectangle.
        rect = frame;
    }
    *out = rect;
}

// The inverse of getRect: 106 to 143, made absolute and widened back, gives x 100 and width 50.
// The element's own rectangle is set whether or not there is a host control.
void Control::setRect(const Rect* r) {
    if (hostControl != nullptr) {
        Rect frame = *r;
        if (Element* parent = parentElement()) parent->rectToAbsolute(&frame);
        frameAdjust(&frame, 1);
        setHostInt(controlX, frame.left);
        setHostInt(controlY, frame.top);
        setHostInt(controlWidth, frame.width());
        setHostInt(controlHeight, frame.height());
    }
    Element::setRect(r);
}

void Control::moveTo(int x, int y) {
    Rect r;
    getRect(&r);
    Rect moved{x, x + r.width() - 1, y, y + r.height() - 1};
    setRect(&moved);
}

// w and h count pixels, so right and bottom are inclusive: w 10 from left 5 gives right 14.
void Control::setSize(int w, int h) {
    Rect r;
    getRect(&r);
    r.right = r.left + w - 1;
    r.bottom = r.top + h - 1;
    setRect(&r);
}

// ---- Control: values and tags ------------------------------------------------------------------

void Control::setInt(int value) {
    setHostInt(controlValue, value);
}

int Control::getInt() {
    return hostInt(controlValue);
}

void Control::setFloat(double value) {
    if (hostControl == nullptr) return;
    frameworkValue.floatValue = {valueFloat, 0, value};
    hostControl->set(hostControl, controlValue, &frameworkValue);
}

double Control::getFloat() {
    if (hostControl == nullptr) return 0;
    // Starts at 0, so a host that writes nothing gives 0.
    frameworkValue.floatValue = {valueFloat, 0, 0.0};
    hostControl->get(hostControl, controlValue, &frameworkValue);
    return frameworkValue.floatValue.value;
}

void Control::setString(const char* text) {
    if (hostControl == nullptr || text == nullptr) return;
    frameworkValue.text = {valueText, const_cast<char*>(text), static_cast<int>(std::strlen(text))};
    hostControl->set(hostControl, controlValue, &frameworkValue);
}

void Control::getString(char* buffer, int size) {
    if (hostControl == nullptr || buffer == nullptr || size <= 0) return;
    frameworkValue.text = {valueText, buffer, size};
    hostControl->get(hostControl, controlValue, &frameworkValue);
}

int Control::labelWidth() {
    return hostInt(controlLabelWidth);
}
int Control::mouseX() {
    return hostInt(controlMouseX);
}
int Control::mouseY() {
    return hostInt(controlMouseY);
}
int Control::hotX() {
    return hostInt(controlHotX);
}
void Control::setHotX(int value) {
    setHostInt(controlHotX, value);
}
int Control::hotY() {
    return hostInt(controlHotY);
}
void Control::setHotY(int value) {
    setHostInt(controlHotY, value);
}
int Control::hotWidth() {
    return hostInt(controlHotWidth);
}
void Control::setHotWidth(int value) {
    setHostInt(controlHotWidth, value);
}
int Control::hotHeight() {
    return hostInt(controlHotHeight);
}
void Control::setHotHeight(int value) {
    setHostInt(controlHotHeight, value);
}

void Control::setHotRect(int x, int y, int w, int h) {
    setHotX(x);
    setHotY(y);
    setHotWidth(w);
    setHotHeight(h);
}

// ---- ListControl -------------------------------------------------------------------------------

ListControl::ListControl(Element* parentElement, const char* kind) : Control(parentElement, kind) {
    // List boxes and custom popups take their callbacks in the same two words.
    descriptor.listBox.type = descListBox;
    descriptor.listBox.spare = 0;
    descriptor.listBox.count = &ListControl::countCallback;
    descriptor.listBox.name = &ListControl::nameCallback;
}

ListControl::~ListControl() {
    clearItems();
}

// Each item takes one entry in each of the three lists, so an index names the same item in all of
// them. Each pointer is released only after its pushBack returns, so a throwing pushBack leaves
// that object to its unique_ptr. Returns the new item's index, 0 for the first.
int ListControl::addItem(const char* text) {
    auto label = std::make_unique<LabelItem>(0, text);
    auto name = std::make_unique<NameItem>(text);
    auto cell = std::make_unique<int>(0);
    labels.pushBack(label.get());
    label.release();
    names.pushBack(name.get());
    name.release();
    cells.pushBack(cell.get());
    cell.release();
    redraw();
    return itemCount() - 1;
}

int ListControl::countCallback(void* data) {
    // An exception gives the host 0 items. The list and then its parent get evListCount before the
    // count is read, so a handler can still add items.
    return guarded(0, [&] {
        auto& list = *static_cast<ListControl*>(data);
        send(&list, evListCount);
        noticeParent(list, evListCount);
        return list.itemCount();
    });
}

const char* ListControl::nameCallback(void* data, int index) {
    // An exception gives an empty name, and itemText gives one for an index outside the list.
    return guarded<const char*>("", [&] {
        auto& list = *static_cast<ListControl*>(data);
        send(&list, evListName);
        noticeParent(list, evListName);
        return list.itemText(index);
    });
}

const char* ListControl::itemText(int index) {
    if (index < 0 || index >= itemCount()) return "";
    const auto* name = static_cast<NameItem*>(names.goTo(static_cast<std::uint32_t>(index)));
    return name != nullptr ? name->name.chars() : "";
}

void ListControl::clearItems() {
    // Each list holds a different type, so each is walked and deleted with its own cast before it
    // is emptied.
    for (void* item = labels.iterate(1); item != nullptr; item = labels.iterate(0)) {
        delete static_cast<LabelItem*>(item);
    }
    labels.clear();
    for (void* item = names.iterate(1); item != nullptr; item = names.iterate(0)) {
        delete static_cast<NameItem*>(item);
    }
    names.clear();
    for (void* item = cells.iterate(1); item != nullptr; item = cells.iterate(0)) {
        delete static_cast<int*>(item);
    }
    cells.clear();
}

ListBox::ListBox(Element* parentElement, int lines, int width)
    : ListControl(parentElement, listBoxControlKind), visibleLines(lines), listWidth(width - 24) {
    descriptor.listBox.width = listWidth;
    descriptor.listBox.visibleLines = visibleLines;
    createHostControl("");
}

// Beyond the border every control has, the host's list keeps a title row above its lines.
void ListBox::frameAdjust(Rect* r, std::uint16_t grow) {
    Control::frameAdjust(r, grow);
    if (grow != 0) {
        // Together with the base border of 6, the frame grows 5 at the left, right and bottom and
        // 26 at the top.
        moveSides(r, 1, -1, -20, -1);
    } else {
        moveSides(r, -1, 1, 20, 1);
    }
}

// ---- Button ------------------------------------------------------------------------------------

Button::Button(Element* parentElement, const char* label)
    : Control(parentElement, buttonControlKind) {
    descriptor.type = descPlain;
    createHostControl(label);
}

// ---- GLView ------------------------------------------------------------------------------------

GLView::GLView(Element* parentElement, int width, int height)
    : Control(parentElement, openGLControlKind) {
    descriptor.range = {descRange, width, height, 0};
    createHostControl("");
}

void GLView::frameAdjust(Rect* r, std::uint16_t grow) {
    Control::frameAdjust(r, grow);
    if (grow != 0) {
        // Together with the base border: 12 more at the left, 10 at the right, and 5 at the top
        // and bottom.
        moveSides(r, -6, 4, 1, -1);
    } else {
        moveSides(r, 6, -4, -1, 1);
    }
}

void GLView::onActivated() {
    setInt(1);
    paintGL();
}

// ---- ImageView ---------------------------------------------------------------------------------

namespace {
// Bytes of a picture of that size, or 0 when it has no pixels or more than can be held.
std::size_t pictureBytes(int width, int height) {
    // 0 also stands for a size whose byte count would pass the largest ptrdiff_t.
    if (width <= 0 || height <= 0) return 0;
    const auto bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
    if (bytes > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max())) return 0;
    return static_cast<std::size_t>(bytes);
}
}  // namespace

ImageView::ImageView(Element* parentElement, int width, int height, const unsigned char* argb)
    : GLView(parentElement, width, height), pictureWidth(width), pictureHeight(height) {
    // Pixels are allocated only when some are given, so a view made without them never takes any,
    // and setPixels then returns at once.
    if (argb != nullptr) pixels.resize(pictureBytes(width, height));
    setPixels(argb);
}

void ImageView::setPixels(const unsigned char* argb) {
    if (argb == nullptr || pixels.empty()) return;
    // Rows are stored bottom-up, as drawPixels reads them, and each pixel's A, R, G, B becomes R,
    // G, B, A. Source row 0 lands in the last row.
    const std::size_t rowBytes = static_cast<std::size_t>(pictureWidth) * 4;
    for (int row = 0; row < pictureHeight; ++row) {
        const unsigned char* from = argb + static_cast<std::size_t>(row) * rowBytes;
        unsigned char* to =
            pixels.data() + static_cast<std::size_t>(pictureHeight - 1 - row) * rowBytes;
        for (std::size_t i = 0; i < rowBytes; i += 4) {
            to[i] = from[i + 1];
            to[i + 1] = from[i + 2];
            to[i + 2] = from[i + 3];
            to[i + 3] = from[i];
        }
    }
}

int ImageView::handle(int code, EventArg a, EventArg b) {
    if (const int result = Control::handle(code, a, b)) return result;
    if (code != evDraw) return 0;
    paintGL();
    return 1;
}

void ImageView::paintGL() {
    namespace gl = platform::gl;
    // Clears to transparent black and resets the projection and texture matrices, so leftover
    // transforms there do not move the picture; an empty picture leaves only the cleared view.
    gl::clearColor(0, 0, 0, 0);
    gl::clear(gl::colorBufferBit);
    gl::matrixMode(gl::projection);
    gl::loadIdentity();
    gl::matrixMode(gl::texture);
    gl::loadIdentity();
    if (!pixels.empty()) {
        gl::drawPixels(pictureWidth, pictureHeight, gl::rgba, gl::unsignedByte, pixels.data());
    }
    gl::flush();
}
