// The material demos of examples/, rendered small: each renders without a fault of the host's
// checks, and its shaders change the picture the host alone would make.
#include <gtest/gtest.h>

#include <string>

#include "host/renderer.h"
#include "host/scene.h"
#include "host/stand_in_host.h"

namespace {

struct Render {
    FrameBuffers frame;
    RenderLog log;
};

// Shrinks each demo to 64 by 36. Without shaders, every surface's shader list is emptied to give
// the host-only picture.
Render renderSmall(const std::string& name, bool withShaders) {
    StandInHost host;
    Scene scene = loadScene(std::string(VELA_EXAMPLES_DIR) + "/" + name);
    scene.width = 64;
    scene.height = 36;
    if (!withShaders) {
        for (Surface& surface : scene.surfaces) surface.shaders.clear();
    }
    Renderer renderer(scene, host);
    FrameBuffers frame = renderer.renderFrame(scene.firstFrame);
    return {std::move(frame), renderer.log()};
}

TEST(MatterExamples, EachDemoRendersAndItsShadersShow) {
    for (const char* name : {"metal.json", "glass.json", "glass_frosted.json", "edge.json"}) {
        SCOPED_TRACE(name);
        const Render shaded = renderSmall(name, true);
        EXPECT_TRUE(shaded.log.errors.empty()) << shaded.log.errors.front();
        EXPECT_TRUE(shaded.log.notes.empty());
        const Render plain = renderSmall(name, false);
        int differing = 0;
        for (int y = 0; y < 36; ++y) {
            for (int x = 0; x < 64; ++x) {
                const std::uint8_t* a = shaded.frame.pixel(x, y);
                const std::uint8_t* b = plain.frame.pixel(x, y);
                if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) ++differing;
            }
        }
        // At least 65 pixels, more than one row's width, must differ for the shaders to count as
        // showing.
        EXPECT_GT(differing, 64);
    }
}

}  // namespace
