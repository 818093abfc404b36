// What the material shaders' tests share: VelaMatter loaded into a stand-in host that serves a
// small scene (a camera, two lights, a ball), settings blocks written word by word, and a probe
// service that says a probe is in flight.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/loader.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "landscape/probe_service.h"
#include "library/settings_io.h"
#include "tests/host/shader_sample.h"
#include "tests/matter/crossings_module.h"

// A binary settings block, built in the order a shader's save writes it.
class Block {
public:
    Block& word(int value) {
        writeWord(value, out.record());
        return *this;
    }
    Block& real(float value) {
        writeWord(value, out.record());
        return *this;
    }
    Block& comment(int length, const char* text = "") {
        writeComment(text, length, out.record());
        return *this;
    }
    std::vector<unsigned char> bytes() const { return out.bytes(); }

private:
    BinarySaveStream out;
};

// The first n bytes of a block: a block cut short.
inline std::vector<unsigned char> firstBytes(const std::vector<unsigned char>& block,
                                             std::size_t n) {
    return {block.begin(), block.begin() + static_cast<long>(n)};
}

// Put in place of the served probe service: a probe is in flight.
inline bool probeAlwaysActive() {
    return true;
}
inline ProbeService probingService = {nullptr, probeAlwaysActive, nullptr};

struct MatterTest : ::testing::Test {
    // The camera at (0, 1, -4); "Key" lights from in front, "Fill" (flag value 2) is skipped by
    // diffuse effects; the ambient is a dim blue.
    static constexpr const char* sceneText = R"({
        "frame": {"width": 2, "height": 2},
        "ambient": [0.1, 0.2, 0.4],
        "surfaces": [{"name": "Plain"}],
        "items": [
            {"type": "camera", "name": "Camera", "position": [0, 1, -4]},
            {"type": "light", "name": "Key", "position": [0, 5, -5]},
            {"type": "light", "name": "Fill", "position": [0, -5, 5], "flags": 2},
            {"type": "object", "name": "Ball", "shape": "sphere", "surface": "Plain"}]})";

    StandInHost host;
    Module matter{"VelaMatter"};
    ServedScene scene{host, sceneText};

    ItemId ball() const { return scene.item("Ball"); }
    // Each "EnvelopeHandler", "LW Item Info" and "LW Light Info 2" acquire has its release.
    void expectBalanced() const {
        for (const char* name : {"EnvelopeHandler", "LW Item Info", "LW Light Info 2"}) {
            EXPECT_EQ(host.globals.acquires(name), host.globals.releases(name)) << name;
        }
    }
};

// A Global of the tests' own module of the material shaders; null when it does not serve it.
template <class Table>
const Table* testGlobalOf(const Module& module, const char* name) {
    GlobalServiceRecord record{name, nullptr};
    module.activate(globalClass, name, 1, StandInHost::globalFunc(), &record);
    return static_cast<const Table*>(record.data);
}

inline const MatterCrossings* crossingsOf(const Module& module) {
    return testGlobalOf<MatterCrossings>(module, matterCrossingsGlobal);
}

// Evaluates the sample through the shader while one of its module's preview swatches paints.
inline void evaluateInPreview(const Module& module, const LoadedShader& shader,
                              ShadingSample& sample) {
    const MatterPreview* preview = testGlobalOf<MatterPreview>(module, matterPreviewGlobal);
    ASSERT_NE(preview, nullptr);
    preview->evaluateWhilePainting(shader.callbacks().evaluate, shader.instance(), &sample);
}

// Bytes equal as blocks, shown as such when they differ.
inline void expectSameBlock(const std::vector<unsigned char>& got,
                            const std::vector<unsigned char>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(std::memcmp(got.data(), expected.data(), got.size()), 0);
}
