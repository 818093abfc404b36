// The Facade panel and the comment panels of the Stain (in both modules that serve it), Wet and
// Dry, through the loaded modules and the stand-in's panel services: their controls and places,
// Help, OK and Cancel on the saved block, the Facade's image, and a host that gives no panel.
#include <algorithm>
#include <string>
#include <vector>

#include "host/streams.h"
#include "library/settings_io.h"
#include "tests/host/shader_sample.h"
#include "tests/image_files.h"
#include "tests/landscape/facade_settings.h"
#include "tests/light/effect_panel_fixture.h"

namespace {
using ::testing::ElementsAreArray;

// One expected control. The equality test compares label and kind by content, because the labels
// built from the panel record point into the record's own strings, not at these literals.
struct Control {
    const char* label;
    const char* kind;
    int descType;
    bool operator==(const Control& o) const {
        return std::string(label) == o.label && std::string(kind) == o.kind &&
               descType == o.descType;
    }
};
// Lets gtest print a Control when ElementsAreArray reports a mismatch.
std::ostream& operator<<(std::ostream& out, const Control& c) {
    return out << c.label << " " << c.kind << " {" << c.descType << "}";
}

// Everything one parameterised run needs: the module to load, the server name and handler version
// the fixture activates, the title, the controls in creation order, and the help page that Help
// must ask for.
struct SmallPanel {
    const char* module;
    const char* server;
    int handlerVersion;
    const char* title;
    std::vector<Control> controls;
    const char* helpPage;
};
// Printing just the title is enough to tell the instances apart in failure output.
std::ostream& operator<<(std::ostream& out, const SmallPanel& p) {
    return out << p.title;
}

// The padding spaces are part of each button's label, and control() looks controls up by the full
// label.
const Control help{"    Help    ", buttonControlKind, descPlain};
const Control about{"    About    ", buttonControlKind, descPlain};
const Control comment{"User comment:", editControlKind, descText};

// The Facade's four own fields come before the shared comment field and the two buttons.
const SmallPanel facadePanel = {"VelaLandscape",
                                "VelaLandscape_Facade",
                                2,
                                "VelaLandscape Facade v1.0",
                                {{"Channel:", popupControlKind, descChoice},
                                 {"Rotation:", choiceControlKind, descChoice},
                                 {"Size:", floatControlKind, descFloat},
                                 {"Image filename:", fileControlKind, descText},
                                 comment,
                                 help,
                                 about},
                                "ref_facade.html"};
// The Stain is listed once for each module that serves it. Both entries share a server name, and
// only the title carries the module's name. Wet and Dry both use handler version 3 and the same
// help page.
const SmallPanel commentPanels[] = {
    {"VelaLandscape",
     "VelaTools_Stain",
     2,
     "VelaLandscape Stain v1.0",
     {comment, help, about},
     "ref_stain.html"},
    {"VelaWater",
     "VelaTools_Stain",
     2,
     "VelaWater Stain v1.0",
     {comment, help, about},
     "ref_stain.html"},
    {"VelaWater", "VelaWater_Wet", 3, "VelaWater Wet v1.0", {comment, help, about}, "ref_wet.html"},
    {"VelaWater", "VelaWater_Dry", 3, "VelaWater Dry v1.0", {comment, help, about}, "ref_wet.html"},
};

// The Facade comes first, then the four comment panels: five in all, one for each panel the
// section heading counts.
std::vector<SmallPanel> allPanels() {
    std::vector<SmallPanel> all{facadePanel};
    all.insert(all.end(), std::begin(commentPanels), std::end(commentPanels));
    return all;
}

// The constructor reads GetParam, so each instance loads its own module and activates its own
// server before any test body runs.
class SmallPanelTest : public EffectPanelFixture, public ::testing::WithParamInterface<SmallPanel> {
protected:
    SmallPanelTest()
        : EffectPanelFixture(shaderHandlerClass, shaderInterfaceClass, GetParam().server,
                             GetParam().handlerVersion, GetParam().title, GetParam().module) {}
};

// ---- All five: controls, places, Help, no panel -------------------------------------------------

TEST_P(SmallPanelTest, ControlsInOrderTheirPlacesAndHelp) {
    const SmallPanel& p = GetParam();
    void* instance = create();
    // Help is pressed before Cancel, so the help request and the full layout both happen in a
    // single blocking open.
    EXPECT_EQ(openPanel(instance, {press("Help"), PanelStep::cancel()}), activateOK);
    PanelRecord& record = panel();
    EXPECT_EQ(record.title, p.title);
    EXPECT_TRUE(record.destroyed);
    EXPECT_EQ(record.openFlags, std::vector<int>{panelOpenBlocking});
    std::vector<Control> made;
    // Rebuilds the expected form from what was actually added, in the order it was added.
    for (const PanelControl* c : record.controls) {
        made.push_back({c->label.c_str(), c->kindName.c_str(), c->desc.type});
    }
    EXPECT_THAT(made, ElementsAreArray(p.controls));
    EXPECT_EQ(control("User comment:").desc.text.width, 45);
    EXPECT_TRUE(helpAskedFor(p.helpPage));

    // H is the height the panel had before Help was made; the buttons sit in its bottom margin.
    int bottom = 0;
    // The bottom is the lowest edge of any control that is not a button. The panel height is that
    // bottom plus a margin of 40. For example, a bottom of 100 gives h = 140, and Help's top then
    // sits at 140 - hot.height - 11.
    for (const PanelControl* c : record.controls) {
        if (c->kind != ControlKind::button) bottom = std::max(bottom, c->frame.y + c->frame.height);
    }
    const int h = bottom + 40;
    const PanelControl& helpButton = control(help.label);
    const PanelControl& aboutButton = control(about.label);
    EXPECT_EQ(helpButton.frame.x, 100);
    EXPECT_EQ(helpButton.frame.y, h - helpButton.hot.height - 11);
    // Help starts at x 100, so About starts 15 units past Help's right edge: 100 + width + 15.
    EXPECT_EQ(aboutButton.frame.x, helpButton.hot.width + 115);
    EXPECT_EQ(aboutButton.frame.y, helpButton.frame.y);
    EXPECT_EQ(record.height(), h);
    destroy(instance);
}

TEST_P(SmallPanelTest, AHostWithoutPanelsToGiveLeavesTheInstanceAlone) {
    void* instance = create();
    const std::vector<std::uint8_t> before = savedBinary(instance);
    // Panel creation now answers nothing. Activation must still succeed, add no control, and leave
    // the instance's saved block byte for byte as it was.
    host.panels.createAnswersNone = true;
    EXPECT_EQ(module.activate(shaderInterfaceClass, GetParam().server, 2, StandInHost::globalFunc(),
                              instance),
              activateOK);
    for (const PanelCall& call : host.panels.calls()) EXPECT_NE(call.call, "addControl");
    EXPECT_EQ(savedBinary(instance), before);
    destroy(instance);
}

// Each of the five panels runs both tests above.
INSTANTIATE_TEST_SUITE_P(Panels, SmallPanelTest, ::testing::ValuesIn(allPanels()));

// ---- The comment panels: OK and Cancel --------------------------------------------------------

using CommentPanelTest = SmallPanelTest;

// The whole saved block expected from an instance whose only setting is this comment, written as
// one 256-byte record.
std::vector<std::uint8_t> commentBlock(const std::string& text) {
    BinarySaveStream out;
    writeComment(text.c_str(), 256, out.record());
    return out.bytes();
}

// Each case starts from a fresh instance that holds "old words". OK stores the typed text cut to
// 255 characters, so 300 c's keep 255. Cancel leaves the old block untouched.
TEST_P(CommentPanelTest, OkStoresTheCommentCutTo255AndCancelKeepsTheOld) {
    struct Case {
        const char* what;
        std::string typed;
        PanelStep close;
        std::string kept;
    };
    const Case cases[] = {
        {"OK", "new words", PanelStep::ok(), "new words"},
        {"OK on a long comment", std::string(300, 'c'), PanelStep::ok(), std::string(255, 'c')},
        {"Cancel", "new words", PanelStep::cancel(), "old words"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* instance = create();
        loadBinary(instance, commentBlock("old words"));
        EXPECT_EQ(openPanel(instance, {set("User comment:", c.typed), c.close}), activateOK);
        EXPECT_EQ(savedBinary(instance), commentBlock(c.kept));
        destroy(instance);
    }
}

// Only the four comment-only panels run here, because the Facade's block holds more than a comment
// and is tested below.
INSTANTIATE_TEST_SUITE_P(Panels, CommentPanelTest, ::testing::ValuesIn(commentPanels));

// ---- The Facade: OK, Cancel and its image -------------------------------------------------------

constexpr char cardScene[] = R"({
    "frame": {"width": 4, "height": 4},
    "surfaces": [{"name": "Card"}],
    "items": [
        {"type": "camera", "name": "Camera", "position": [0, 0, -10]},
        {"type": "object", "name": "Card", "shape": "card", "surface": "Card"}
    ]})";

// A 3 by 3 image with three bytes per pixel: 27 bytes, all the same grey.
std::vector<unsigned char> filled(unsigned char grey) {
    return std::vector<unsigned char>(3 * 3 * 3, grey);
}

class FacadePanelTest : public EffectPanelFixture {
protected:
    FacadePanelTest()
        : EffectPanelFixture(shaderHandlerClass, shaderInterfaceClass, "VelaLandscape_Facade", 2,
                             "VelaLandscape Facade v1.0", "VelaLandscape") {}

    // "Color", "Cylindrical", size 2, the black image loaded by an init.
    void* facadeWithItsImage() {
        // Loading the block alone does not load the image. Only init loads it, so exactly one
        // image should then be loaded.
        void* facade = create();
        loadBinary(facade, before);
        table.shader.init(facade);
        EXPECT_EQ(host.images.leftLoaded().size(), 1u);
        return facade;
    }
    // Cleanup must come before destroy. Afterwards no image may stay loaded, and every
    // module-level load must be matched by a clear.
    void end(void* facade) {
        table.shader.cleanup(facade);
        destroy(facade);
        EXPECT_TRUE(host.images.leftLoaded().empty());
        EXPECT_EQ(host.images.moduleLoads(), host.images.moduleClears());
    }

    ServedScene scene{host, cardScene};
    RayStubs rays;
    ImageFile black{"facade_panel_black.png", 3, 3, filled(0), ImageFormat::png};
    ImageFile white{"facade_panel_white.png", 3, 3, filled(255), ImageFormat::png};
    // The first two settings are rotation, then channel. In the OK test, Rotation 1 and Channel 5
    // save as {1, 5, ...}.
    const std::vector<std::uint8_t> before = FacadeSettings{0, 0, 2, black.path, "old"}.block();
    const std::string longComment = std::string(300, 'c');
    // Every field changes: channel 5 is Transparency (the sixth item), rotation 1 is Spherical,
    // the size becomes 0, the image becomes the white one, and the comment is longer than a
    // record.
    const std::vector<PanelStep> edits = {
        set("Channel:", 5),
        set("Rotation:", 1),
        set("Size:", 0.0),
        set("Image filename:", white.path),
        set("User comment:", longComment),
    };
};

TEST_F(FacadePanelTest, FieldsStartAtColumn100) {
    void* facade = create();
    EXPECT_EQ(openPanel(facade, {PanelStep::cancel()}), activateOK);
    for (const char* label :
         {"Channel:", "Rotation:", "Size:", "Image filename:", "User comment:"}) {
        // Every field starts at column 100, the same x as the Help button.
        EXPECT_EQ(fieldX(label), 100) << label;
    }
    EXPECT_EQ(control("Rotation:").desc.choice.vertical, 1);
    EXPECT_EQ(control("Channel:").items,
              (std::vector<std::string>{"Color", "Luminosity", "Diffuse", "Specularity",
                                        "Reflectivity", "Transparency"}));
    EXPECT_EQ(control("Rotation:").items, (std::vector<std::string>{"Cylindrical", "Spherical"}));
    EXPECT_EQ(control("Image filename:").desc.text.width, 45);
    destroy(facade);
}

TEST_F(FacadePanelTest, OkStoresEveryFieldAndTheNewImageLoadsAtTheNextInit) {
    void* facade = facadeWithItsImage();
    std::vector<PanelStep> steps = edits;
    steps.push_back(PanelStep::ok());
    EXPECT_EQ(openPanel(facade, steps), activateOK);
    // The 300-character comment is saved as 255 characters, and each field's new value lands in
    // its place in the block.
    EXPECT_EQ(savedBinary(facade),
              (FacadeSettings{1, 5, 0, white.path, std::string(255, 'c')}.block()));
    // The black image went at OK; the white one is not loaded before the next init.
    EXPECT_TRUE(host.images.leftLoaded().empty());

    // The second init loads the white image named at OK. newTime must then run before evaluate.
    table.shader.init(facade);
    ASSERT_EQ(host.images.leftLoaded().size(), 1u);
    EXPECT_NE(host.images.leftLoaded()[0].find("facade_panel_white.png"), std::string::npos);
    table.shader.newTime(facade, 1, 0.0);
    ShadingSample sample =
        makeSample({.worldPosition = {0.3, 0.2, 0}, .object = scene.item("Card")});
    // With the Transparency channel chosen, shading a point on the card under the white image sets
    // the transparency to 1.
    table.shader.evaluate(facade, &sample);
    EXPECT_EQ(sample.transparency, 1.0);
    end(facade);
}

TEST_F(FacadePanelTest, CancelAfterTheSameEditsKeepsTheBlockAndTheImage) {
    void* facade = facadeWithItsImage();
    std::vector<PanelStep> steps = edits;
    steps.push_back(PanelStep::cancel());
    EXPECT_EQ(openPanel(facade, steps), activateOK);
    // Cancel restores the block as it was loaded, and the black image stays the one that is
    // loaded.
    EXPECT_EQ(savedBinary(facade), before);
    ASSERT_EQ(host.images.leftLoaded().size(), 1u);
    EXPECT_NE(host.images.leftLoaded()[0].find("facade_panel_black.png"), std::string::npos);
    end(facade);
}

}  // namespace
