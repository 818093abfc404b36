// The tracer's grids: the normal at a hit follows the moved points smoothly, as a displaced
// surface must shade.
#include "host/tracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/stand_in_host.h"

namespace {

// A 2 x 2 grid of 8 x 8 cells at the origin, placed at time 0.
struct GridTracer {
    GridTracer()
        : scene(parseScene(R"({"frame": {"width": 4, "height": 4}, "surfaces": [{"name": "S"}],
                               "items": [{"type": "camera", "name": "C"},
                                         {"type": "object", "name": "G", "shape": "grid",
                                          "surface": "S", "size": [2, 2], "divisions": [8, 8]}]})",
                           "grid.json")),
          services(scene, host.globals) {
        tracer.place(services, 0);
    }
    // The normal where a ray straight down meets the grid above (x, z).
    Vector normalBelow(double x, double z) const {
        const auto hit = tracer.nearest({{x, 5, z}, {0, -1, 0}});
        EXPECT_TRUE(hit.has_value());
        return hit ? hit->normal : Vector();
    }
    StandInHost host;
    Scene scene;
    SceneServices services;
    Tracer tracer;
};

TEST(Tracer, AGridsNormalsFollowItsPointsSmoothly) {
    GridTracer grid;
    const Vector flat = grid.normalBelow(0.3, -0.4);
    EXPECT_EQ(flat.x, 0);
    EXPECT_EQ(flat.y, 1);
    EXPECT_EQ(flat.z, 0);

    // Bent along x: y = x^2 / 2, whose slope at the points' column x = 0.5 is 0.5.
    std::vector<Vector> points = grid.tracer.gridPoints(grid.scene.items[1]);
    for (Vector& p : points) p.y = p.x * p.x / 2;
    grid.tracer.setGrid(0, points);
    const Vector atColumn = grid.normalBelow(0.5, 0.1);
    const double unit = std::sqrt(1.25);
    EXPECT_NEAR(atColumn.x, -0.5 / unit, 1e-9);
    EXPECT_NEAR(atColumn.y, 1 / unit, 1e-9);
    EXPECT_NEAR(atColumn.z, 0, 1e-9);
    // Either side of that column the faces' slopes are 0.375 and 0.625; the normals blend.
    const Vector before = grid.normalBelow(0.49, 0.1), after = grid.normalBelow(0.51, 0.1);
    EXPECT_LT((after - before).length(), 0.02);
    EXPECT_LT(after.x, before.x) << "the slope still grows";
    EXPECT_NEAR(after.length(), 1, 1e-12);
}

}  // namespace
