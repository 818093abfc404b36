// The two VelaLight_Beam panels through the loaded module, over a small scene of lights: the
// filter's two light lists, the shader's one light, the fog colour in byte scale, OK and Cancel
// on the saved blocks, layout and Help.
#include <optional>
#include <string>
#include <vector>

#include "host/scene.h"
#include "host/scene_services.h"
#include "tests/light/effect_panel_fixture.h"
#include "tests/light/scene_text.h"
#include "tests/listed_names.h"

namespace {
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Lines = std::vector<std::string>;
using Channels = std::vector<EnvelopeChannel>;

// Passed to the fixture for both panels and checked against the open panel's title in the layout
// test.
constexpr char beamTitle[] = "VelaLight Beam v1.0";

// Every light sits at the same position, so the scenes built from these items differ only in the
// names and order of their lights.
nlohmann::json lightItem(const char* name) {
    return {{"type", "light"}, {"name", name}, {"position", {0, 2, 0}}};
}

class BeamPanelTest : public EffectPanelFixture {
protected:
    // Each subclass picks the handler and interface class the fixture loads; the server name and
    // title are the same for both panels.
    BeamPanelTest(const char* handlerClass, const char* interfaceClass)
        : EffectPanelFixture(handlerClass, interfaceClass, "VelaLight_Beam", 3, beamTitle) {}

    // The scene the scene globals answer from now on.
    void serve(const std::vector<const char*>& lights) {
        // Each name becomes one light item, in the given order, so a repeated name gives two
        // lights with that name.
        std::vector<nlohmann::json> items;
        for (const char* name : lights) items.push_back(lightItem(name));
        // The services are dropped before the scene is replaced and rebuilt after it, so the
        // globals answer only from the new scene and nothing is left over from the old one.
        services.reset();
        scene.emplace(parseScene(sceneText(items), "lights.json"));
        services.emplace(*scene, host.globals);
    }
    // Creates an instance, loads the block and checks that saving gives the same block back, so
    // any later difference in saved() comes from the panel alone.
    void* instanceFrom(const Lines& block) {
        void* beam = create();
        load(beam, block);
        EXPECT_EQ(saved(beam), block);
        return beam;
    }

    // Both are empty until serve() runs; tests that never call it leave the scene globals without
    // a scene.
    std::optional<Scene> scene;
    std::optional<SceneServices> services;
};

// ---- The filter's panel ------------------------------------------------------------------------

class BeamFilterPanelTest : public BeamPanelTest {
protected:
    BeamFilterPanelTest() : BeamPanelTest(pixelFilterHandlerClass, pixelFilterInterfaceClass) {}

    std::vector<std::string> names(const char* label) { return listedNames(control(label)); }
    // A step that notes both lists while the panel is open: their record goes with the panel.
    PanelStep noteLists(std::vector<std::vector<std::string>>& seen) {
        return PanelStep::calling([this, &seen](PanelServices&, PanelId) {
            seen.push_back(names("Available lights:"));
            seen.push_back(names("Selected lights:"));
        });
    }
};

// Line layout is the fog line, its comment, the count of chosen lights, then one "//name" line per
// light; for example filterBlock(plainFog, {"B", "A"}) gives {plainFog, "//fog", "2", "//B",
// "//A"}.
Lines filterBlock(const char* fog, std::vector<const char*> selected) {
    Lines lines{fog, "//fog", std::to_string(selected.size())};
    for (const char* name : selected) lines.push_back(std::string("//") + name);
    return lines;
}
// A fog line for cases where the fog is not under test; the OK case below shows that its first
// field is the density and the next three are the colour.
const char plainFog[] = "1 255 255 255 1  0 0";

TEST_F(BeamFilterPanelTest, TheListsOfferTheSceneLightsNotChosenAndMoveAPickedName) {
    serve({"A", "B", "C"});
    // Trace from available [A, B] and selected [C]: picking available 1 moves B to the end of
    // selected, giving [C, B]; picking available 0 moves A, giving [C, B, A]; picking selected 0
    // sends C back, leaving available [C] and selected [B, A].
    const std::vector<PanelStep> clicks = {set("Available lights:", 1), set("Available lights:", 0),
                                           set("Selected lights:", 0)};
    struct Case {
        const char* what;
        PanelStep close;
        Lines after;
    };
    // OK keeps the moved names in the order they ended in, while Cancel gives back the block as it
    // was loaded.
    const Case cases[] = {{"OK", PanelStep::ok(), filterBlock(plainFog, {"B", "A"})},
                          {"Cancel", PanelStep::cancel(), filterBlock(plainFog, {"C"})}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* beam = instanceFrom(filterBlock(plainFog, {"C"}));
        std::vector<std::vector<std::string>> seen;
        std::vector<PanelStep> steps;
        // The same look step runs before the clicks and after them, so seen ends with four lists:
        // the pair on opening and the pair before closing.
        const PanelStep look = noteLists(seen);
        steps.push_back(look);
        for (const PanelStep& click : clicks) steps.push_back(click);
        steps.push_back(look);
        steps.push_back(c.close);
        // Opening the panel reports activateOK whichever button closes it; only the saved block
        // tells OK from Cancel.
        EXPECT_EQ(openPanel(beam, steps), activateOK);
        EXPECT_THAT(seen, ElementsAre(ElementsAre("A", "B"), ElementsAre("C"), ElementsAre("C"),
                                      ElementsAre("B", "A")));
        // Both lists redrawn after each of the three moves.
        EXPECT_THAT(control("Available lights:").draws, ElementsAre(3, 3, 3));
        EXPECT_THAT(control("Selected lights:").draws, ElementsAre(3, 3, 3));
        EXPECT_EQ(saved(beam), c.after);
        destroy(beam);
    }
}

// Available holds two names (indices 0 and 1) and selected holds one (index 0), so every index
// used here falls outside its list.
TEST_F(BeamFilterPanelTest, APickBesideTheNamesChangesNothing) {
    serve({"A", "B", "C"});
    void* beam = instanceFrom(filterBlock(plainFog, {"C"}));
    std::vector<std::vector<std::string>> seen;
    std::vector<const char*> beside;
    const PanelStep nameBeside = PanelStep::calling([&](PanelServices&, PanelId) {
        const PanelControl& available = control("Available lights:");
        const PanelControl& selected = control("Selected lights:");
        // Indices -1, 2 and 3 lie outside both lists, so all six name queries should return null.
        for (int index : {-1, 2, 3}) {
            beside.push_back(available.desc.listBox.name(available.userData, index));
            beside.push_back(selected.desc.listBox.name(selected.userData, index));
        }
    });
    // Picks at -1 and one past the end of each list must leave both lists as they were when the
    // panel opened.
    EXPECT_EQ(openPanel(beam, {set("Available lights:", -1), set("Available lights:", 2),
                               set("Selected lights:", -1), set("Selected lights:", 1),
                               noteLists(seen), nameBeside, PanelStep::ok()}),
              activateOK);
    EXPECT_THAT(seen, ElementsAre(ElementsAre("A", "B"), ElementsAre("C")));
    EXPECT_THAT(beside, ::testing::Each(nullptr));
    EXPECT_EQ(beside.size(), 6u);
    // No move took place, so the list records no redraw at all.
    EXPECT_TRUE(control("Available lights:").draws.empty());
    EXPECT_EQ(saved(beam), filterBlock(plainFog, {"C"}));
    destroy(beam);
}

// "Z" matches no light but is still listed as chosen and saved. Both lights named "A" are offered,
// because the available list is built from the scene's lights rather than from distinct names.
TEST_F(BeamFilterPanelTest, ANameNoLightBearsStaysChosenAndTwinNamesAreOfferedTwice) {
    serve({"A", "A", "B"});
    void* beam = instanceFrom(filterBlock(plainFog, {"Z"}));
    std::vector<std::vector<std::string>> seen;
    EXPECT_EQ(openPanel(beam, {noteLists(seen), PanelStep::ok()}), activateOK);
    EXPECT_THAT(seen, ElementsAre(ElementsAre("A", "A", "B"), ElementsAre("Z")));
    EXPECT_EQ(saved(beam), filterBlock(plainFog, {"Z"}));
    destroy(beam);
}

TEST_F(BeamFilterPanelTest, WithoutItemInfoNoLightIsOfferedAndTheChoiceIsKept) {
    // No scene is served and item info is absent, so the available list is empty, while the chosen
    // names are still read from the block and kept.
    host.globals.setAbsent(itemInfoGlobal);
    void* beam = instanceFrom(filterBlock(plainFog, {"C", "A"}));
    std::vector<std::vector<std::string>> seen;
    EXPECT_EQ(openPanel(beam, {noteLists(seen), PanelStep::ok()}), activateOK);
    EXPECT_THAT(seen, ElementsAre(ElementsAre(), ElementsAre("C", "A")));
    EXPECT_EQ(saved(beam), filterBlock(plainFog, {"C", "A"}));
    destroy(beam);
}

TEST_F(BeamFilterPanelTest, TheColourShowsAndComesBackInByteScale) {
    struct Case {
        const char* what;
        const char* fog;
        int shown;
        const char* after;
    };
    // Byte-scale 127.6 is shown and saved as 127. A unit-scale colour is scaled by 255 and
    // truncated: 0.5 gives 127.5, shown as 127, and 1 becomes 255. Its fifth field also comes back
    // as 1, matching the byte-scale block.
    const Case cases[] = {
        {"byte scale, truncated", "1 127.6 255 0 1  0 0", 127, "1 127 255 0 1  0 0"},
        {"unit scale, shown and kept in byte scale", "1 0.5 1 0 0  0 0", 127, "1 127 255 0 1  0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* beam = instanceFrom(filterBlock(c.fog, {}));
        EXPECT_EQ(openPanel(beam, {PanelStep::ok()}), activateOK);
        // ints[0] is the first colour channel.
        EXPECT_EQ(control("Color:").ints[0], c.shown);
        EXPECT_EQ(saved(beam), filterBlock(c.after, {}));
        destroy(beam);
    }
}

TEST_F(BeamFilterPanelTest, OkReadsBackTheFogAndCancelLeavesTheBlockAsItWas) {
    serve({"A"});
    // Three envelope channels with one key each, the editor's answer for the colour.
    const Channels colourKeys = {{{0, 10}}, {{0, 20}}, {{0, 30}}};
    // Each press of an E button is preceded by the answer the envelope editor gives: one channel
    // for the density and three for the colour. Picking available 0 moves the only light, "A",
    // into the chosen list.
    const std::vector<PanelStep> changeEverything = {
        set("Fog Density:", 3.5),
        editorAnswers(1, {{0, 2}}),
        press("E", 1),
        set("Color:", StepValue::of(10, 20, 30)),
        PanelStep::editorAnswers(1, colourKeys),
        press("E", 2),
        set("User comment:", "thicker"),
        set("Available lights:", 0),
    };
    // Takes the steps by value and appends the closing step, so changeEverything stays unchanged
    // for the next case.
    const auto then = [](std::vector<PanelStep> steps, PanelStep close) {
        steps.push_back(std::move(close));
        return steps;
    };
    // The block's sixth fog field is 1 here and its envelope lines follow the comment; once the
    // envelope is removed, that field goes back to 0, as in plainFog.
    const Lines withDensityEnvelope =
        joined({{"1 255 255 255 1  1 0", "//fog"}, envelopeLines({{0, 5}}), {"0"}});
    // Header line, then for each of the three channels its key count and its one key.
    const Lines colourChannels = {"VelaEnvelope # 3", "1", "0 10", "1", "0 20", "1", "0 30"};
    struct Case {
        const char* what;
        Lines before;
        std::vector<PanelStep> steps;
        Lines after;
    };
    const Case cases[] = {
        {"everything changed, then Cancel", filterBlock(plainFog, {}),
         then(changeEverything, PanelStep::cancel()), filterBlock(plainFog, {})},
        {"everything changed, then OK", filterBlock(plainFog, {}),
         then(changeEverything, PanelStep::ok()),
         joined({{"3.5 10 20 30 1  1 1", "//thicker"},
                 envelopeLines({{0, 2}}),
                 colourChannels,
                 {"1", "//A"}})},
        {"the density's envelope removed",
         withDensityEnvelope,
         {editorAnswers(-1), press("E", 1), PanelStep::ok()},
         filterBlock(plainFog, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* beam = instanceFrom(c.before);
        EXPECT_EQ(openPanel(beam, c.steps), activateOK);
        EXPECT_EQ(saved(beam), c.after);
        // Envelopes stay alive only when the saved fog line ends with both flags set, which here
        // is the OK case (2); Cancel leaves none alive even though envelopes were made while the
        // panel was open.
        EXPECT_EQ(host.envelopes.alive().size(), c.after[0].ends_with("1 1") ? 2u : 0u);
        destroy(beam);
    }
}

TEST_F(BeamFilterPanelTest, TheListsSideBySideAndTheButtonsBelowThem) {
    serve({"A"});
    // The density carries an envelope in this block, which is why its field is drawn ghosted while
    // the colour field is drawn normally.
    void* beam =
        instanceFrom(joined({{"1 255 255 255 1  1 0", "//fog"}, envelopeLines({{0, 5}}), {"0"}}));
    EXPECT_EQ(aboutShownWhile(beam, {press("Help"), PanelStep::cancel()}), "VelaLight");
    EXPECT_EQ(panel().title, beamTitle);
    EXPECT_EQ(control("Fog Density:").state, drawGhosted);
    EXPECT_EQ(control("Color:").state, drawNormal);
    for (const char* label : {"Fog Density:", "Color:", "User comment:"}) {
        EXPECT_EQ(fieldX(label), 100) << label;
    }
    const PanelControl& density = control("Fog Density:");
    const PanelControl& colour = control("Color:");
    // The first E button sits 2 to the right of the density field on the same row; the second sits
    // inside the colour control, 30 from its right edge.
    EXPECT_EQ(control("E", 1).frame.x, density.frame.x + density.frame.width + 2);
    EXPECT_EQ(control("E", 1).frame.y, density.frame.y);
    EXPECT_EQ(control("E", 2).frame.x, colour.frame.x + colour.frame.width - 30);
    EXPECT_EQ(control("E", 2).frame.y, colour.frame.y);

    const PanelControl& available = control("Available lights:");
    const PanelControl& selected = control("Selected lights:");
    EXPECT_EQ(available.frame.x, 20);  // 10 right of where the host puts a control
    EXPECT_EQ(selected.frame.x, available.frame.x + available.frame.width + 10);
    EXPECT_EQ(selected.frame.y, available.frame.y);
    // Expected panel height: the top of the lists plus the selected list's height plus 30. Help is
    // placed so its hot area ends 11 above that bottom edge.
    const int h = available.frame.y + selected.frame.height + 30;
    EXPECT_EQ(control("Help").frame.x, 100);
    EXPECT_EQ(control("Help").frame.y, h - control("Help").hot.height - 11);
    // About's x is measured from the width of Help's hot area, not from Help's own x.
    EXPECT_EQ(control("About").frame.x, control("Help").hot.width + 115);
    EXPECT_EQ(control("About").frame.y, control("Help").frame.y);
    EXPECT_EQ(panel().height(), h);
    EXPECT_TRUE(helpAskedFor("ref_beam.html"));
    destroy(beam);
}

// ---- The shader's panel ------------------------------------------------------------------------

class BeamShaderPanelTest : public BeamPanelTest {
protected:
    BeamShaderPanelTest() : BeamPanelTest(shaderHandlerClass, shaderInterfaceClass) {}
};

// Unlike the filter's block, there is no count line; the single light name follows the fog
// comment.
Lines shaderBlock(const char* fog, const char* lightName) {
    return {fog, "//fog", std::string("//") + lightName};
}

TEST_F(BeamShaderPanelTest, TheLightIsShownByItsWholeNameAndOkStoresTheChoice) {
    serve({"Fill", "Key"});
    struct Case {
        const char* what;
        const char* lightName;
        const char* shown;  // null: no light
        std::vector<PanelStep> steps;
        const char* after;
    };
    // The light is matched by its whole name only: "ey" finds no light, the panel shows item 0 and
    // OK saves an empty name.
    const Case cases[] = {
        {"the whole name", "Key", "Key", {PanelStep::ok()}, "Key"},
        {"a part of a name", "ey", nullptr, {PanelStep::ok()}, ""},
        {"another light chosen", "Key", "Key", {set("Light:", "Fill"), PanelStep::ok()}, "Fill"},
        {"Cancel after a choice",
         "Key",
         "Key",
         {set("Light:", "Fill"), PanelStep::cancel()},
         "Key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* beam = instanceFrom(shaderBlock(plainFog, c.lightName));
        // Set by the first step, which runs before any choice is made, so it holds what the panel
        // shows on opening.
        std::intptr_t shownItem = -1;
        std::vector<PanelStep> steps = {PanelStep::calling(
            [&](PanelServices&, PanelId) { shownItem = control("Light:").integer; })};
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        EXPECT_EQ(openPanel(beam, steps), activateOK);
        if (c.shown == nullptr) {
            EXPECT_EQ(shownItem, 0);
        } else {
            ASSERT_NE(shownItem, 0);
            // The control's integer is an item ID; its name is looked up through the item info
            // global that the served scene answers.
            const auto* items =
                static_cast<LWItemInfo*>(StandInHost::globalFunc()(itemInfoGlobal, 0));
            EXPECT_STREQ(items->name(reinterpret_cast<ItemId>(shownItem)), c.shown);
        }
        EXPECT_EQ(saved(beam), shaderBlock(plainFog, c.after));
        destroy(beam);
    }
}

TEST_F(BeamShaderPanelTest, OkReadsBackTheFogAndCancelLeavesTheBlockAsItWas) {
    serve({"Key"});
    const std::vector<PanelStep> changeEverything = {
        set("Fog Density:", 0.5),
        editorAnswers(1, {{0, 2}}),
        press("E", 1),
        set("Color:", StepValue::of(1, 2, 3)),
        set("User comment:", "thinner"),
    };
    const auto then = [](std::vector<PanelStep> steps, PanelStep close) {
        steps.push_back(std::move(close));
        return steps;
    };
    const Lines before = shaderBlock(plainFog, "Key");
    struct Case {
        const char* what;
        std::vector<PanelStep> steps;
        Lines after;
    };
    // Cancel gives back the loaded block. OK saves the colour as set, 1 2 3, and sets only the
    // density's envelope flag. Unlike the filter's block, the envelope lines come after the light
    // line.
    const Case cases[] = {
        {"Cancel", then(changeEverything, PanelStep::cancel()), before},
        {"OK", then(changeEverything, PanelStep::ok()),
         joined({{"0.5 1 2 3 1  1 0", "//thinner", "//Key"}, envelopeLines({{0, 2}})})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* beam = instanceFrom(before);
        EXPECT_EQ(openPanel(beam, c.steps), activateOK);
        EXPECT_EQ(saved(beam), c.after);
        destroy(beam);
    }
}

TEST_F(BeamShaderPanelTest, WithoutItemInfoThePanelDoesNotOpen) {
    host.globals.setAbsent(itemInfoGlobal);
    void* beam = instanceFrom(shaderBlock(plainFog, "Key"));
    // Activating the shader's interface directly shows that, without item info, activation reports
    // activateMissingGlobal instead of opening a panel.
    EXPECT_EQ(
        module.activate(shaderInterfaceClass, "VelaLight_Beam", 2, StandInHost::globalFunc(), beam),
        activateMissingGlobal);
    // Exactly one message is expected, and no panel may have been created.
    ASSERT_EQ(host.messages.messages().size(), 1u);
    EXPECT_EQ(host.messages.messages()[0].kind, "error");
    EXPECT_EQ(host.messages.messages()[0].text, "Unable to retrieve LWItemInfo.");
    EXPECT_TRUE(host.messages.messages()[0].secondWasNull);
    EXPECT_TRUE(host.panels.panels().empty());
    destroy(beam);
}

}  // namespace
