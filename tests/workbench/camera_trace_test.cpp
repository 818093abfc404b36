// The crossing list the two camera-ray shaders keep. A module's list cannot be seen from outside
// it, so the shaders' sources are linked into this program, and the list they write is its own.
#include <gtest/gtest.h>

#include "host/stand_in_host.h"
#include "tests/host/shader_sample.h"
#include "water/crossing_list.h"
#include "workbench/workbench.h"

namespace {

// For each of the two shaders, one evaluated sample leaves exactly one entry in the shared
// crossing list. The entry is keyed by pixel and world position and holds the traced direction,
// the camera's position as origin, and zero blur, angle and samples. A newTime at a new time
// empties the list.
TEST(CameraTrace, EachSampleRecordsItsRayAndEachNewTimeEmptiesTheList) {
    StandInHost host;
    const ServedScene scene(host, R"({"frame": {"width": 360, "height": 180},
        "surfaces": [{"name": "Screen"}],
        "items": [{"type": "camera", "name": "Camera", "position": [1, 2, 3]},
                  {"type": "object", "name": "Card", "shape": "card", "surface": "Screen"}]})");
    // Both shaders write the same list, so the newTime at the end of each pass must empty it
    // before the next shader's count of 1 can hold.
    for (ActivateFunc* activate : {activateWrapAroundHandler, activateDistortionHandler}) {
        ShaderHandler shader{};
        ASSERT_EQ(activate(2, StandInHost::globalFunc(), &shader, nullptr), 0);
        void* instance = shader.create();
        ASSERT_NE(instance, nullptr);
        // The first newTime sets up the frame before any sample is evaluated.
        shader.newTime(instance, 1, 0.0);
        RayStubs rays;
        ShadingSample s = makeSample(
            {.pixelX = 90, .pixelY = 90, .worldPosition = {2, 2, 4}, .object = scene.item("Card")});
        shader.evaluate(instance, &s);
        ASSERT_EQ(rays.calls.size(), 1u);
        const Vector& traced = rays.calls[0].direction;

        EXPECT_EQ(CrossingList::count(), 1);
        double direction[3], origin[3];
        // Starting at 9 shows that find really wrote the zeros.
        unsigned char blur = 9;
        float angle = 9;
        int samples = 9;
        ASSERT_TRUE(
            CrossingList::find(90, 90, s.worldPosition, direction, origin, &blur, &angle, &samples))
            << "keyed by the sample's position";
        EXPECT_EQ(direction[0], traced.x);
        EXPECT_EQ(direction[1], traced.y);
        EXPECT_EQ(direction[2], traced.z);
        EXPECT_EQ(origin[0], 1.0) << "from the camera";
        EXPECT_EQ(origin[1], 2.0);
        EXPECT_EQ(origin[2], 3.0);
        EXPECT_EQ(blur, 0);
        EXPECT_EQ(angle, 0);
        EXPECT_EQ(samples, 0);

        shader.newTime(instance, 2, 0.1);
        EXPECT_EQ(CrossingList::count(), 0);
        shader.destroy(instance);
    }
}

}  // namespace
