// The "Image Map" panel on the stand-in's panel services and image list: an ImageMap with two
// loaded images and every setting away from its default, edited by panel scripts; what it stores
// is read from its saved block.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "host/panels.h"
#include "host/picture.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "library/image_map.h"
#include "tests/binary_block.h"
#include "tests/image_files.h"

namespace {
using Bytes = std::vector<unsigned char>;
using Labels = std::set<std::string>;
using Steps = std::vector<PanelStep>;

// The panel's title; the script entries are keyed by it, and panel() finds the panel's record by
// it after the panel has closed.
constexpr char title[] = "Image Map";
// The block's words end here and the two names follow.
constexpr std::size_t namesOffset = 92;

// The popup and the twelve controls after it: what a projection may erase.
const char* const typeControls[] = {
    "Texture Type:", "Texture Axis:",  "World Coordinates", "Size:",        "Texture Antialiasing",
    "Falloff:",      "Pixel Blending", "Velocity:",         "Width Repeat", "Center:",
    "Height Repeat", "Width Wrap:",    "Height Wrap:"};

// Reads the big-endian word at offset, so the bytes 00 00 00 02 give 2; offset + 3 must lie inside
// the block.
std::uint32_t wordAt(const Bytes& block, std::size_t offset) {
    return std::uint32_t(block[offset]) << 24 | std::uint32_t(block[offset + 1]) << 16 |
           std::uint32_t(block[offset + 2]) << 8 | block[offset + 3];
}
// Reinterprets the same four bytes as an IEEE float, bit for bit, with no numeric conversion.
float floatAt(const Bytes& block, std::size_t offset) {
    return std::bit_cast<float>(wordAt(block, offset));
}
// The colour name (first) or the alpha name of a block.
std::string nameIn(const Bytes& block, bool alpha) {
    // Each name is a length word that counts the terminating zero, followed by its bytes;
    // "colour.png" has length 11, so the alpha name's length word sits at 92 + 4 + 11 = 107.
    std::size_t at = namesOffset;
    if (alpha) at += 4 + wordAt(block, at);
    // Skips the length word and reads the characters up to their terminating zero.
    return reinterpret_cast<const char*>(block.data()) + at + 4;
}

ControlRef named(const char* label) {
    return ControlRef::labelled(label);
}

class ImageMapPanelTest : public ::testing::Test {
protected:
    // Every setting away from its default, both images named and loaded.
    ImageMapPanelTest() {
        // The words follow the block's order: axis, projection, the seven flags, then one record
        // of four floats per axis, then the two wraps and the two names.
        BlockWriter block;
        block.word(axisY).word(projectionSpherical);
        // Pixel Blending, Width Repeat, Height Repeat, World Coordinates, Texture Antialiasing,
        // Negative Image, Negative Alpha
        for (int flag : {0, 0, 0, 1, 0, 1, 1}) block.word(flag);
        // X, Y, Z: size, falloff, velocity, center
        for (int i = 1; i <= 3; ++i) {
            // Each axis record holds size, falloff, velocity and center, so size X lands at 36,
            // falloff X at 40 and size Y at 52; for i = 2 the Y record is 4, 0.25, 3, -2.
            block.word(2.0f * i).word(0.125f * i).word(1.5f * i).word(-1.0f * i);
        }
        // Width Wrap 2.5 goes to offset 84 and Height Wrap 3.5 to 88, followed by the two names
        // that start at namesOffset.
        block.word(2.5f).word(3.5f).name(colour.path).name(alpha.path);
        BinaryLoadStream in(block.bytes());
        map.load(in.record());
        // Both files land in the host's image list, and the tests check later that the panel lets
        // go of them again.
        EXPECT_TRUE(map.loadImages());
        EXPECT_EQ(host.images.count(), 2u);
    }

    // Serialises the current settings; comparing two of these blocks is how a test sees whether
    // anything changed.
    Bytes saved() const {
        BinarySaveStream out;
        map.save(out.record());
        return out.bytes();
    }

    // The panel, played by these steps.
    void edit(Steps steps) {
        // The step list runs when a panel with this title opens, so it must be queued before
        // editPanel is called.
        host.panels.script.add({title, std::move(steps)});
        map.editPanel(PanelServices::table());
        // The message is only built on failure, when errors() is non-empty, so front() has an
        // element to read.
        ASSERT_TRUE(host.panels.errors().empty()) << host.panels.errors().front();
    }
    PanelRecord& panel() {
        // The host keeps the record after the panel is destroyed, so tests can read it after
        // editPanel returns.
        PanelRecord* found = host.panels.titled(title);
        EXPECT_NE(found, nullptr);
        return *found;
    }
    PanelControl& control(PanelRecord& p, const char* label) {
        PanelControl* found = host.panels.control(p, named(label));
        EXPECT_NE(found, nullptr) << label;
        return *found;
    }
    // The labels of the controls the panel shows erased right now.
    static Labels erased(const PanelRecord& p) {
        Labels labels;
        for (const PanelControl* c : p.controls) {
            // Counts only a control's current state, not its draw history, so a control erased and
            // then redrawn normally does not appear.
            if (c->state == drawErase) labels.insert(c->label);
        }
        return labels;
    }
    PanelStep expectErased(Labels expected, const char* when) {
        // The check runs inside the script while the panel is open; expected and when are captured
        // by value because the step outlives this call.
        return PanelStep::calling([this, expected, when](PanelServices&, PanelId) {
            EXPECT_EQ(erased(panel()), expected) << when;
        });
    }
    // One module clear for each of the two images, and nothing left in the list, even after a
    // cancelled panel.
    void expectImagesReleased() {
        EXPECT_EQ(host.images.count(), 0u);
        EXPECT_EQ(host.images.moduleClears(), 2);
        EXPECT_TRUE(host.images.leftLoaded().empty());
    }

    StandInHost host;
    // Name, width, height and RGB bytes: two pixels in one row.
    ImageFile colour{"colour.png", 2, 1, {200, 40, 40, 40, 40, 200}};
    ImageFile alpha{"alpha.png", 2, 1, {255, 255, 255, 0, 0, 0}};
    // Declared after host, so the host exists before the constructor acquires the image list and
    // is destroyed after the map.
    ImageMap map{StandInHost::globalFunc()};
};

// ---- Which controls each projection shows
// --------------------------------------------------------

TEST_F(ImageMapPanelTest, EachProjectionErasesItsControlsAndLeavesTheNamesAlone) {
    struct Case {
        int projection;
        Labels erased;
    };
    // Projection 7 is none of the five named types and erases the same two wraps as Planar.
    const Case cases[] = {
        {projectionPlanar, {"Width Wrap:", "Height Wrap:"}},
        {projectionCylindrical, {"Width Repeat", "Height Wrap:"}},
        {projectionSpherical, {"Size:", "Width Repeat", "Height Repeat"}},
        {projectionCubic, {"Texture Axis:", "Width Wrap:", "Height Wrap:"}},
        {projectionFront,
         {"Texture Axis:", "Size:", "Texture Antialiasing", "Pixel Blending",
          "Velocity:", "Width Repeat", "Height Repeat", "Width Wrap:", "Height Wrap:"}},
        {7, {"Width Wrap:", "Height Wrap:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.projection);
        // The panel opens on the map's current projection, so it is set before each edit.
        map.projection = c.projection;
        edit({expectErased(c.erased, "as the panel opens"), PanelStep::cancel()});
        PanelRecord& p = panel();
        // 17 controls: two image fields with their two Negative flags, then the 13 in
        // typeControls.
        ASSERT_EQ(p.controls.size(), 17u);
        // The two image names and their flags are never drawn by the type switch, whatever the
        // projection.
        for (int i = 0; i < 4; ++i) {
            EXPECT_THAT(p.controls[i]->draws, ::testing::IsEmpty()) << p.controls[i]->label;
        }
        for (int i = 0; i < 13; ++i) {
            const PanelControl& drawn = *p.controls[4 + i];
            EXPECT_EQ(drawn.label, typeControls[i]);
            // Each of the 13 is drawn exactly once as the panel opens: erased if this projection
            // hides it, normal otherwise.
            const int mode = c.erased.count(drawn.label) != 0 ? drawErase : drawNormal;
            EXPECT_THAT(drawn.draws, ::testing::ElementsAre(mode)) << drawn.label;
        }
    }
}

// To be looked at: the panel on "Planar" and after a switch to "Front Projection", in the build
// tree.
TEST_F(ImageMapPanelTest, AScriptSwitchingTheTypeRedrawsAsEachProjectionShows) {
    map.projection = projectionPlanar;
    const Bytes before = saved();
    // Writes a PNG of the panel's picture, framed with the title, into the directory given by
    // VELA_TEST_OUTPUT_DIR.
    const auto picture = [this](const char* file) {
        return PanelStep::calling([this, file](PanelServices&, PanelId) {
            writePng(std::string(VELA_TEST_OUTPUT_DIR) + "/" + file, panel().picture.framed(title));
        });
    };
    const Labels wraps = {"Width Wrap:", "Height Wrap:"};
    // Each switch redraws: Spherical erases the size and the repeats, and the way back to Planar
    // restores them and erases the wraps again.
    edit({expectErased(wraps, "opened on Planar"), picture("image-map-planar.png"),
          PanelStep::setValue(named("Texture Type:"), StepValue::of("Spherical")),
          expectErased({"Size:", "Width Repeat", "Height Repeat"}, "switched to Spherical"),
          PanelStep::setValue(named("Texture Type:"), StepValue::of("Planar")),
          expectErased(wraps, "back on Planar"),
          PanelStep::setValue(named("Texture Type:"), StepValue::of("Front Projection")),
          PanelStep::drawPanel(), picture("image-map-front.png"), PanelStep::cancel()});
    // The script ends with Cancel, so the type switches leave the saved block unchanged.
    EXPECT_EQ(saved(), before);
}

// ---- OK and Cancel ------------------------------------------------------------------------------

TEST_F(ImageMapPanelTest, CancelKeepsEverySettingAndTheImagesStayReleased) {
    const Bytes before = saved();
    // Edits of every kind, including a new image name and a pressed flag, all discarded by Cancel.
    edit({PanelStep::setValue(named("Image:"), StepValue::of("other.png")),
          PanelStep::setValue(named("Texture Type:"), StepValue::of("Cubic")),
          PanelStep::setValue(named("Size:"), StepValue::of(9, 9, 9)),
          PanelStep::pressing(named("Negative Alpha")), PanelStep::cancel()});
    EXPECT_EQ(saved(), before);
    // The images are released on Cancel just as on OK.
    expectImagesReleased();
}

TEST_F(ImageMapPanelTest, OKStoresEveryControlAtItsPlaceInTheBlock) {
    struct Case {
        const char* label;
        StepValue typed;
        std::size_t offset;         // of the field's first word in the block
        std::vector<float> stored;  // its words, as numbers
    };
    // Word offsets in the block: the axis at 0, the seven flags from 8 to 32, the axis records
    // from 36 and the wraps at 84 and 88; "Z Axis" is stored as 2.
    const Case cases[] = {
        {"Negative Image", StepValue::of(0), 28, {0}},
        {"Negative Alpha", StepValue::of(0), 32, {0}},
        {"Texture Axis:", StepValue::of("Z Axis"), 0, {2}},
        {"World Coordinates", StepValue::of(0), 20, {0}},
        {"Size:", StepValue::of(0.1, -7, 1e6), 36, {0.1f, -7, 1e6f}},
        {"Texture Antialiasing", StepValue::of(1), 24, {1}},
        {"Falloff:", StepValue::of(-1, 0, 4), 40, {-1, 0, 4}},
        {"Pixel Blending", StepValue::of(1), 8, {1}},
        {"Velocity:", StepValue::of(0, 0.5, 0), 44, {0, 0.5f, 0}},
        {"Width Repeat", StepValue::of(1), 12, {1}},
        {"Center:", StepValue::of(7, 8, 9), 48, {7, 8, 9}},
        {"Height Repeat", StepValue::of(1), 16, {1}},
        {"Width Wrap:", StepValue::of(-0.75), 84, {-0.75f}},
        {"Height Wrap:", StepValue::of(1e-3), 88, {1e-3f}},
    };
    // The user reaches only shown controls: the wraps show on "Spherical", the size and the
    // repeat flags on "Planar"; the type ends on "Cubic".
    const auto typed = [](const char* type) {
        return PanelStep::setValue(named("Texture Type:"), StepValue::of(type));
    };
    // An empty Alpha Image is stored as an empty name, leaving only its terminator in the block.
    Steps steps = {PanelStep::setValue(named("Image:"), StepValue::of("new colour.png")),
                   PanelStep::setValue(named("Alpha Image:"), StepValue::of("")), typed("Planar")};
    for (const Case& c : cases) {
        // Width Wrap is the first case at 84; Planar hides both wraps, so the type is switched to
        // Spherical, which shows them, before they are typed.
        if (c.offset == 84) steps.push_back(typed("Spherical"));
        steps.push_back(PanelStep::setValue(named(c.label), c.typed));
    }
    // Cubic is the last type chosen, checked in the word at 4 below.
    steps.push_back(typed("Cubic"));
    steps.push_back(PanelStep::ok());
    edit(steps);

    const Bytes block = saved();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A triple's components lie one record of four floats apart.
        for (std::size_t i = 0; i < c.stored.size(); ++i) {
            // Component i of a triple lies 16 bytes on, so Size Z is at 36 + 32 = 68.
            const std::size_t at = c.offset + 16 * i;
            // Offsets below 36 hold integer words; from 36 onward the words are floats.
            const bool isFloat = c.offset >= 36;
            if (isFloat) {
                EXPECT_EQ(floatAt(block, at), c.stored[i]);
            } else {
                EXPECT_EQ(wordAt(block, at), static_cast<std::uint32_t>(c.stored[i]));
            }
        }
    }
    EXPECT_EQ(wordAt(block, 4), projectionCubic);
    EXPECT_EQ(nameIn(block, false), "new colour.png");
    EXPECT_EQ(nameIn(block, true), "");
    // 92 bytes of words plus two length words make 100; "new colour.png" takes 14 + 1 bytes and
    // the empty alpha name takes 1.
    EXPECT_EQ(block.size(), 100u + 15 + 1);
    expectImagesReleased();
}

TEST_F(ImageMapPanelTest, OKStoresTheHiddenControlsAsTheyWere) {
    const Bytes before = saved();
    edit({PanelStep::setValue(named("Texture Type:"), StepValue::of("Front Projection")),
          PanelStep::ok()});
    Bytes expected = before;
    // The projection is the big-endian word at 4, so only its low byte, 7, differs; the controls
    // Front Projection hides keep their loaded values.
    expected[7] = projectionFront;
    EXPECT_EQ(saved(), expected);
}

TEST_F(ImageMapPanelTest, ANameOfThreeHundredCharactersIsStoredCutTo255) {
    edit({PanelStep::setValue(named("Alpha Image:"), StepValue::of(std::string(300, 'a'))),
          PanelStep::ok()});
    // The 300-character name is cut to 255 characters, and the colour name is left as it was.
    EXPECT_EQ(nameIn(saved(), true), std::string(255, 'a'));
    EXPECT_EQ(nameIn(saved(), false), colour.path);
}

// ---- Without the host's services ----------------------------------------------------------------

TEST_F(ImageMapPanelTest, WithoutPanelServicesNothingHappensAndWithoutAPanelNothingChanges) {
    const Bytes before = saved();
    // With no service table, no panel call is made and the images stay loaded.
    map.editPanel(nullptr);
    EXPECT_THAT(host.panels.calls(), ::testing::IsEmpty());
    EXPECT_EQ(host.images.count(), 2u) << "the images stay loaded";

    // The host refuses to create the panel: only the create call is made, the settings stay, and
    // the images are still released.
    host.panels.createAnswersNone = true;
    map.editPanel(PanelServices::table());
    ASSERT_EQ(host.panels.calls().size(), 1u);
    EXPECT_EQ(host.panels.calls()[0].call, "create");
    EXPECT_EQ(host.panels.calls()[0].text, title);
    EXPECT_EQ(saved(), before);
    expectImagesReleased();
}

// ---- Layout -------------------------------------------------------------------------------------

TEST_F(ImageMapPanelTest, TheControlsInOrderAlignedAt100AndTheFlagsBesideTheirRows) {
    edit({PanelStep::cancel()});
    ASSERT_FALSE(host.panels.calls().empty());
    EXPECT_EQ(host.panels.calls()[0].call, "create");
    EXPECT_EQ(host.panels.calls()[0].text, "Image Map") << "the plain title, no version";
    // A value of 0 means the panel was created with no data.
    EXPECT_EQ(host.panels.calls()[0].value, 0) << "created with no data";

    struct Case {
        const char* kind;
        const char* label;
        // A negative row marks a field on its own row; otherwise the control shares the row of the
        // control at that index.
        int row;  // beside the control of this index; -1: a field aligned at 100
        int x;    // of a control beside another; -1: past that control's hot width
    };
    const Case cases[] = {
        {"FileControl", "Image:", -1, 0},
        {"BoolControl", "Negative Image", 0, -1},
        {"FileControl", "Alpha Image:", -1, 0},
        {"BoolControl", "Negative Alpha", 2, -1},
        {"PopupControl", "Texture Type:", -1, 0},
        {"ChoiceControl", "Texture Axis:", -1, 0},
        {"BoolControl", "World Coordinates", 5, 320},
        {"FVecControl", "Size:", -1, 0},
        {"BoolControl", "Texture Antialiasing", 7, 320},
        {"FVecControl", "Falloff:", -1, 0},
        {"BoolControl", "Pixel Blending", 9, 320},
        {"FVecControl", "Velocity:", -1, 0},
        {"BoolControl", "Width Repeat", 11, 320},
        {"FVecControl", "Center:", -1, 0},
        {"BoolControl", "Height Repeat", 13, 320},
        {"FloatControl", "Width Wrap:", -1, 0},
        {"FloatControl", "Height Wrap:", -1, 0},
    };
    const PanelRecord& p = panel();
    ASSERT_EQ(p.controls.size(), std::size(cases));
    int lastRow = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const PanelControl& made = *p.controls[i];
        SCOPED_TRACE(c.label);
        EXPECT_EQ(made.kindName, c.kind);
        EXPECT_EQ(made.label, c.label);
        if (c.row < 0) {
            // Label width plus frame x equals 100 for every field, so the fields line up whatever
            // the label's length.
            EXPECT_EQ(made.frame.x + made.labelWidth, 100) << "the field starts at 100";
            EXPECT_GT(made.frame.y, lastRow) << "a row of its own";
            lastRow = made.frame.y;
        } else {
            const PanelControl& beside = *p.controls[c.row];
            // The Negative flags sit 105 pixels past the hot width of the file control on their
            // row; the flags beside the other rows sit at a fixed 320.
            const int x = c.x < 0 ? beside.hot.width + 105 : c.x;
            EXPECT_EQ(made.frame.x, x);
            EXPECT_EQ(made.frame.y, beside.frame.y);
        }
    }
    // For the Negative Image flag this is 276; 25 characters at 6.5 pixels come to 162.5.
    EXPECT_EQ(p.controls[1]->frame.x, 163 + 8 + 105)
        << "the host's hot width of 25 characters, 6.5 pixels each";

    const PanelControl& image = *p.controls[0];
    EXPECT_EQ(image.desc.text.type, descText);
    EXPECT_EQ(image.desc.text.width, 25);
    EXPECT_EQ(image.text, colour.path);
    // The popup's integer below equals the projection value, so the items are listed in projection
    // order.
    EXPECT_THAT(p.controls[4]->items, ::testing::ElementsAre("Planar", "Cylindrical", "Spherical",
                                                             "Cubic", "Front Projection"));
    EXPECT_EQ(p.controls[4]->userData, nullptr);
    EXPECT_EQ(p.controls[4]->eventCallback, &onTextureTypeChanged);
    EXPECT_EQ(p.controls[4]->integer, projectionSpherical);
    EXPECT_THAT(p.controls[5]->items, ::testing::ElementsAre("X Axis", "Y Axis", "Z Axis"));
    EXPECT_EQ(p.controls[5]->desc.choice.vertical, 0);
    EXPECT_EQ(p.controls[5]->integer, axisY);
    EXPECT_THAT(p.controls[7]->doubles, ::testing::ElementsAre(2, 4, 6));
    EXPECT_EQ(p.controls[16]->floating, 3.5);
    // Controls 1, 3 and 6 are Negative Image, Negative Alpha and World Coordinates, which the
    // fixture sets to 1; 8, 10, 12 and 14 are the flags it sets to 0.
    for (int flag : {1, 3, 6}) EXPECT_EQ(p.controls[flag]->integer, 1) << p.controls[flag]->label;
    for (int flag : {8, 10, 12, 14}) EXPECT_EQ(p.controls[flag]->integer, 0);
    // The panel is destroyed once the edit is over.
    EXPECT_TRUE(p.destroyed);
}

// ---- The button ---------------------------------------------------------------------------------

TEST_F(ImageMapPanelTest, TheButtonOpensThePanelNestedOnItsOwnMap) {
    PanelFuncs* funcs = PanelServices::table();
    // An outer panel and one control on it, for the button to be placed after.
    const PanelId outer = funcs->create("Owner v1.0", nullptr);
    ControlDesc plain{};
    plain.type = descPlain;
    HostControl* first = funcs->addControl(outer, numControlKind, &plain, "Num:");
    HostControl* button = map.makeButton("Texture...", funcs, outer, first);
    ASSERT_NE(button, nullptr);
    PanelControl& made = *host.panels.find(button);
    EXPECT_EQ(made.kindName, "ButtonControl");
    EXPECT_EQ(made.desc.type, descPlain);
    // The button is placed after first without explicit X or Y set calls, which the loop below
    // confirms.
    EXPECT_EQ(made.index, 1) << "taken as the control after the previous one";
    EXPECT_EQ(made.userData, &map);
    EXPECT_EQ(made.eventCallback, &imageMapButtonEvent);
    for (const PanelCall& call : host.panels.calls()) {
        EXPECT_FALSE(call.call == "control set" && (call.tag == controlX || call.tag == controlY));
    }

    // The owner's script presses the button and then cancels its own panel.
    host.panels.script.add(
        {"Owner v1.0", {PanelStep::pressing(named("Texture...")), PanelStep::cancel()}});
    host.panels.script.add(
        {title,
         {PanelStep::calling([](PanelServices& panels, PanelId) {
              // Two panels are open while the nested one runs: the owner's and this one.
              EXPECT_EQ(panels.openPanels().size(), 2u) << "opened over the owner's panel";
          }),
          PanelStep::setValue(named("Width Wrap:"), StepValue::of(6)), PanelStep::ok()}});
    // The owner's panel answers 0 because its script ends with Cancel.
    EXPECT_EQ(funcs->open(outer, panelOpenBlocking), 0);
    funcs->destroy(outer);
    ASSERT_TRUE(host.panels.errors().empty()) << host.panels.errors().front();
    EXPECT_EQ(panel().openFlags, std::vector<int>{panelOpenBlocking});
    // OK on the nested panel writes straight into the map, so cancelling the owner's panel
    // afterwards does not undo it.
    EXPECT_EQ(map.widthWrap, 6.0f) << "kept although the owner's panel was cancelled";
}
}  // namespace
