// EnvelopeRef as an effect uses it: the test module's colour setting, driven through the stand-in
// host's loader, its "EnvelopeHandler" and its panel services, which a panel script plays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "host/loader.h"
#include "host/panels.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "library/panel_services.h"
#include "tests/library/envelope_module.h"

namespace {
using ::testing::ElementsAre;
using Colour = std::array<double, 3>;

// ---- The user of the panel: the stand-in's panel services, played by a script -------------------
constexpr char panelTitle[] = "VelaTest Envelope v1.0";

// The user clicks the "E" button, then answers the panel: 1 OK, 0 Cancel.
std::vector<PanelStep> clicksEThenAnswers(int answer) {
    return {PanelStep::pressing(ControlRef::labelled("E")), PanelStep::closing(answer)};
}

// ---- The fixture: the module loaded, its shader activated ---------------------------------------
const std::vector<EnvelopeChannel> rising{{{0, 0}, {1, 1}}, {{0, 0.5}}, {{0, 1}, {1, 0}}};
const Colour risingAtQuarter{0.25, 0.5, 0.75};
const std::vector<EnvelopeChannel> falling{{{0, 1}, {1, 0}}, {{0, 0}}, {{0, 0}}};
const Colour fallingAtQuarter{0.75, 0, 0};
const Colour constant{envelopeShaderConstant[0], envelopeShaderConstant[1],
                      envelopeShaderConstant[2]};

class EnvelopeRefTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(module.activate(shaderHandlerClass, envelopeShaderName, 2,
                                  StandInHost::globalFunc(), &shader),
                  0);
    }
    // Every test ends with its instances destroyed: nothing may be left held.
    void TearDown() override {
        EXPECT_EQ(host.globals.acquires(envelopeHandlerGlobal),
                  host.globals.releases(envelopeHandlerGlobal));
        EXPECT_TRUE(host.globals.errors().empty());
        EXPECT_TRUE(host.envelopes.alive().empty());
        EXPECT_THAT(host.envelopes.errors(), ElementsAre());
        EXPECT_THAT(host.panels.errors(), ElementsAre());
        EXPECT_EQ(host.panels.script.partsLeft(), 0u);
    }

    void* create() {
        void* instance = shader.create();
        EXPECT_NE(instance, nullptr);
        return instance;
    }
    // An instance whose block carries the given envelope, loaded through a binary stream.
    void* createWith(const std::vector<EnvelopeChannel>& keys) {
        void* instance = create();
        const EnvelopeHandle source = createEnvelope(keys);
        BinarySaveStream block;
        const int present = 0x01000000;  // the word 1, as the bytes 00 00 00 01 in host order
        block.record()->write(block.record()->data, &present, 4);
        host.envelopes.save(source, block.record());
        host.envelopes.destroy(source);
        BinaryLoadStream in(block.bytes());
        shader.load(instance, in.record());
        return instance;
    }
    Colour colourAt(void* instance, double time) {
        shader.newTime(instance, 0, time);
        ShadingSample sample{};
        shader.evaluate(instance, &sample);
        return {sample.color[0], sample.color[1], sample.color[2]};
    }
    // The panel opened on the instance, its user playing these steps.
    int openPanel(void* instance, std::vector<PanelStep> steps = clicksEThenAnswers(1)) {
        host.panels.script.add({panelTitle, std::move(steps)});
        return module.activate(shaderInterfaceClass, envelopeShaderName, 2,
                               StandInHost::globalFunc(), instance);
    }
    // A control of the panel shown last, as it was when the panel closed.
    const PanelControl& closed(const char* label) {
        PanelRecord* panel = host.panels.titled(panelTitle);
        PanelControl* control =
            panel != nullptr ? host.panels.control(*panel, ControlRef::labelled(label)) : nullptr;
        if (control == nullptr) {
            ADD_FAILURE() << "no closed control " << label;
            static const PanelControl none{};
            return none;
        }
        return *control;
    }
    int editedWarnings() const {
        int count = 0;
        for (const auto& message : host.messages.messages()) {
            count += message.text == envelopeEditedWarning;
        }
        return count;
    }

    StandInHost host;
    Module module{"envelope_module"};
    ShaderHandler shader{};
};

// ---- Evaluate, load, save, copy -----------------------------------------------------------------

TEST_F(EnvelopeRefTest, WithoutAnEnvelopeTheValueStaysAndOnlyTheFlagIsSaved) {
    void* instance = create();
    EXPECT_EQ(colourAt(instance, 0.25), constant);
    BinarySaveStream binary;
    shader.save(instance, binary.record());
    EXPECT_THAT(binary.bytes(), ElementsAre(0, 0, 0, 0));
    TextSaveStream text;
    shader.save(instance, text.record());
    EXPECT_THAT(text.lines(), ElementsAre("0"));
    shader.destroy(instance);
}

TEST_F(EnvelopeRefTest, AnEnvelopeRoundTripsInsideTheBlockInBothStreamModes) {
    void* first = createWith(rising);
    EXPECT_EQ(colourAt(first, 0.25), risingAtQuarter);

    BinarySaveStream binary;
    shader.save(first, binary.record());
    TextSaveStream text;
    shader.save(first, text.record());
    ASSERT_GE(binary.writes().size(), 2u);
    EXPECT_THAT(binary.writes()[0].bytes, ElementsAre(0, 0, 0, 1));
    ASSERT_GE(text.lines().size(), 2u);
    EXPECT_EQ(text.lines()[0], "1");

    void* fromBinary = create();
    BinaryLoadStream binaryIn(binary.bytes());
    shader.load(fromBinary, binaryIn.record());
    EXPECT_EQ(binaryIn.position(), binary.bytes().size());
    void* fromText = create();
    TextLoadStream textIn(text.lines());
    shader.load(fromText, textIn.record());
    EXPECT_EQ(textIn.position(), text.lines().size());
    EXPECT_FALSE(binaryIn.overran() || textIn.overran());

    EXPECT_EQ(colourAt(fromBinary, 0.25), risingAtQuarter);
    EXPECT_EQ(colourAt(fromText, 0.25), risingAtQuarter);
    // Loading again replaces the envelope rather than adding one.
    BinaryLoadStream again(binary.bytes());
    shader.load(fromBinary, again.record());
    EXPECT_EQ(host.envelopes.alive().size(), 3u);
    for (void* instance : {first, fromBinary, fromText}) shader.destroy(instance);
}

// A block may give the envelope other channels than its value has: the value takes its own
// channels, those the envelope has, and nothing is written past it.
TEST_F(EnvelopeRefTest, AnEnvelopeOfOtherChannelsThanItsValueFillsOnlyTheValuesOwn) {
    std::vector<EnvelopeChannel> sixteen = rising;
    for (int extra = 3; extra < 16; ++extra) sixteen.push_back({{0, 9.0 + extra}});
    void* wide = createWith(sixteen);
    EXPECT_EQ(colourAt(wide, 0.25), risingAtQuarter);
    void* narrow = createWith({{{0, 0}, {1, 1}}});
    EXPECT_EQ(colourAt(narrow, 0.25), (Colour{0.25, constant[1], constant[2]}));
    for (void* instance : {wide, narrow}) shader.destroy(instance);
}

TEST_F(EnvelopeRefTest, ACopiedInstanceOwnsItsEnvelopeAndACopyWithoutOneClearsIt) {
    void* source = createWith(rising);
    void* copy = create();
    shader.copy(source, copy);
    shader.destroy(source);
    EXPECT_EQ(colourAt(copy, 0.25), risingAtQuarter);
    EXPECT_EQ(host.envelopes.alive().size(), 1u);

    void* plain = create();
    shader.copy(plain, copy);
    EXPECT_TRUE(host.envelopes.alive().empty());
    shader.destroy(plain);
    shader.destroy(copy);
}

TEST_F(EnvelopeRefTest, WithoutTheGlobalThereIsNoInstanceAndNothingToRelease) {
    host.globals.setAbsent(envelopeHandlerGlobal);
    EXPECT_EQ(shader.create(), nullptr);
    EXPECT_EQ(host.globals.acquires(envelopeHandlerGlobal), 0);
    EXPECT_EQ(host.globals.releases(envelopeHandlerGlobal), 0);
}

TEST_F(EnvelopeRefTest, WhenTheHostGivesNoEnvelopeNothingIsAskedOfHandleZero) {
    void* source = createWith(rising);
    void* target = create();
    BinarySaveStream block;
    shader.save(source, block.record());
    host.envelopes.createAnswersNone = true;

    shader.copy(source, target);
    BinaryLoadStream in(block.bytes());
    shader.load(target, in.record());
    EXPECT_EQ(colourAt(target, 0.25), constant);
    shader.destroy(source);
    shader.destroy(target);
    // TearDown: no call reached the host with handle 0.
}

TEST_F(EnvelopeRefTest, APanelCopyTheHostWouldNotAcquireForReleasesNothing) {
    void* instance = createWith(rising);
    host.globals.setAbsent(envelopeHandlerGlobal);
    EXPECT_EQ(openPanel(instance, {PanelStep::cancel()}), 0);
    EXPECT_EQ(closed("E").integer, 0) << "the copy holds no envelope";
    host.globals.setAbsent(envelopeHandlerGlobal, false);
    EXPECT_EQ(colourAt(instance, 0.25), risingAtQuarter);
    shader.destroy(instance);
    // TearDown: one acquire, one release, no release without an acquire.
}

// ---- The "E" button -----------------------------------------------------------------------------

TEST_F(EnvelopeRefTest, TheButtonOpensTheEditorWithThePanelsDescription) {
    void* instance = create();
    host.envelopes.scriptEdit({1, rising});
    EXPECT_EQ(openPanel(instance), 0);

    ASSERT_EQ(host.envelopes.edits().size(), 1u);
    const auto& edit = host.envelopes.edits()[0];
    EXPECT_EQ(edit.panelFuncs, PanelServices::table());
    EXPECT_EQ(edit.title, envelopeEditorTitle);
    ASSERT_EQ(edit.channels.size(), 3u);
    EXPECT_EQ(edit.channels[2].name, "Blue");
    EXPECT_EQ(edit.channels[2].maximum, 1);

    const PanelControl& button = closed("E");
    EXPECT_EQ(button.kindName, "BoolButtonControl");
    EXPECT_EQ(button.desc.type, 8);
    for (const PanelCall& call : host.panels.calls()) {
        const bool placed = call.call == "control set" && call.control == button.index &&
                            (call.tag == controlX || call.tag == controlY);
        EXPECT_FALSE(placed) << "x and y of 0 leave the host's placement: " << call.describe();
    }
    EXPECT_NE(button.userData, nullptr);
    EXPECT_EQ(editedWarnings(), 1) << "the user callback runs after the edit";
    EXPECT_EQ(colourAt(instance, 0.25), risingAtQuarter);
    shader.destroy(instance);
}

TEST_F(EnvelopeRefTest, EditorAnswersAndThePanelsOKOrCancelDecideTheInstancesEnvelope) {
    struct Case {
        const char* what;
        bool startsWithEnvelope;
        int editorAnswer;
        bool panelOK;
        Colour expected;
        std::vector<int> valueDraws;  // at open, then after the edit
        int buttonValue;
    };
    const Case cases[] = {
        {"edited, OK", false, 1, true, fallingAtQuarter, {1, 2}, 1},
        {"any other answer is OK", true, 5, true, fallingAtQuarter, {2, 2}, 1},
        {"edited, then the panel cancelled", true, 1, false, risingAtQuarter, {2, 2}, 1},
        {"removed, OK", true, -1, true, constant, {2, 1}, 0},
        {"removed, then the panel cancelled", true, -1, false, risingAtQuarter, {2, 1}, 0},
        {"editor cancelled with an envelope", true, 0, true, risingAtQuarter, {2, 2}, 1},
        {"editor cancelled without one", false, 0, true, constant, {1, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* instance = c.startsWithEnvelope ? createWith(rising) : create();
        EXPECT_EQ(openPanel(instance, {PanelStep::editorAnswers(c.editorAnswer, falling),
                                       PanelStep::pressing(ControlRef::labelled("E")),
                                       PanelStep::closing(c.panelOK ? 1 : 0)}),
                  0);
        EXPECT_EQ(colourAt(instance, 0.25), c.expected);
        EXPECT_EQ(closed("Colour").draws, c.valueDraws);
        EXPECT_EQ(closed("E").integer, c.buttonValue);
        shader.destroy(instance);
        EXPECT_TRUE(host.envelopes.alive().empty());
    }
}

TEST_F(EnvelopeRefTest, AfterOKTheInstanceKeepsTheEnvelopeButNotThePanelsCallback) {
    void* instance = create();
    // First panel: no envelope yet, so this panel asks to be told of edits.
    host.envelopes.scriptEdit({1, rising});
    openPanel(instance);
    EXPECT_EQ(editedWarnings(), 1);

    // Second panel: the setting has an envelope and this panel sets no callback. A callback
    // carried over in the instance would still run here, into the first panel's state.
    host.envelopes.scriptEdit({1, falling});
    openPanel(instance);
    EXPECT_EQ(editedWarnings(), 1);
    EXPECT_EQ(colourAt(instance, 0.25), fallingAtQuarter);

    // A copy made by the host after OK carries no panel state either.
    void* copy = create();
    shader.copy(instance, copy);
    host.envelopes.scriptEdit({1, rising});
    openPanel(copy);
    EXPECT_EQ(editedWarnings(), 1);
    EXPECT_EQ(colourAt(copy, 0.25), risingAtQuarter);
    shader.destroy(instance);
    shader.destroy(copy);
}

}  // namespace
