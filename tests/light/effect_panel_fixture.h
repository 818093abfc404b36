// An effect's panel opened through its loaded module on an instance the stand-in host made, its
// user played by a script, and the instance's settings block saved before and after.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/loader.h"
#include "host/panels.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "library/panel_services.h"
#include "tests/loaded_handler.h"

// Envelope blocks carry the number of the envelope that wrote them; a block is compared with it
// taken out, since which number a copy gets is the host's business.
inline std::vector<std::string> withoutEnvelopeLabels(std::vector<std::string> lines) {
    const std::string tag = "VelaEnvelope ";
    for (std::string& line : lines) {
        if (line.rfind(tag, 0) != 0) continue;
        const std::size_t end = line.find(' ', tag.size());
        line = tag + "#" + (end == std::string::npos ? "" : line.substr(end));
    }
    return lines;
}

// The same in a binary block, where the number follows the envelope's tag.
inline std::vector<std::uint8_t> withoutEnvelopeLabels(std::vector<std::uint8_t> bytes) {
    for (std::size_t i = 0; i + 8 <= bytes.size(); ++i) {
        if (std::memcmp(&bytes[i], "VENV", 4) == 0) std::fill_n(bytes.begin() + i + 4, 4, 0);
    }
    return bytes;
}

// An envelope's text block of one channel, its label left out as a saved block is compared.
// Loading it takes the label # as 0.
inline std::vector<std::string> envelopeLines(const std::vector<std::pair<int, double>>& keys) {
    std::vector<std::string> lines{"VelaEnvelope # 1", std::to_string(keys.size())};
    for (const auto& [time, value] : keys) {
        char text[64];
        std::snprintf(text, sizeof text, "%d %.17g", time, value);
        lines.push_back(text);
    }
    return lines;
}

inline std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline PanelStep press(const char* label, int nth = 1) {
    return PanelStep::pressing(ControlRef::labelled(label, nth));
}

class EffectPanelFixture : public ::testing::Test {
protected:
    // The handler's class and version; the interface's class; the panel's title; the module that
    // serves them.
    EffectPanelFixture(const char* handlerClass, const char* interfaceClass, const char* server,
                       int version, const char* title, const char* moduleName = "VelaLight")
        : module(moduleName),
          handlerClass(handlerClass),
          interfaceClass(interfaceClass),
          server(server),
          version(version),
          title(title) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            activateLoadedHandler(module, handlerClass, server, version, table));
        const auto take = [&](const auto& slots) {
            calls = {slots.create, slots.destroy, slots.load, slots.save};
        };
        const std::string kind = handlerClass;
        if (kind == imageFilterHandlerClass) {
            take(table.imageFilter);
        } else if (kind == pixelFilterHandlerClass) {
            take(table.pixelFilter);
        } else if (kind == displacementHandlerClass) {
            take(table.displacement);
        } else {
            take(table.shader);
        }
    }
    void TearDown() override {
        EXPECT_THAT(host.panels.errors(), ::testing::ElementsAre());
        EXPECT_EQ(host.panels.script.partsLeft(), 0u);
        expectNothingLeft(host);
    }

    void* create() {
        void* instance = calls.create();
        EXPECT_NE(instance, nullptr);
        return instance;
    }
    void destroy(void* instance) { calls.destroy(instance); }
    void load(void* instance, std::vector<std::string> lines) {
        for (std::string& line : lines) {
            if (line.rfind("VelaEnvelope # ", 0) == 0) line.replace(13, 1, "0");
        }
        TextLoadStream block(std::move(lines));
        calls.load(instance, block.record());
    }
    std::vector<std::string> saved(void* instance) {
        TextSaveStream block;
        calls.save(instance, block.record());
        return withoutEnvelopeLabels(block.lines());
    }
    std::vector<std::uint8_t> savedBinary(void* instance) {
        BinarySaveStream block;
        calls.save(instance, block.record());
        return block.bytes();
    }
    void loadBinary(void* instance, const std::vector<std::uint8_t>& bytes) {
        BinaryLoadStream block(bytes);
        calls.load(instance, block.record());
    }

    // The panel opened on the instance, its user playing these steps (a close among them).
    int openPanel(void* instance, std::vector<PanelStep> steps) {
        host.panels.script.add({title, std::move(steps)});
        return module.activate(interfaceClass, server, 2, StandInHost::globalFunc(), instance);
    }
    // The About button pressed, then the rest of the user's steps on the panel; the About
    // panel, which opens over it, is closed with Esc. Answers the About panel's title, or "" when
    // none opened.
    std::string aboutShownWhile(void* instance, std::vector<PanelStep> after) {
        std::string aboutTitle;
        PanelScriptPart about;
        about.opening = 2;
        about.steps = {PanelStep::calling([&aboutTitle](PanelServices& services, PanelId id) {
                           aboutTitle = services.find(id)->title;
                       }),
                       PanelStep::typing(27)};
        after.insert(after.begin(), press("About"));
        host.panels.script.add({title, std::move(after)});
        host.panels.script.add(std::move(about));
        EXPECT_EQ(module.activate(interfaceClass, server, 2, StandInHost::globalFunc(), instance),
                  activateOK);
        return aboutTitle;
    }
    // A control of the panel opened last, as it was when the panel closed.
    PanelControl& control(const char* label, int nth = 1) {
        PanelRecord* panel = host.panels.titled(title);
        PanelControl* found = panel != nullptr
                                  ? host.panels.control(*panel, ControlRef::labelled(label, nth))
                                  : nullptr;
        if (found == nullptr) {
            ADD_FAILURE() << "no control " << label << " #" << nth;
            static PanelControl none{};
            return none;
        }
        return *found;
    }
    PanelRecord& panel() {
        PanelRecord* found = host.panels.titled(title);
        if (found == nullptr) {
            ADD_FAILURE() << "no panel " << title;
            static PanelRecord none{};
            return none;
        }
        return *found;
    }
    // Where the field itself starts: the frame's x past the label.
    int fieldX(const char* label, int nth = 1) {
        const PanelControl& c = control(label, nth);
        return c.frame.x + c.labelWidth;
    }
    // The Help and About row in the bottom margin of a panel of height h, which it keeps.
    void expectHelpAndAboutRow(int h) {
        const PanelControl& help = control("Help");
        const PanelControl& about = control("About");
        EXPECT_EQ(help.frame.x, 100);
        EXPECT_EQ(help.frame.y, h - help.hot.height - 11);
        EXPECT_EQ(about.frame.x, help.hot.width + 115);
        EXPECT_EQ(about.frame.y, help.frame.y);
        EXPECT_EQ(panel().height(), h);
    }
    // The page the Help button asked for, as the launcher's error names it (no shell opens
    // a page that does not exist).
    bool helpAskedFor(const std::string& page) const {
        for (const auto& message : host.messages.messages()) {
            if (message.text.find("helpfiles\\" + page + "'") != std::string::npos) return true;
        }
        return false;
    }

    StandInHost host;
    Module module;
    HandlerTable table{};
    struct {
        void* (*create)();
        void (*destroy)(void*);
        int (*load)(void*, const LoadStream*);
        int (*save)(void*, const SaveStream*);
    } calls{};
    const char* handlerClass;
    const char* interfaceClass;
    const char* server;
    int version;
    const char* title;
};

inline PanelStep set(const char* label, StepValue value, int nth = 1) {
    return PanelStep::setValue(ControlRef::labelled(label, nth), std::move(value));
}
inline PanelStep set(const char* label, double value, int nth = 1) {
    return set(label, StepValue::of(value), nth);
}
inline PanelStep set(const char* label, const std::string& text, int nth = 1) {
    return set(label, StepValue::of(text), nth);
}
// The next envelope edit answers answer, leaving one channel with these keys.
inline PanelStep editorAnswers(int answer, std::vector<EnvelopeKey> keys = {}) {
    if (keys.empty()) return PanelStep::editorAnswers(answer);
    return PanelStep::editorAnswers(answer, std::vector<EnvelopeChannel>{keys});
}
// The steps, then the close that ends them.
inline std::vector<PanelStep> thenClosing(std::vector<PanelStep> steps, PanelStep close) {
    steps.push_back(std::move(close));
    return steps;
}
