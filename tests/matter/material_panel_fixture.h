// What the material panels' tests share: a panel of VelaMatter opened on an instance loaded from a
// byte-exact block, a panel step that paints the 75-pixel preview swatch as the host would and
// keeps what it painted, and a second GlobalFunc with a ledger of its own.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "host/panels.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "library/settings_io.h"
#include "tests/host/shader_sample.h"
#include "tests/light/effect_panel_fixture.h"

using Pixel = std::array<int, 3>;
constexpr int swatchSize = 75;

// What the swatch painted in one paint, row by row from its top left.
struct Paint {
    std::vector<Pixel> pixels;
    // By offset from the swatch's centre.
    Pixel at(int dx, int dy) const {
        return pixels.at((swatchSize / 2 + dy) * swatchSize + swatchSize / 2 + dx);
    }
};

inline PanelStep paintInto(Paint& paint) {
    return PanelStep::calling([&paint](PanelServices& services, PanelId id) {
        PanelRecord& record = *services.find(id);
        PanelControl& area = *services.control(record, ControlRef::labelled("Preview:"));
        services.clearLogs();
        services.paintControl(record, area);
        paint.pixels.assign(swatchSize * swatchSize, Pixel{-1, -1, -1});
        int calls = 0;
        for (const DrawCall& call : services.drawing()) {
            if (call.kind != DrawCall::pixel) continue;
            ++calls;
            const int x = call.x - area.hot.x, y = call.y - area.hot.y;
            ASSERT_TRUE(x >= 0 && x < swatchSize && y >= 0 && y < swatchSize);
            paint.pixels[y * swatchSize + x] = {call.a, call.b, call.c};
        }
        EXPECT_EQ(calls, swatchSize * swatchSize);
    });
}

// A scene whose item and light tables the host serves: a camera and one light.
constexpr char litScene[] = R"({
    "frame": {"width": 2, "height": 2},
    "items": [{"type": "camera", "name": "Camera", "position": [0, 0, -4]},
              {"type": "light", "name": "Key", "position": [0, 5, -5]}]})";

// The stand-in's globals behind another GlobalFunc than the one the handler was given, keeping
// count of the tables acquired through it and not yet released through it.
struct SecondLookup {
    static inline std::map<std::string, int> held;
    static void* globalFunc(const char* name, int use) {
        void* answer = StandInHost::globalFunc()(name, use);
        if (answer != nullptr && use == globalAcquire) ++held[name];
        if (use == globalRelease) --held[name];
        return answer;
    }
};

using Bytes = std::vector<std::uint8_t>;
using Channels = std::vector<EnvelopeChannel>;

class MaterialPanelTest : public EffectPanelFixture {
protected:
    MaterialPanelTest(const char* server, const char* title)
        : EffectPanelFixture(shaderHandlerClass, shaderInterfaceClass, server, 2, title,
                             "VelaMatter") {}

    // Each envelope's present flag and, for one with keys, its block: an empty one is none.
    void writeEnvelopes(std::initializer_list<const Channels*> envelopes, BinarySaveStream& out) {
        for (const Channels* keys : envelopes) {
            writeWord(keys->empty() ? 0 : 1, out.record());
            if (keys->empty()) continue;
            const EnvelopeHandle envelope = host.envelopes.create(*keys);
            host.envelopes.save(envelope, out.record());
            host.envelopes.destroy(envelope);
        }
    }
    void* instanceWith(const Bytes& block) {
        void* instance = create();
        loadBinary(instance, block);
        EXPECT_EQ(savedBytes(instance), block);
        return instance;
    }
    Bytes savedBytes(void* instance) { return withoutEnvelopeLabels(savedBinary(instance)); }

    // Opens the panel through SecondLookup, the handler having been given the stand-in's own
    // GlobalFunc: the preview takes its two tables through the panel's lookup and gives them
    // back through it.
    void expectPreviewTablesThroughSecondLookup(void* instance) {
        SecondLookup::held.clear();
        std::map<std::string, int> heldWhileOpen;
        const PanelStep look = PanelStep::calling(
            [&heldWhileOpen](PanelServices&, PanelId) { heldWhileOpen = SecondLookup::held; });
        host.panels.script.add({title, {PanelStep::drawPanel(), look, PanelStep::cancel()}});
        EXPECT_EQ(module.activate(interfaceClass, server, 2, SecondLookup::globalFunc, instance),
                  activateOK);
        for (const char* name : {"LW Item Info", "LW Light Info 2"}) {
            EXPECT_EQ(heldWhileOpen[name], 1) << name << " while the panel is open";
            EXPECT_EQ(SecondLookup::held[name], 0) << name;
        }
    }

    // Controls by their number in the panel, from 1.
    PanelControl& number(int n) { return *host.panels.control(panel(), ControlRef::at(n - 1)); }

    // What each envelope edit was handed, as "title: channel min..max ...".
    std::vector<std::string> editorDescriptions() const {
        std::vector<std::string> described;
        for (const EnvelopeHandler::EditRecord& edit : host.envelopes.edits()) {
            std::string text = edit.title + ":";
            for (const auto& channel : edit.channels) {
                char limits[64];
                std::snprintf(limits, sizeof limits, " %s %g..%g", channel.name.c_str(),
                              channel.minimum, channel.maximum);
                text += limits;
            }
            described.push_back(text);
        }
        return described;
    }
};

inline PanelStep pressNumber(int number) {
    return PanelStep::pressing(ControlRef::at(number - 1));
}
inline PanelStep setNumber(int number, StepValue value) {
    return PanelStep::setValue(ControlRef::at(number - 1), std::move(value));
}
inline PanelStep setNumber(int number, double value) {
    return setNumber(number, StepValue::of(value));
}
// A choice's item by its text.
inline PanelStep setNumber(int number, const char* item) {
    return setNumber(number, StepValue::of(std::string(item)));
}
