// A VelaWater panel opened through the loaded module, and what its enveloped fields show: each
// value field ghosted exactly while its working envelope exists, and the instance taking the
// envelope from its "E" button on OK and keeping its own on Cancel.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/light/effect_panel_fixture.h"

using Lines = std::vector<std::string>;
using Channels = std::vector<EnvelopeChannel>;

// One value field and its "E" button.
struct EnvelopedFieldCase {
    const char* field;
    int buttonNth;
    Lines withEnvelope;   // a block whose envelope for the field exists
    Lines afterRemoving;  // that block once the envelope is removed
    Lines plain;          // a block without it
    Channels keys;        // what the editor answers for the plain block
    Lines afterAdding;    // the plain block with those keys
    std::string editorTitle;
    std::vector<std::string> channelNames;
    std::pair<float, float> limits;  // every channel's
};

class WaterPanelFixture : public EffectPanelFixture {
protected:
    WaterPanelFixture(const char* handlerClass, const char* interfaceClass, const char* server,
                      int version, const char* title)
        : EffectPanelFixture(handlerClass, interfaceClass, server, version, title, "VelaWater") {}

    void* instanceFrom(const Lines& block) {
        void* instance = create();
        load(instance, block);
        EXPECT_EQ(saved(instance), block);
        return instance;
    }
    // A step that notes the field's mode and its button's value while the panel is open.
    PanelStep note(const EnvelopedFieldCase& c, std::vector<std::pair<int, int>>& seen) {
        return PanelStep::calling([this, &c, &seen](PanelServices&, PanelId) {
            seen.emplace_back(control(c.field).state,
                              static_cast<int>(control("E", c.buttonNth).integer));
        });
    }
    // The instance's envelopes are the only ones alive, and only they hold the host's envelopes.
    std::pair<int, std::size_t> held() const {
        return {host.globals.acquires(envelopeHandlerGlobal) -
                    host.globals.releases(envelopeHandlerGlobal),
                host.envelopes.alive().size()};
    }

    // Help and About in the bottom margin the panel had after the comment, which it keeps.
    void expectHelpAndAboutBelowTheComment() {
        const PanelControl& comment = control("User comment:");
        const int h = comment.frame.y + comment.frame.height + 40;
        const PanelControl& help = control("Help");
        EXPECT_EQ(help.frame.x, 100);
        EXPECT_EQ(help.frame.y, h - help.hot.height - 11);
        EXPECT_EQ(control("About").frame.x, help.hot.width + 115);
        EXPECT_EQ(control("About").frame.y, help.frame.y);
        EXPECT_EQ(panel().height(), h);
    }

    void expectEnvelopedField(const EnvelopedFieldCase& c) {
        SCOPED_TRACE(c.field);
        for (const bool ok : {true, false}) {
            SCOPED_TRACE(ok ? "removed, OK" : "removed, Cancel");
            void* instance = instanceFrom(c.withEnvelope);
            const auto before = held();
            std::vector<std::pair<int, int>> seen;
            EXPECT_EQ(
                openPanel(instance, {note(c, seen), editorAnswers(-1),
                                     PanelStep::pressing(ControlRef::labelled("E", c.buttonNth)),
                                     note(c, seen), ok ? PanelStep::ok() : PanelStep::cancel()}),
                activateOK);
            EXPECT_THAT(
                seen, ::testing::ElementsAre(std::pair(drawGhosted, 1), std::pair(drawNormal, 0)));
            EXPECT_EQ(saved(instance), ok ? c.afterRemoving : c.withEnvelope);
            EXPECT_EQ(held().first, before.first);
            EXPECT_EQ(held().second, ok ? before.second - 1 : before.second);
            destroy(instance);
        }
        {
            SCOPED_TRACE("added, OK");
            void* instance = instanceFrom(c.plain);
            std::vector<std::pair<int, int>> seen;
            EXPECT_EQ(
                openPanel(instance, {note(c, seen), PanelStep::editorAnswers(1, c.keys),
                                     PanelStep::pressing(ControlRef::labelled("E", c.buttonNth)),
                                     note(c, seen), PanelStep::ok()}),
                activateOK);
            EXPECT_THAT(
                seen, ::testing::ElementsAre(std::pair(drawNormal, 0), std::pair(drawGhosted, 1)));
            EXPECT_EQ(saved(instance), c.afterAdding);
            const auto& edits = host.envelopes.edits();
            ASSERT_FALSE(edits.empty());
            EXPECT_EQ(edits.back().title, c.editorTitle);
            std::vector<std::string> names;
            for (const auto& channel : edits.back().channels) {
                names.push_back(channel.name);
                EXPECT_EQ(std::pair(channel.minimum, channel.maximum), c.limits) << channel.name;
            }
            EXPECT_EQ(names, c.channelNames);
            destroy(instance);
        }
    }
};
