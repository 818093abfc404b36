// The panel framework's controls: Control wraps one host control of a named kind, and the classes
// built on it are a text list (ListControl, ListBox), a Button, an OpenGL area (GLView) and a fixed
// picture drawn with OpenGL (ImageView). Each lives under a Panel or another element of its tree.
#pragma once

#include <cstdint>
#include <vector>

#include "library/element.h"
#include "library/item_list.h"

// ---- Control -----------------------------------------------------------------------------------

// Set while the host paints a control, from its draw callback.
extern bool inHostDraw;
// The one record every control passes its values and tags to the host through (texts, ints and
// floats), filled just before each call; so no control call is re-entrant.
extern ControlValue frameworkValue;

// The host paints controls, so a control is selfDrawn. Its rect is the host control's frame less
// a border (frameAdjust), relative to its parent. Everything that calls the host does nothing
// while the control has no host control (its panel has no host panel).
class Control : public Element {
public:
    Control(Element* parentElement, const char* kind);
    // Element's: the host control belongs to the host panel and goes with it.
    ~Control() override = default;

    // A paint request from the framework asks the host to paint the control; only inside the
    // host's paint does the control paint itself.
    int dispatch(int code, EventArg a, EventArg b) override;
    int handle(int code, EventArg a, EventArg b) override;
    void getRect(Rect* out) override;
    void setRect(const Rect* r) override;
    void redraw() override;

    virtual void setFloat(double value);
    // The text's length goes to the host as the buffer size.
    virtual void setString(const char* text);
    virtual void setInt(int value);
    virtual int getInt();
    virtual void getString(char* buffer, int size);
    virtual double getFloat();

    virtual void moveTo(int x, int y);
    virtual int left() { return Element::left(); }
    virtual int top() { return Element::top(); }
    virtual void setSize(int w, int h);
    virtual void setWidth(int w) { Element::setWidth(w); }
    virtual int width() { return Element::width(); }
    virtual void setHeight(int h) { Element::setHeight(h); }
    virtual int height() { return Element::height(); }

    virtual int mouseX();
    virtual int mouseY();
    virtual int hotX();
    virtual void setHotX(int value);
    virtual int hotY();
    virtual void setHotY(int value);
    virtual int hotWidth();
    virtual void setHotWidth(int value);
    virtual int hotHeight();
    virtual void setHotHeight(int value);
    virtual void setHotRect(int x, int y, int w, int h);

    // grow: from the element's rect to the host frame; else back.
    virtual void frameAdjust(Rect* r, std::uint16_t grow);
    virtual int labelWidth();
    virtual HostControl* createHostControl(const char* label);
    // A host event on the shown, enabled control.
    virtual void onActivated() {}
    // The parent's state changed: erase, or paint as the control now shows.
    virtual void onStateChange(int state);

    HostControl* hostControl = nullptr;
    // The host's descriptor: the kind code, then the kind's words.
    ControlDesc descriptor{};
    const char* kindName;

private:
    int hostInt(int tag);
    void setHostInt(int tag, std::intptr_t value);
    void drawHost(int mode);
};

// ---- ListControl and ListBox -------------------------------------------------------------------

// A list of text lines kept by the library; the host asks for them through the count and name
// callbacks. Three lists, one entry per line, always in step: labels, names and an int cell.
class ListControl : public Control {
public:
    ListControl(Element* parentElement, const char* kind);
    ~ListControl() override;

    // Answers the new line's index.
    virtual int addItem(const char* text);

    static int countCallback(void* data);
    static const char* nameCallback(void* data, int index);

    int itemCount() const { return static_cast<int>(labels.count()); }
    // The empty text for an index outside the list.
    const char* itemText(int index);
    void clearItems();

    LabelList labels;
    NameList names;
    ItemList cells;
};

class ListBox : public ListControl {
public:
    ListBox(Element* parentElement, int lines, int width);

    void frameAdjust(Rect* r, std::uint16_t grow) override;

    int visibleLines;
    int listWidth;  // the descriptor's: the width asked for, less 24
};

// ---- Button ------------------------------------------------------------------------------------

// A press reaches the parent as evChildNotice(button, evActivated).
class Button : public Control {
public:
    Button(Element* parentElement, const char* label);
};

// ---- GLView and ImageView ----------------------------------------------------------------------

// An OpenGL area; the host makes its context current while it paints it.
class GLView : public Control {
public:
    GLView(Element* parentElement, int width, int height);

    void frameAdjust(Rect* r, std::uint16_t grow) override;
    // A host event on the view paints it, outside the host's paint.
    void onActivated() override;
    virtual void paintGL() {}
};

// A fixed picture. The source is rows from the top of A, R, G, B bytes; the view keeps it as the
// host's OpenGL drawing wants it, rows from the bottom of R, G, B, A bytes. A missing picture, or
// a size of no pixels or too many to hold, keeps nothing and paints only the clear.
class ImageView : public GLView {
public:
    ImageView(Element* parentElement, int width, int height, const unsigned char* argb);

    int handle(int code, EventArg a, EventArg b) override;
    void paintGL() override;
    void setPixels(const unsigned char* argb);

    std::vector<unsigned char> pixels;
    int pictureWidth;
    int pictureHeight;
};
