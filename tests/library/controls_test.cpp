// The framework's controls in this program, under a framework Panel on the stand-in's panel
// services: creation as the host sees it, frames, the two-phase paint, events, values, lists,
// and the picture an ImageView draws through OpenGL.
#include "library/controls.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/panel_picture.h"
#include "host/picture.h"
#include "host/stand_in_host.h"
#include "library/panel.h"
#include "library/platform/platform.h"

namespace {

// Logs the notices its children send it, as "notice:<code>".
struct NoticedPanel : Panel {
    NoticedPanel() : Panel(StandInHost::globalFunc()) {}
    int handle(int code, EventArg a, EventArg b) override {
        // The notice code travels in b; the tests below expect 256 after a paint, 514 after a
        // press, and 512 and 513 from the list callbacks. Every code still goes on to
        // Panel::handle.
        if (code == evChildNotice) log += "notice:" + std::to_string(b) + " ";
        return Panel::handle(code, a, b);
    }
    std::string log;
};

// A Button that logs what reaches its handle, and whether the host was painting it then.
struct WatchedButton : Button {
    WatchedButton(Element* parentElement, std::string& sharedLog)
        : Button(parentElement, "Press me"), log(sharedLog) {}
    int handle(int code, EventArg a, EventArg b) override {
        // inHostDraw tells whether the call came from inside the host's paint callback, so
        // "paint-outside" would mean the control painted as soon as it was asked.
        if (code == evDraw) log += inHostDraw ? "paint " : "paint-outside ";
        if (code == evActivated) log += "activated ";
        return Button::handle(code, a, b);
    }
    // A reference to the test's string, which must outlive the button.
    std::string& log;
};

struct WatchedList : ListBox {
    WatchedList(Element* parentElement, std::string& sharedLog)
        : ListBox(parentElement, 4, 124), log(sharedLog) {}
    int handle(int code, EventArg a, EventArg b) override {
        // Logs only the list's count and name queries, which ListControl's host callbacks raise
        // through handle.
        if (code == evListCount || code == evListName) log += std::to_string(code) + " ";
        return ListBox::handle(code, a, b);
    }
    std::string& log;
};

// A control of any kind, for values and tags.
struct Field : Control {
    Field(Element* parentElement, const char* kind, int descType, const char* label)
        : Control(parentElement, kind) {
        // The descriptor is filled before createHostControl, so the host control is made with this
        // description type.
        descriptor.text = {descType, 10};
        createHostControl(label);
    }
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared before the panel is built, so no global function is left over from an earlier
        // test.
        panelGlobalFunc = nullptr;
        panel = std::make_unique<NoticedPanel>();
        // Shown from the start, so that its children paint and take events; the tests that hide
        // the panel rely on this starting state.
        panel->setState(stateShown);
    }
    void TearDown() override {
        panel.reset();
        // Any entry points a test installed, such as recordingGL, are replaced with null once the
        // panel is gone.
        platform::gl::replaceEntryPoints(nullptr);
    }

    PanelControl& hostSide(const Control& control) {
        // A control with no host record fails the current test through EXPECT_NE.
        PanelControl* found = host.panels.find(control.hostControl);
        EXPECT_NE(found, nullptr);
        return *found;
    }
    // The calls on that control since the logs were cleared, as "call tag".
    std::vector<std::string> callsOn(const Control& control) {
        std::vector<std::string> seen;
        // Calls are matched by the control's host index; a negative tag means the call has none
        // and is shown without a number.
        const int index = hostSide(control).index;
        for (const PanelCall& call : host.panels.calls()) {
            if (call.control != index) continue;
            seen.push_back(call.call + (call.tag >= 0 ? " " + std::to_string(call.tag) : ""));
        }
        return seen;
    }

    StandInHost host;
    std::unique_ptr<NoticedPanel> panel;
};

// ---- Creation and frames ------------------------------------------------------------------------

TEST_F(ControlsTest, EachClassMakesItsHostControl) {
    const unsigned char picture[3 * 2 * 4] = {};
    // The logs are cleared first, so callsOn sees only the creation calls.
    host.panels.clearLogs();
    Control* made[] = {new Button(panel.get(), "Press me"), new ListBox(panel.get(), 4, 124),
                       new ImageView(panel.get(), 3, 2, picture)};
    const struct {
        const char* kind;
        const char* label;
        std::vector<int> words;
    } cases[] = {{"ButtonControl", "Press me", {2}},
                 {"ListBoxControl", "", {18, 100, 4, 0}},
                 {"OpenGLControl", "", {15, 3, 2}}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].kind);
        const PanelControl& c = hostSide(*made[i]);
        EXPECT_EQ(c.kindName, cases[i].kind);
        EXPECT_EQ(c.label, cases[i].label);
        // The descriptor is read as consecutive ints from desc.type: the button is checked for its
        // type 2 only, the list box for 18, 100, 4, 0, and the OpenGL control for 15 followed by
        // its 3 by 2 size.
        const int* words = &c.desc.type;
        for (std::size_t w = 0; w < cases[i].words.size(); ++w) {
            EXPECT_EQ(words[w], cases[i].words[w]) << "word " << w;
        }
        // The host record's userData is the control itself, seen as an Element.
        EXPECT_EQ(c.userData, static_cast<Element*>(made[i]));
        EXPECT_NE(c.drawCallback, nullptr);
        EXPECT_NE(c.eventCallback, nullptr);
        // Each kind makes the same eight calls in this order: addControl, four gets with tags 0 to
        // 3, then sets with tags 16, 13 and 14.
        EXPECT_EQ(callsOn(*made[i]),
                  (std::vector<std::string>{"addControl", "control get 0", "control get 1",
                                            "control get 2", "control get 3", "control set 16",
                                            "control set 13", "control set 14"}));
    }
    const ListBoxDesc& list = hostSide(*made[1]).desc.listBox;
    // The list box descriptor carries ListControl's static count and name callbacks, through which
    // the host fills the list.
    EXPECT_EQ(list.count, &ListControl::countCallback);
    EXPECT_EQ(list.name, &ListControl::nameCallback);
    // errors().front() is only evaluated for the failure message, that is, when errors is not
    // empty.
    EXPECT_TRUE(host.panels.errors().empty()) << host.panels.errors().front();
}

TEST_F(ControlsTest, FramesLessTheirBorderAreTheRectsAndGoBackUnchanged) {
    const unsigned char picture[4] = {};
    Element* offset = new Element(panel.get());
    // The element's left is 20 and its top is 30, so a control under it reports its rect relative
    // to that corner, as the last case shows.
    offset->rect = {20, 219, 30, 229};
    const struct {
        const char* what;
        Control* control;
        PanelRect frame;
        // Rect lists left, right, top and bottom. The button frame at 10, 20, 50 wide and 30 high
        // gives left 16 = 10 + 6 and right 53 = 10 + 50 - 7, and each kind sheds its own border.
        Rect underPanel;
    } cases[] = {
        {"button", new Button(panel.get(), "B"), {10, 20, 50, 30}, {16, 53, 26, 43}},
        {"list box", new ListBox(panel.get(), 2, 60), {10, 20, 150, 100}, {15, 154, 46, 114}},
        {"OpenGL view",
         new ImageView(panel.get(), 1, 1, picture),
         {10, 20, 50, 30},
         {22, 49, 25, 44}},
        {"button under an element",
         new Button(offset, "C"),
         {10, 20, 50, 30},
         {16 - 20, 53 - 20, 26 - 30, 43 - 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PanelControl& record = hostSide(*c.control);
        // The host frame is set directly; getRect must turn it into the inner rect and also store
        // that rect in the control's rect.
        record.frame = c.frame;
        Rect r;
        c.control->getRect(&r);
        EXPECT_EQ(r, c.underPanel);
        EXPECT_EQ(c.control->rect, c.underPanel);
        // The frame is zeroed, so setRect is seen to rebuild it from the rect alone.
        record.frame = {};
        c.control->setRect(&r);
        EXPECT_EQ(record.frame, c.frame);
    }

    // Moved and sized through setRect: the size kept, then the corner kept.
    Button* button = static_cast<Button*>(cases[0].control);
    // moveTo keeps the size; the frame's corner is the position less the button's border of 6,
    // giving 94 and 54.
    button->moveTo(100, 60);
    EXPECT_EQ(hostSide(*button).frame, (PanelRect{94, 54, 50, 30}));
    // setSize keeps the corner and adds the border back on both sides: 20 + 12 = 32 and 10 + 12 =
    // 22.
    button->setSize(20, 10);
    EXPECT_EQ(hostSide(*button).frame, (PanelRect{94, 54, 32, 22}));
    // left and width report the inner rect, not the host frame.
    EXPECT_EQ(button->left(), 100);
    EXPECT_EQ(button->width(), 20);
}

// ---- Painting and events ------------------------------------------------------------------------

TEST_F(ControlsTest, APaintRequestAsksTheHostWhichThenLetsTheControlPaint) {
    std::string log;
    WatchedButton* button = new WatchedButton(panel.get(), log);
    host.panels.clearLogs();
    // send returns 0, and the button paints only when the host calls back, as the "paint " rather
    // than "paint-outside" shows.
    EXPECT_EQ(send(button, evDraw), 0);
    EXPECT_EQ(log, "paint ");
    EXPECT_EQ(panel->log, "notice:256 ");
    // inHostDraw is false again once the host's paint has ended.
    EXPECT_FALSE(inHostDraw);
    EXPECT_EQ(hostSide(*button).draws, std::vector<int>{drawNormal});

    // Disabled: normal, then ghosted.
    hostSide(*button).draws.clear();
    // Disabling repaints at once: a normal draw first, then a ghosted one.
    button->setEnabled(0);
    EXPECT_EQ(hostSide(*button).draws, (std::vector<int>{drawNormal, drawGhosted}));

    // Hidden: erased once, at the next paint request.
    button->setEnabled(1);
    hostSide(*button).draws.clear();
    // Hiding the control defers the erase to the next paint request, and the second request draws
    // nothing more.
    button->setState(stateHidden);
    send(button, evDraw);
    send(button, evDraw);
    EXPECT_EQ(hostSide(*button).draws, std::vector<int>{drawErase});

    // The panel hidden: its controls erase themselves.
    button->setState(stateShown);
    hostSide(*button).draws.clear();
    // Hiding the panel erases its shown child right away, without any paint request.
    panel->setState(stateHidden);
    EXPECT_EQ(hostSide(*button).draws, std::vector<int>{drawErase});
}

TEST_F(ControlsTest, HostEventsReachOnlyAShownEnabledControl) {
    std::string log;
    WatchedButton* button = new WatchedButton(panel.get(), log);
    PanelRecord& record = *host.panels.find(panel->hostPanel);
    // The press goes through the host's event callback; the button logs evActivated and the panel
    // hears notice 514.
    host.panels.press(record, hostSide(*button));
    EXPECT_EQ(log, "activated ");
    EXPECT_EQ(panel->log, "notice:514 ");

    // With true the button is disabled but shown, and with false it is enabled but hidden; in both
    // cases the press reaches neither the button nor the panel.
    for (const bool disabled : {true, false}) {
        SCOPED_TRACE(disabled ? "disabled" : "hidden");
        button->setEnabled(disabled ? 0 : 1);
        button->setState(disabled ? stateShown : stateHidden);
        log.clear();
        panel->log.clear();
        host.panels.press(record, hostSide(*button));
        EXPECT_EQ(log, "");
        EXPECT_EQ(panel->log, "");
    }
}

// A throw inside a host callback stays there, and the next paint request is again a request.
TEST_F(ControlsTest, NoThrowLeavesTheControlsCallbacks) {
    struct Failing : Button {
        explicit Failing(Element* parentElement) : Button(parentElement, "Fails") {}
        int handle(int code, EventArg a, EventArg b) override {
            // Throws on both the paint path and the activation path.
            if (code == evDraw || code == evActivated) throw std::runtime_error("a failing paint");
            return Button::handle(code, a, b);
        }
    };
    struct FailingList : ListBox {
        explicit FailingList(Element* parentElement) : ListBox(parentElement, 2, 60) {}
        int handle(int code, EventArg a, EventArg b) override {
            if (code == evListCount || code == evListName) throw std::runtime_error("no lines");
            return ListBox::handle(code, a, b);
        }
    };
    Failing* button = new Failing(panel.get());
    FailingList* list = new FailingList(panel.get());
    list->addItem("line");
    // The throw is contained in the callback, and inHostDraw still drops back to false, so later
    // requests are not taken as in-paint.
    EXPECT_NO_THROW(send(button, evDraw));
    EXPECT_FALSE(inHostDraw);
    EXPECT_NO_THROW(host.panels.press(*host.panels.find(panel->hostPanel), hostSide(*button)));
    // Even with a throwing handle, the list callbacks answer 0 lines and an empty name.
    EXPECT_EQ(ListControl::countCallback(list), 0);
    EXPECT_STREQ(ListControl::nameCallback(list, 0), "");
}

// ---- Values and tags ----------------------------------------------------------------------------

TEST_F(ControlsTest, ValuesAndTagsRoundTrip) {
    Field* number = new Field(panel.get(), numControlKind, descPlain, "Num:");
    Field* fraction = new Field(panel.get(), floatControlKind, descFloat, "Float:");
    Field* words = new Field(panel.get(), editControlKind, descText, "Edit:");
    number->setInt(-7);
    EXPECT_EQ(number->getInt(), -7);
    fraction->setFloat(0.125);
    EXPECT_EQ(fraction->getFloat(), 0.125);
    words->setString("words");
    EXPECT_EQ(hostSide(*words).text, "words");
    char buffer[8] = "xxxxxxx";
    // The size passed includes the terminator: 4 gives "wor" and leaves the bytes after it
    // untouched.
    words->getString(buffer, 4);
    EXPECT_STREQ(buffer, "wor");
    EXPECT_EQ(buffer[4], 'x');

    host.panels.clearLogs();
    // The four hot-rect values go to the host as sets with tags 5 to 8, and the getters read them
    // back.
    number->setHotRect(1, 2, 3, 4);
    EXPECT_EQ(callsOn(*number), (std::vector<std::string>{"control set 5", "control set 6",
                                                          "control set 7", "control set 8"}));
    EXPECT_EQ(number->hotX(), 1);
    EXPECT_EQ(number->hotY(), 2);
    EXPECT_EQ(number->hotWidth(), 3);
    EXPECT_EQ(number->hotHeight(), 4);
    // The label width is the rendered text's width plus 8.
    EXPECT_EQ(number->labelWidth(), PanelPicture::textWidth("Num:") + 8);
    // mouseX and mouseY report whatever the host record holds.
    hostSide(*number).mouseX = 11;
    hostSide(*number).mouseY = 12;
    EXPECT_EQ(number->mouseX(), 11);
    EXPECT_EQ(number->mouseY(), 12);
    EXPECT_TRUE(host.panels.errors().empty()) << host.panels.errors().front();
}

// ---- Lists --------------------------------------------------------------------------------------

TEST_F(ControlsTest, ListsKeepTheirLinesInStepAndAnswerTheHost) {
    std::string log;
    WatchedList* list = new WatchedList(panel.get(), log);
    // An empty list answers itemText with an empty string.
    EXPECT_STREQ(list->itemText(0), "");
    EXPECT_EQ(list->addItem("one"), 0);
    EXPECT_EQ(list->addItem("two"), 1);
    // addItem keeps three parallel lists in step, labels, names and cells, with one entry per
    // line; each new cell holds 0.
    EXPECT_EQ(list->labels.count(), 2u);
    EXPECT_EQ(list->names.count(), 2u);
    EXPECT_EQ(list->cells.count(), 2u);
    EXPECT_EQ(static_cast<LabelItem*>(list->labels.goTo(1))->label, Text("two"));
    EXPECT_EQ(*static_cast<int*>(list->cells.goTo(1)), 0);
    // An index below 0, or at the count, gives an empty string.
    for (int outside : {-1, 2}) EXPECT_STREQ(list->itemText(outside), "") << outside;
    EXPECT_STREQ(list->itemText(1), "two");

    log.clear();
    panel->log.clear();
    // Each callback raises its code through handle, evListCount as 512 and evListName as 513, and
    // the panel hears each one as a notice.
    EXPECT_EQ(ListControl::countCallback(list), 2);
    EXPECT_STREQ(ListControl::nameCallback(list, 0), "one");
    EXPECT_EQ(log, "512 513 ");
    EXPECT_EQ(panel->log, "notice:512 notice:513 ");

    // clearItems empties every list, so the next addItem starts again at index 0.
    list->clearItems();
    EXPECT_EQ(list->itemCount(), 0);
    EXPECT_EQ(list->names.count(), 0u);
    EXPECT_EQ(list->cells.count(), 0u);
    EXPECT_EQ(list->addItem("again"), 0);
}

// ---- Images -------------------------------------------------------------------------------------

// Pixel (x, y) of a picture of rows from the top, A R G B, made so no two bytes are alike.
std::vector<unsigned char> argbPicture(int width, int height) {
    std::vector<unsigned char> argb;
    for (int i = 0; i < width * height; ++i) {
        // Pixel i, channel c holds 4i + c + 1, so a 3 by 2 picture uses 1 to 24 and no byte wraps.
        for (int channel = 0; channel < 4; ++channel) argb.push_back(4 * i + channel + 1);
    }
    return argb;
}

TEST_F(ControlsTest, AnImageViewKeepsItsRowsFromTheBottomAsRGBA) {
    const unsigned char square[] = {0xA1, 0x11, 0x12, 0x13, 0xA2, 0x21, 0x22, 0x23,   // top row
                                    0xA3, 0x31, 0x32, 0x33, 0xA4, 0x41, 0x42, 0x43};  // bottom
    ImageView* view = new ImageView(panel.get(), 2, 2, square);
    // Each ARGB pixel is stored as RGBA and the rows are reversed, so the bottom row's 0xA3, 0x31,
    // 0x32, 0x33 comes first as 0x31, 0x32, 0x33, 0xA3.
    EXPECT_EQ(view->pixels,
              (std::vector<unsigned char>{0x31, 0x32, 0x33, 0xA3, 0x41, 0x42, 0x43, 0xA4, 0x11,
                                          0x12, 0x13, 0xA1, 0x21, 0x22, 0x23, 0xA2}));

    // Three wide, two high: the first row of the copy is the picture's last.
    const std::vector<unsigned char> argb = argbPicture(3, 2);
    ImageView* wide = new ImageView(panel.get(), 3, 2, argb.data());
    ASSERT_EQ(wide->pixels.size(), 24u);
    // Pixel 3, the first of the bottom row, holds bytes 13 to 16 and is stored as 14, 15, 16, 13;
    // the last one stored is pixel 2, the end of the top row, with bytes 9 to 12.
    EXPECT_EQ((std::vector<unsigned char>(wide->pixels.begin(), wide->pixels.begin() + 4)),
              (std::vector<unsigned char>{14, 15, 16, 13}));
    EXPECT_EQ((std::vector<unsigned char>(wide->pixels.end() - 4, wide->pixels.end())),
              (std::vector<unsigned char>{10, 11, 12, 9}));
}

std::vector<std::string> glCalls;
// Each entry point logs its call and arguments; clearColor logs only the sum of its four
// arguments, so a zero sum stands for a colour of all zeros.
const platform::gl::EntryPoints recordingGL = {
    [](float r, float g, float b, float a) {
        glCalls.push_back("clearColor " + std::to_string(r + g + b + a));
    },
    [](unsigned mask) { glCalls.push_back("clear " + std::to_string(mask)); },
    [](unsigned mode) { glCalls.push_back("matrixMode " + std::to_string(mode)); },
    [] { glCalls.push_back("loadIdentity"); },
    [](int w, int h, unsigned format, unsigned type, const void*) {
        glCalls.push_back("drawPixels " + std::to_string(w) + " " + std::to_string(h) + " " +
                          std::to_string(format) + " " + std::to_string(type));
    },
    [] { glCalls.push_back("flush"); }};

TEST_F(ControlsTest, PaintGLMakesExactlyItsCallsAndOnlyTheClearWithoutAPicture) {
    const std::vector<unsigned char> argb = argbPicture(3, 2);
    ImageView* view = new ImageView(panel.get(), 3, 2, argb.data());
    // No picture, a zero width and an INT_MAX square: each must leave pixels empty, so paintGL
    // only clears and flushes.
    ImageView* blank = new ImageView(panel.get(), 3, 2, nullptr);
    ImageView* empty = new ImageView(panel.get(), 0, 2, argb.data());
    ImageView* huge = new ImageView(panel.get(), INT_MAX, INT_MAX, argb.data());
    // Installed after the views are made; glCalls is also cleared before each paintGL.
    platform::gl::replaceEntryPoints(&recordingGL);

    const std::vector<std::string> clearing = {"clearColor 0.000000", "clear 16384",
                                               "matrixMode 5889",     "loadIdentity",
                                               "matrixMode 5890",     "loadIdentity"};
    glCalls.clear();
    view->paintGL();
    std::vector<std::string> drawing = clearing;
    drawing.push_back("drawPixels 3 2 6408 5121");
    drawing.push_back("flush");
    EXPECT_EQ(glCalls, drawing);

    std::vector<std::string> clearOnly = clearing;
    clearOnly.push_back("flush");
    for (ImageView* nothing : {blank, empty, huge}) {
        glCalls.clear();
        nothing->paintGL();
        EXPECT_EQ(glCalls, clearOnly);
        EXPECT_TRUE(nothing->pixels.empty());
    }
}

// The view opened for real: what the panel shows at its area is the picture, rows from the top.
TEST_F(ControlsTest, AnImageViewDrawsItsPictureIntoThePanelThroughOpenGL) {
    // Needs working OpenGL from the panel services, and skips with the given reason otherwise.
    if (!PanelServices::openGLUnavailable().empty()) {
        GTEST_SKIP() << "no OpenGL: " << PanelServices::openGLUnavailable();
    }
    // Red grows to the right, green downwards: a flip, a mirror or a swap of channels shows.
    const int width = 40, height = 20;
    std::vector<unsigned char> argb;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha is 255 throughout. Red is 6x and green is 12y, and blue falls with x and rises
            // with y: for x up to 39 and y up to 19, red reaches 234, green 228, and blue runs
            // from 44 to 219.
            const int pixel[4] = {255, 6 * x, 12 * y, 200 - 4 * x + y};
            argb.insert(argb.end(), pixel, pixel + 4);
        }
    }
    panel->setState(stateHidden);
    panel->setTitle("Controls");
    new Button(panel.get(), "    Help    ");
    ListBox* list = new ListBox(panel.get(), 3, 120);
    ImageView* view = new ImageView(panel.get(), width, height, argb.data());
    list->addItem("first line");
    list->addItem("second line");

    // Counts the pixels in the view's hot area of the panel picture whose RGB differs from the
    // source ARGB pixel at the same x and y, with rows counted from the top.
    const auto showsThePicture = [&](PanelServices& services, PanelId id) {
        const PanelPicture& picture = services.find(id)->picture;
        const PanelRect& area = services.find(view->hostControl)->hot;
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = &argb[(y * width + x) * 4];
                wrong += picture.at(area.x + x, area.y + y) != Rgb{p[1], p[2], p[3]};
            }
        }
        return wrong;
    };
    int wrongAtOpen = -1, wrongAfterClick = -1;
    // The script for the panel titled Controls checks and saves the picture, blackens the view's
    // area, presses the view, checks again, then types 27; runModal is expected to return 0.
    host.panels.script.add(
        {"Controls",
         {PanelStep::calling([&](PanelServices& services, PanelId id) {
              wrongAtOpen = showsThePicture(services, id);
              writePng("controls_panel.png", services.find(id)->picture.framed("Controls"));
              const PanelRect& area = services.find(view->hostControl)->hot;
              // Blackening the area means a zero count after the click can only come from a fresh
              // paint.
              services.find(id)->picture.fill(area.x, area.y, width, height, {0, 0, 0});
          }),
          PanelStep::pressing(ControlRef::at(hostSide(*view).index)),
          PanelStep::calling([&](PanelServices& services, PanelId id) {
              wrongAfterClick = showsThePicture(services, id);
          }),
          PanelStep::typing(27)}});
    EXPECT_EQ(panel->runModal(), 0);
    EXPECT_EQ(wrongAtOpen, 0) << "pixels unlike the picture when the panel opened";
    EXPECT_EQ(wrongAfterClick, 0) << "pixels unlike the picture after a click repainted it";
    EXPECT_TRUE(host.panels.errors().empty()) << host.panels.errors().front();
}

}  // namespace
