// The probe service and the Stain marker, through the modules that serve them: the table comes
// from the host's global lookup, the Stain from its handler activation, and the host's shade
// function is a small stand-in scene of one card along the probe ray.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "host/loader.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "landscape/probe_service.h"

namespace {

// ---- The scene the fake shade function answers for ----------------------------------------

struct Card {
    double distance;           // along the probe ray
    const ShaderHandler* stain;  // the card's marker, or none
    void* instance;
};

std::optional<Card> card;
const ProbeService* service = nullptr;
int shadeCalls = 0;
bool activeInsideShade = false;
double lastDirection[3] = {};

double shadeCard(const double* /*position*/, const double* direction, ShadingSample* sample) {
    ++shadeCalls;
    std::memcpy(lastDirection, direction, sizeof lastDirection);
    activeInsideShade = service != nullptr && service->probeActive();
    if (!card) return -1.0;
    if (card->stain != nullptr) card->stain->evaluate(card->instance, sample);
    return card->distance;
}

const ProbeService* servedTable(StandInHost& host) {
    return static_cast<const ProbeService*>(
        host.globals.lookup("VelaTools_Services", globalTransient));
}

ShaderHandler stainHandler(const Module& module) {
    HandlerTable table{};
    EXPECT_EQ(module.activate("ShaderHandler", "VelaTools_Stain", 2, StandInHost::globalFunc(),
                              &table),
              0);
    return table.shader;
}

class ProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        card.reset();
        shadeCalls = 0;
        activeInsideShade = false;
    }
    void TearDown() override { service = nullptr; }
};

// ---- Probe --------------------------------------------------------------------------------

TEST_F(ProbeTest, AnswersWhetherAMarkedSurfaceLiesBeforeTheTarget) {
    StandInHost host;
    Module landscape("VelaLandscape");
    service = servedTable(host);
    ASSERT_NE(service, nullptr);
    const ShaderHandler stain = stainHandler(landscape);
    void* marker = stain.create();
    ASSERT_NE(marker, nullptr);

    const double from[3] = {0, 0, 0};
    const double to[3] = {0, 3, 4};  // 5 away
    struct Case {
        const char* what;
        std::optional<Card> card;
        bool answer;
        float out;  // what out holds afterwards; it starts at -7
    };
    const Case cases[] = {
        {"marked card before the target", Card{2.0, &stain, marker}, true, -7.0f},
        {"marked card beyond the target", Card{6.5, &stain, marker}, false, 6.5f},
        {"marked card at the target", Card{5.0, &stain, marker}, false, 5.0f},
        {"unmarked card before the target", Card{2.0, nullptr, nullptr}, false, 2.0f},
        {"nothing hit", std::nullopt, false, -7.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        card = c.card;
        float out = -7.0f;
        EXPECT_EQ(service->probe(from, shadeCard, to, &out), c.answer);
        EXPECT_EQ(out, c.out);
        EXPECT_TRUE(activeInsideShade);
        EXPECT_FALSE(service->probeActive());
        EXPECT_DOUBLE_EQ(lastDirection[0], 0.0);
        EXPECT_DOUBLE_EQ(lastDirection[1], 0.6);
        EXPECT_DOUBLE_EQ(lastDirection[2], 0.8);
    }
    // The hit flag is cleared by every probe, not by the marker: a later unmarked hit is no hit.
    card = Card{2.0, nullptr, nullptr};
    EXPECT_FALSE(service->probe(from, shadeCard, to, nullptr));
    stain.destroy(marker);
}

TEST_F(ProbeTest, BadArgumentsAndCoincidentPointsAnswerFalseWithoutShading) {
    StandInHost host;
    Module landscape("VelaLandscape");
    service = servedTable(host);
    ASSERT_NE(service, nullptr);
    const double point[3] = {1, 2, 3};
    float out = -7.0f;
    EXPECT_FALSE(service->probe(nullptr, shadeCard, point, &out));
    EXPECT_FALSE(service->probe(point, nullptr, point, &out));
    EXPECT_FALSE(service->probe(point, shadeCard, nullptr, &out));
    EXPECT_FALSE(service->probe(point, shadeCard, point, &out));
    EXPECT_EQ(shadeCalls, 0);
    EXPECT_EQ(out, -7.0f);
}

// ---- Serving modules ----------------------------------------------------------------------

TEST_F(ProbeTest, EitherModulesStainMarksForTheTableTheOtherServes) {
    for (const bool waterServes : {true, false}) {
        SCOPED_TRACE(waterServes ? "VelaWater serves" : "VelaLandscape serves");
        StandInHost host;
        // The first module loaded answers the global for the whole run.
        std::optional<Module> water, landscape;
        if (waterServes) water.emplace("VelaWater");
        landscape.emplace("VelaLandscape");
        if (!waterServes) water.emplace("VelaWater");
        const Module& marking = waterServes ? *landscape : *water;

        service = servedTable(host);
        ASSERT_NE(service, nullptr);
        GlobalServiceRecord record{"VelaTools_Services", nullptr};
        const Module& serving = waterServes ? *water : *landscape;
        ASSERT_EQ(serving.activate("Global", "VelaTools_Services", 1, StandInHost::globalFunc(),
                                   &record),
                  0);
        EXPECT_EQ(record.data, service);  // the same table at every ask

        const ShaderHandler stain = stainHandler(marking);
        void* marker = stain.create();
        card = Card{1.0, &stain, marker};
        const double from[3] = {0, 0, 0};
        const double to[3] = {0, 0, 2};
        EXPECT_TRUE(service->probe(from, shadeCard, to, nullptr));
        stain.destroy(marker);
    }
}

TEST_F(ProbeTest, NoServingModuleLeavesTheStainHarmless) {
    StandInHost host;
    Module landscape("VelaLandscape");
    host.globals.withdraw("VelaTools_Services");
    const ShaderHandler stain = stainHandler(landscape);
    void* marker = stain.create();
    ShadingSample sample{};
    sample.color[0] = 0.25;
    ShadingSample before = sample;
    stain.evaluate(marker, &sample);
    EXPECT_EQ(std::memcmp(&sample, &before, sizeof sample), 0);
    stain.destroy(marker);
}

TEST_F(ProbeTest, AnUnloadedModuleServesNoMore) {
    StandInHost host;
    {
        Module landscape("VelaLandscape");
        EXPECT_NE(servedTable(host), nullptr);
    }
    EXPECT_EQ(servedTable(host), nullptr);
    Module water("VelaWater");
    EXPECT_NE(servedTable(host), nullptr);
}

// ---- Stain callbacks and settings ---------------------------------------------------------

TEST(Stain, DescriptionNamesTheServingModule) {
    StandInHost host;
    for (const char* name : {"VelaLandscape", "VelaWater"}) {
        Module module(name);
        const ShaderHandler stain = stainHandler(module);
        void* marker = stain.create();
        EXPECT_EQ(std::string(stain.description(marker)), std::string(name) + " Stain");
        EXPECT_EQ(stain.flags(marker), 0);
        EXPECT_EQ(stain.newTime(marker, 3, 0.125), 0);
        EXPECT_EQ(stain.init(marker), 0);
        stain.cleanup(marker);
        stain.destroy(marker);
    }
}

TEST(Stain, TheCommentIsOne256ByteRecordCutTo255Characters) {
    StandInHost host;
    Module landscape("VelaLandscape");
    const ShaderHandler stain = stainHandler(landscape);
    void* marker = stain.create();

    // A comment longer than a record: only the first 255 characters and a NUL are kept.
    std::vector<unsigned char> longBlock(256, 'x');
    BinaryLoadStream longLoad(longBlock);  // no NUL at all: all 256 characters are the comment
    EXPECT_EQ(stain.load(marker, longLoad.record()), 0);
    BinarySaveStream saved;
    EXPECT_EQ(stain.save(marker, saved.record()), 0);
    ASSERT_EQ(saved.writes().size(), 1u);
    EXPECT_EQ(saved.writes()[0].count, 256);
    EXPECT_EQ(std::string(saved.bytes().begin(), saved.bytes().end() - 1), std::string(255, 'x'));
    EXPECT_EQ(saved.bytes().back(), 0);

    // A round trip through the text stream, and a copy that outlives its source.
    std::vector<unsigned char> shortBlock(256, 0);
    std::memcpy(shortBlock.data(), "wet moss", 8);
    BinaryLoadStream shortLoad(shortBlock);
    stain.load(marker, shortLoad.record());
    void* copy = stain.create();
    EXPECT_EQ(stain.copy(marker, copy), 0);
    stain.destroy(marker);
    TextSaveStream text;
    stain.save(copy, text.record());
    ASSERT_EQ(text.writes().size(), 1u);
    EXPECT_EQ(text.writes()[0].count, 256);
    EXPECT_EQ(std::vector<unsigned char>(text.writes()[0].bytes), shortBlock);
    stain.destroy(copy);
    stain.destroy(nullptr);
}

}  // namespace
