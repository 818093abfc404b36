// The stand-in's "EnvelopeHandler", called through the table a module is handed.
#include "host/envelopes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/loader.h"
#include "host/stand_in_host.h"
#include "host/streams.h"

namespace {
using ::testing::ElementsAre;

// Each test gets its own StandInHost, so handles and labels start fresh and errors, edits and
// alive envelopes are counted from zero.
class Envelopes : public ::testing::Test {
protected:
    EnvelopeFuncs& funcs() {
        return *static_cast<EnvelopeFuncs*>(
            StandInHost::globalFunc()(envelopeHandlerGlobal, globalTransient));
    }
    // A handle the host does not know records a failure and yields a static empty Envelope, so the
    // caller's comparisons fail instead of crashing.
    const Envelope& envelope(EnvelopeHandle handle) {
        const Envelope* found = host.envelopes.find(handle);
        EXPECT_NE(found, nullptr);
        static const Envelope none;
        return found != nullptr ? *found : none;
    }

    StandInHost host;
    // Two channels: a ramp from 0 to 10 over times 1 to 2, and a constant 5.
    const std::vector<EnvelopeChannel> rampAndConstant{{{1, 0}, {2, 10}}, {{0, 5}}};
};

TEST_F(Envelopes, EvaluateIsLinearBetweenKeysConstantOutsideAndWritesOneDoublePerChannel) {
    const EnvelopeHandle handle =
        createEnvelope({{{2, 10}, {1, 0}}, {{0, 5}}});  // keys in any order
    const struct {
        double time, first;
    } cases[] = {{0, 0}, {1, 0}, {1.25, 2.5}, {1.5, 5}, {2, 10}, {7, 10}};
    for (const auto& c : cases) {
        double out[3] = {-1, -1, -1};
        funcs().evaluate(handle, c.time, out);
        EXPECT_EQ(out[0], c.first) << c.time;
        EXPECT_EQ(out[1], 5) << c.time;
        // evaluate writes exactly as many doubles as the envelope has channels, so the third slot
        // keeps its -1.
        EXPECT_EQ(out[2], -1) << "past the envelope's two channels";
    }
    // A module's new envelope: channelsOnCreate channels without keys, each 0.
    host.envelopes.channelsOnCreate = 3;
    const EnvelopeHandle empty = funcs().create(0);
    double out[4] = {-1, -1, -1, -1};
    funcs().evaluate(empty, 0.5, out);
    // Three zeros for the three new channels; the fourth slot is not written.
    EXPECT_THAT(out, ElementsAre(0, 0, 0, -1));
    funcs().destroy(empty);
    EXPECT_TRUE(host.envelopes.errors().empty());
}

// Writes two envelopes one after the other, then loads them in the same order into fresh
// envelopes. overran staying false and the read position equalling the written size show that each
// load took exactly its own block.
template <class Save, class Load>
void roundTrip(EnvelopeFuncs& funcs, EnvelopeHandler& envelopes,
               const std::vector<EnvelopeChannel>& channels) {
    const EnvelopeHandle first = createEnvelope(channels);
    const EnvelopeHandle second = createEnvelope({{{0.5, -1.25}}});
    Save out;
    funcs.save(first, out.record());
    funcs.save(second, out.record());

    // A binary load stream is built from the saved bytes and a text one from the saved lines; if
    // constexpr picks the constructor matching Save.
    Load in = [&] {
        if constexpr (std::is_same_v<Save, BinarySaveStream>) {
            return Load(out.bytes());
        } else {
            return Load(out.lines());
        }
    }();
    const EnvelopeHandle a = funcs.create(0);
    const EnvelopeHandle b = funcs.create(0);
    funcs.load(a, in.record());
    funcs.load(b, in.record());
    EXPECT_FALSE(in.overran());
    if constexpr (std::is_same_v<Save, BinarySaveStream>) {
        EXPECT_EQ(in.position(), out.bytes().size());
    } else {
        EXPECT_EQ(in.position(), out.lines().size());
    }
    // The blocks name their envelopes, so the order they came in shows.
    EXPECT_EQ(envelopes.find(a)->label, envelopes.find(first)->label);
    EXPECT_EQ(envelopes.find(b)->label, envelopes.find(second)->label);
    EXPECT_EQ(envelopes.find(a)->channels, envelopes.find(first)->channels);
    EXPECT_EQ(envelopes.find(b)->channels, envelopes.find(second)->channels);
    funcs.destroy(a);
    funcs.destroy(b);
    EXPECT_TRUE(envelopes.errors().empty());
}

TEST_F(Envelopes, BlocksRoundTripInBothStreamModesConsumingExactlyWhatWasWritten) {
    // Values that a short decimal form would not bring back exactly.
    const std::vector<EnvelopeChannel> awkward{{{0.1, 1.0 / 3}, {1e-300, -2.5e300}}, {}, {{3, 7}}};
    // More keys than a 16-bit count holds.
    EnvelopeChannel many;
    // k runs from 0 to 65536 inclusive, giving 65537 keys, two more than 65535. Values cycle in
    // steps of 0.5; for example, k = 10 gives 10 % 7 * 0.5 = 1.5.
    for (int k = 0; k <= 1 << 16; ++k) many.push_back({k / 24.0, k % 7 * 0.5});
    for (const auto& channels : {awkward, std::vector<EnvelopeChannel>{{{0, 1}}, many}}) {
        // The last channel's size tells the two sets apart: 1 for awkward and 65537 for the set
        // ending in many.
        SCOPED_TRACE(channels.back().size());
        {
            SCOPED_TRACE("binary");
            roundTrip<BinarySaveStream, BinaryLoadStream>(funcs(), host.envelopes, channels);
        }
        {
            SCOPED_TRACE("text");
            roundTrip<TextSaveStream, TextLoadStream>(funcs(), host.envelopes, channels);
        }
    }
}

TEST_F(Envelopes, BlocksIdentifyThemselvesInTheirFirstRecord) {
    const EnvelopeHandle handle = createEnvelope(rampAndConstant);
    const int label = envelope(handle).label;
    BinarySaveStream binary;
    funcs().save(handle, binary.record());
    ASSERT_GE(binary.bytes().size(), 12u);
    // The binary header is four tag bytes, then four-byte fields for the label and the channel
    // count, each with its low byte last. Reading bytes 7 and 11 this way works only while both
    // values fit in one byte.
    EXPECT_EQ(std::string(binary.bytes().begin(), binary.bytes().begin() + 4), "VENV");
    EXPECT_EQ(binary.bytes()[7], label);
    EXPECT_EQ(binary.bytes()[11], 2) << "channel count";
    TextSaveStream text;
    funcs().save(handle, text.record());
    ASSERT_FALSE(text.lines().empty());
    EXPECT_EQ(text.lines()[0], "VelaEnvelope " + std::to_string(label) + " 2");
}

TEST_F(Envelopes, ADamagedBlockLeavesTheEnvelopeAsItWasAndIsAnError) {
    const EnvelopeHandle source = createEnvelope(rampAndConstant);
    BinarySaveStream out;
    funcs().save(source, out.record());
    // Dropping the last three bytes leaves the final key incomplete.
    const std::vector<unsigned char> cut(out.bytes().begin(), out.bytes().end() - 3);
    const std::vector<unsigned char> notABlock{'N', 'O', 'P', 'E', 0, 0, 0, 1};
    // A key of no finite value, which the text form could not give back.
    std::vector<unsigned char> infinite = out.bytes();
    // Offset 24 is the sum of the field sizes that come before the first key's value. The eight
    // bytes there are overwritten as a whole.
    const std::size_t firstValue = 4 + 4 + 4 + 4 + 8;
    infinite[firstValue] = 0x7F;
    infinite[firstValue + 1] = 0xF0;
    std::fill(infinite.begin() + firstValue + 2, infinite.begin() + firstValue + 8, 0);

    // Each bad block goes into a new envelope holding one key, 42 at time 0, and that key must
    // still be there afterwards.
    for (const auto& bytes : {cut, notABlock, infinite}) {
        const EnvelopeHandle target = createEnvelope({{{0, 42}}});
        BinaryLoadStream in(bytes);
        funcs().load(target, in.record());
        EXPECT_EQ(envelope(target).channels, (std::vector<EnvelopeChannel>{{{0, 42}}}));
    }
    TextLoadStream text({"VelaEnvelope 1 1", "2", "0 1"});  // one key short
    const EnvelopeHandle target = createEnvelope({{{0, 42}}});
    funcs().load(target, text.record());
    EXPECT_EQ(envelope(target).channels, (std::vector<EnvelopeChannel>{{{0, 42}}}));
    // One error for each of the three binary blocks and one for the text block.
    EXPECT_EQ(host.envelopes.errors().size(), 4u);
}

TEST_F(Envelopes, ACopyIsDeepAndOutlivesItsSource) {
    const EnvelopeHandle source = createEnvelope(rampAndConstant);
    const EnvelopeHandle copy = funcs().create(0);
    funcs().copy(source, copy);
    // Changing the source after the copy, then destroying it, must leave the copy as it was. At
    // 1.5 the copy still gives the ramp's midpoint, 5, and not a value taken from 99.
    host.envelopes.find(source)->channels[0][0].value = 99;
    funcs().destroy(source);
    double out[2] = {};
    funcs().evaluate(copy, 1.5, out);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[1], 5);
    funcs().destroy(copy);
    EXPECT_TRUE(host.envelopes.errors().empty());
    EXPECT_TRUE(host.envelopes.alive().empty());
}

TEST_F(Envelopes, EditAnswersFromTheScriptAndRecordsTheDescription) {
    const EnvelopeHandle handle = createEnvelope(rampAndConstant);
    const std::vector<EnvelopeChannel> edited{{{0, 1}, {1, 3}}};
    // Scripted answers are used in order, one per edit call. An answer with no keys leaves the
    // channels unchanged.
    host.envelopes.scriptEdit({-1, std::nullopt});
    host.envelopes.scriptEdit({0, edited});  // cancelled: the keys are not taken
    host.envelopes.scriptEdit({7, edited});
    host.envelopes.scriptEdit({1, std::nullopt});
    // This pointer is only checked to come back unchanged in the recorded edit.
    PanelFuncs* panels = reinterpret_cast<PanelFuncs*>(0x1234);
    const EnvelopeDesc desc{
        panels, "Glow Colour", {{"Red", 0, 1}, {"Green", 0, 2}, {nullptr, 0, 0}}};

    EXPECT_EQ(funcs().edit(handle, &desc), -1);
    EXPECT_EQ(funcs().edit(handle, &desc), 0);
    EXPECT_EQ(envelope(handle).channels, rampAndConstant);
    EXPECT_EQ(funcs().edit(handle, &desc), 7);
    EXPECT_EQ(envelope(handle).channels, edited);
    EXPECT_EQ(funcs().edit(handle, nullptr), 1);
    EXPECT_EQ(envelope(handle).channels, edited);
    EXPECT_EQ(funcs().edit(handle, &desc), 0) << "nothing scripted: the user closed the editor";

    const auto& edits = host.envelopes.edits();
    // Five edit calls, including the one with no script left, give five records. Record 3 is the
    // call made with a null description.
    ASSERT_EQ(edits.size(), 5u);
    EXPECT_EQ(edits[0].envelope, handle);
    EXPECT_EQ(edits[0].panelFuncs, panels);
    EXPECT_EQ(edits[0].title, "Glow Colour");
    ASSERT_EQ(edits[0].channels.size(), 2u);
    EXPECT_EQ(edits[0].channels[1].name, "Green");
    EXPECT_EQ(edits[0].channels[1].maximum, 2);
    EXPECT_FALSE(edits[3].hadDesc);
    EXPECT_EQ(edits[2].answer, 7);
    EXPECT_TRUE(host.envelopes.errors().empty());

    // Keys for more channels than the editor shows are refused, and the edit cancelled.
    host.envelopes.scriptEdit({1, rampAndConstant});
    const EnvelopeDesc scalar{panels, "Glow Brightness", {{"Brightness", 0, 1}, {nullptr, 0, 0}}};
    // The answer 1 is overridden to 0 because the scripted keys have two channels and the editor
    // shows one.
    EXPECT_EQ(funcs().edit(handle, &scalar), 0);
    EXPECT_EQ(envelope(handle).channels, edited);
    EXPECT_THAT(host.envelopes.errors(),
                ElementsAre("the envelope editor of 'Glow Brightness' shows 1 channel, but the "
                            "keys give 2; the edit is cancelled"));
}

TEST_F(Envelopes, MisusedHandlesAreErrorsAndTouchNothing) {
    const EnvelopeHandle handle = funcs().create(0);
    funcs().destroy(handle);
    // A second destroy of the same handle is reported, not acted on.
    funcs().destroy(handle);
    double out[1] = {-1};
    funcs().evaluate(handle, 0, out);
    // Evaluating a destroyed handle leaves the output untouched.
    EXPECT_EQ(out[0], -1);
    // A null handle counts as an unknown envelope and is reported as number 0.
    funcs().evaluate(nullptr, 0, out);
    EXPECT_THAT(host.envelopes.errors(),
                ElementsAre("destroy of destroyed envelope 1", "evaluate of destroyed envelope 1",
                            "evaluate of unknown envelope 0"));
}

TEST_F(Envelopes, AModulesEnvelopeAliveAtUnloadIsAnErrorTheHostsOwnIsNot) {
    {
        // The envelope from createEnvelope is the host's own and gets label 1. The one the module
        // creates through its table gets label 2, and only that one is reported when the module
        // unloads at the end of this block.
        Module light("VelaLight");
        createEnvelope(rampAndConstant);
        funcs().create(0);
    }
    EXPECT_THAT(host.envelopes.errors(), ElementsAre("envelope 2 alive at unload"));
}

}  // namespace
