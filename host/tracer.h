// The scene's objects placed at one time, and the nearest hit of a ray among them.
//
// Every object turns from its own coordinates into the world as the effects turn things: bank
// about Z (negated), then pitch about X, then heading about Y (its rotation added up over its
// parents), then the move to its world position. The shapes, in their own coordinates:
//   sphere  centred on the origin;
//   plane   y = 0, infinite, facing +y;
//   box     centred on the origin, edges along the axes;
//   card    an upright quad in z = 0, centred on the origin, facing -z (towards a camera behind);
//   grid    a mesh of points over y = 0, centred on the origin, facing +y, raised by its height
//           image when it has one, which a displacement may move before the frame is shaded. Its normals are smooth: each point's is the
//           area-weighted mean of its triangles' faces, blended across each triangle.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "host/scene.h"
#include "host/scene_services.h"
#include "library/vector.h"

// Hits closer than this to a ray's origin are ignored: effects start their rays on the surface
// they shade, and that surface must not stop them.
constexpr double selfHitEpsilon = 1e-5;

struct Ray {
    Vector origin;
    Vector direction;  // unit length
};

// An object's turn into the world, and back.
struct Turn {
    double sinHeading = 0, cosHeading = 1, sinPitch = 0, cosPitch = 1;
    double sinNegBank = 0, cosNegBank = 1;

    static Turn of(const Vector& headingPitchBank);
    Vector apply(Vector v) const;
    Vector undo(Vector v) const;
};

struct Hit {
    double distance = 0;  // from the ray's origin
    int object = -1;      // index into Tracer::objects()
    Vector position;      // world
    Vector normal;        // unit, world, pointing out of the object
    // Unit, world: the flat face the ray met, which on a grid the smooth normal only leans from;
    // the normal itself on every other shape.
    Vector face;
};

class Tracer {
public:
    struct Triangle {
        Vector a, b, c;
        Vector normalA, normalB, normalC;  // unit, at the corners
    };
    struct PlacedObject {
        const Item* item = nullptr;
        Vector position;
        Turn turn;
        // A grid's triangles in world coordinates, with a bounding volume hierarchy over them.
        std::vector<Triangle> triangles;
        struct Node {
            Vector low, high;
            int first = 0, count = 0;  // triangles of a leaf; count 0: children at first, first+1
        };
        std::vector<Node> nodes;
    };

    // Places every object of the scene at time, grids at their heights.
    void place(const SceneServices& services, double time);
    // A grid's points in its own coordinates, row by row ((divisions x + 1) per row, z rising),
    // raised by its heights.
    std::vector<Vector> gridPoints(const Item& grid) const;
    // The height of each of a grid's points, in gridPoints' order, from its height image. Kept
    // until the tracer goes.
    void setHeights(const Item& grid, std::vector<double> heights);
    // Replaces the grid's mesh by these points, in world coordinates, in gridPoints' order.
    void setGrid(int object, const std::vector<Vector>& worldPoints);

    // Objects seen by camera rays only are met by a camera ray alone.
    std::optional<Hit> nearest(const Ray& ray, bool cameraRay = false) const;

    const std::vector<PlacedObject>& objects() const { return placed; }
    Vector toObject(int object, const Vector& world) const;
    Vector toWorld(int object, const Vector& local) const;

private:
    std::vector<PlacedObject> placed;
    std::map<const Item*, std::vector<double>> heights;
};
