/*
 * Checks that PanelScript::parse turns a JSON list of panel parts into PanelScriptPart values,
 * which take() hands out one at a time in the order written. Each part carries its title, its
 * refuseOpen and closeResult settings and its steps. Malformed input throws FieldError, whose
 * message names the file and the path of the field at fault. An envelope editor's answer is also
 * limited in how many channels it may hold.
 */
#include "host/panel_script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "host/json_field.h"

namespace {
using ::testing::HasSubstr;

TEST(PanelScript, ReadsTheEventsOfAPolledPanel) {
    PanelScript script = PanelScript::parse(R"({"panels": [
        {"title": "P", "refuseOpen": true, "closeResult": 0, "steps": [
            {"key": "Tab", "shift": true}, {"key": 27}, {"key": "Enter", "qualifiers": 4},
            {"mouseButton": 1, "at": [3, 4]}, {"mouseMove": 0, "at": [5, 6]},
            {"activate": "panel"}, {"idle": 3}, {"close": 2}]},
        {"title": "Q", "steps": []}]})",
                                            "events.json");
    const std::optional<PanelScriptPart> part = script.take();
    ASSERT_TRUE(part);
    EXPECT_TRUE(part->refuseOpen);
    EXPECT_EQ(part->closeResult, 0);
    ASSERT_EQ(part->steps.size(), 8u);
    // Named keys become their character codes, and "shift": true adds 2 to the qualifiers. A
    // number given for "key" is taken as the code itself, and explicit "qualifiers" pass through
    // unchanged: "Enter" with 4 gives code 13 with 4.
    const struct {
        PanelStep::Kind kind;
        int code, qualifiers;
    } expected[] = {{PanelStep::key, 9, 2},       {PanelStep::key, 27, 0},
                    {PanelStep::key, 13, 4},      {PanelStep::mouseButton, 1, 0},
                    {PanelStep::mouseMove, 0, 0}, {PanelStep::activate, 0, 0},
                    {PanelStep::idle, 3, 0},      {PanelStep::close, 0, 0}};
    for (std::size_t i = 0; i < part->steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(part->steps[i].kind, expected[i].kind);
        EXPECT_EQ(part->steps[i].code, expected[i].code);
        EXPECT_EQ(part->steps[i].qualifiers, expected[i].qualifiers);
    }
    // Only the mouse steps carry a position, so only steps 3 and 4 have their "at" pairs compared.
    EXPECT_EQ(part->steps[3].mouse, (std::array<int, 2>{3, 4}));
    EXPECT_EQ(part->steps[4].mouse, (std::array<int, 2>{5, 6}));
    EXPECT_EQ(part->steps[7].result, 2);
    // The second part sets neither field, so it shows the defaults: refuseOpen false and
    // closeResult 1.
    const std::optional<PanelScriptPart> plain = script.take();
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->refuseOpen);
    EXPECT_EQ(plain->closeResult, 1);

    const struct {
        const char* step;
        const char* error;
    } bad[] = {
        {R"({"key": "Space"})", "key: expected one of"},
        {R"({"mouseButton": 1})", "at: expected"},
        {R"({"idle": 0})", "idle: expected"},
        {R"({"key": 9, "shift": 1})", "shift: expected"},
    };
    // Each bad step is wrapped in a one-step part of an otherwise valid script, so any fault can
    // only come from that step.
    for (const auto& b : bad) {
        SCOPED_TRACE(b.step);
        try {
            PanelScript::parse(
                std::string(R"({"panels": [{"title": "T", "steps": [)") + b.step + "]}]}",
                "bad.json");
            ADD_FAILURE() << "read without a fault";
        } catch (const FieldError& fault) {
            EXPECT_THAT(fault.what(), HasSubstr(b.error));
        }
    }
}

TEST(PanelScript, AnEditedEnvelopeHoldsNoMoreChannelsThanItsBlockCanGiveBack) {
    // Builds an envelope answer with count channels. The first channel holds one key, [0, 1], and
    // the rest are empty, so only the number of channels varies between the two scripts.
    const auto script = [](int count) {
        std::string channels = "[[0, 1]]";
        for (int c = 1; c < count; ++c) channels += ", []";
        return R"({"panels": [{"title": "T", "steps": [{"envelopeEditor": {"answer": 1, "keys": )"
               R"({"channels": [)" +
               channels + "]}}}]}]}";
    };
    PanelScript held = PanelScript::parse(script(16), "held.json");
    EXPECT_EQ(held.take()->steps.at(0).editorAnswer.keys->size(), 16u);
    try {
        PanelScript::parse(script(17), "past.json");
        ADD_FAILURE() << "read without a fault";
    } catch (const FieldError& fault) {
        // The whole message is compared, not a substring, so both the file name and the full field
        // path are pinned.
        EXPECT_STREQ(fault.what(),
                     "past.json: panels[0].steps[0].envelopeEditor.keys.channels: expected at most "
                     "the 16 channels an envelope holds");
    }
}

}  // namespace
