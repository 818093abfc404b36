// The camera ray of a pixel over the stand-in host's scene queries: a parented, rotated camera
// against directions worked by hand, and what stays when the host lacks a service.
#include "library/pixel_camera.h"

#include <gtest/gtest.h>

#include <string>

#include "host/scene.h"
#include "host/scene_services.h"
#include "host/stand_in_host.h"

namespace {

// The rig turns the camera 45 degrees to the right and banks it 90 degrees; the camera adds
// another 45 degrees of heading and looks 30 degrees down. Summed, not composed: heading 90,
// pitch 30, bank 90.
constexpr char riggedScene[] = R"({
    "frame": {"width": 640, "height": 480},
    "items": [
        {"type": "light", "name": "Rig", "position": [0, 0, 0],
         "rotation": [0.7853981633974483, 0, 1.5707963267948966]},
        {"type": "camera", "name": "Camera", "parent": "Rig", "position": [1, 2, 3],
         "rotation": [0.7853981633974483, 0.5235987755982988, 0], "zoom": 1}
    ]
})";

struct PixelCameraTest : ::testing::Test {
    const LWItemInfo* itemInfo() const {
        return static_cast<const LWItemInfo*>(
            StandInHost::globalFunc()(itemInfoGlobal, globalTransient));
    }

    StandInHost host;
    Scene scene = parseScene(riggedScene, "rigged.json");
    SceneServices services{scene, host.globals};
};

void expectDirection(const Vector& d, double x, double y, double z) {
    EXPECT_NEAR(d.x, x, 1e-5);
    EXPECT_NEAR(d.y, y, 1e-5);
    EXPECT_NEAR(d.z, z, 1e-5);
}

TEST_F(PixelCameraTest, TurnsEachPixelsDirectionByTheRotationSummedOverTheParents) {
    PixelCamera camera;
    ASSERT_TRUE(camera.takeFrameSize(StandInHost::globalFunc()));
    ASSERT_TRUE(camera.takeCamera(StandInHost::globalFunc(), itemInfo(), 0.0));
    EXPECT_EQ(camera.frameWidth, 640);
    EXPECT_EQ(camera.frameHeight, 480);
    EXPECT_FLOAT_EQ(camera.aspect, 640.0f / 480.0f);
    EXPECT_FLOAT_EQ(camera.zoom, 1.0f);
    expectDirection(camera.position, 1, 2, 3);

    struct Case {
        const char* what;
        double x, y;
        Vector expected;
    };
    const Case cases[] = {
        // (0, 0, 1): pitched to (0, -1/2, 0.86603), then headed round to +x.
        {"the centre", 320, 240, {0.86603, -0.5, 0}},
        // (0, 1, 1): banked to (-1, 0, 1), pitched to (-1, -0.5, 0.86603), headed to
        // (0.86603, -0.5, 1), over its length of root 2.
        {"the top centre", 320, 0, {0.61237, -0.35355, 0.70711}},
        // (-4/3, 0, 1): banked to (0, -4/3, 1), pitched to (0, -1.65470, 0.19936), headed to
        // (0.19936, -1.65470, 0), over its length of 5/3.
        {"the middle of the left edge", 0, 240, {0.11962, -0.99282, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector d = camera.direction(c.x, c.y);
        expectDirection(d, c.expected.x, c.expected.y, c.expected.z);
    }
}

TEST_F(PixelCameraTest, WhatTheHostCannotGiveLeavesTheFrameAndAnUnturnedCamera) {
    PixelCamera camera;
    EXPECT_FALSE(camera.hasFrame());
    ASSERT_TRUE(camera.takeFrameSize(StandInHost::globalFunc()));
    ASSERT_TRUE(camera.takeCamera(StandInHost::globalFunc(), itemInfo(), 0.0));

    host.globals.setAbsent(sceneInfo2Global);
    EXPECT_FALSE(camera.takeFrameSize(StandInHost::globalFunc()));
    EXPECT_EQ(camera.frameWidth, 640) << "the previous size stays";
    EXPECT_EQ(camera.frameHeight, 480);
    EXPECT_TRUE(camera.hasFrame());

    host.globals.setAbsent(cameraInfoGlobal);
    EXPECT_FALSE(camera.takeCamera(StandInHost::globalFunc(), itemInfo(), 0.0));
    expectDirection(camera.position, 0, 0, 0);
    expectDirection(camera.direction(320, 240), 0, 0, 1);

    host.globals.setAbsent(cameraInfoGlobal, false);
    EXPECT_FALSE(camera.takeCamera(StandInHost::globalFunc(), nullptr, 0.0));
    expectDirection(camera.direction(320, 240), 0, 0, 1);
}

}  // namespace
