/*
 * Traces rays against a scene's objects. place() builds one PlacedObject per object item from its
 * world position and its rotation summed over parents. Spheres, planes, boxes and cards are hit in
 * their own coordinates by undoing that placement on the ray. A grid's points are moved to world
 * space once and triangulated into a bounding-box tree built by median splits. nearest() tries
 * every placed object and keeps the closest hit past selfHitEpsilon. Heights set through
 * setHeights shape a grid only if set before place(), which builds the grid's triangles.
 */
#include "host/tracer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {
// Stands for no hit, and compares greater than any finite distance.
constexpr double none = std::numeric_limits<double>::infinity();

Vector cross(const Vector& a, const Vector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vector unit(Vector v) {
    v.normalize();
    return v;
}

// ---- Shapes in their own coordinates: the nearest distance past the epsilon, and the normal ----

struct LocalHit {
    double t = none;
    Vector normal;
};

LocalHit sphere(const Vector& o, const Vector& d, double radius) {
    // Solves |o + t d| = radius with the quadratic's leading term taken as 1, so distances hold
    // for a unit-length d. For example, o = (0, 0, -5), d = (0, 0, 1) and radius 1 give b = -5, c
    // = 24 and t = 4.
    const double b = o.dot(d);
    const double c = o.dot(o) - radius * radius;
    const double disc = b * b - c;
    if (disc < 0) return {};
    const double root = std::sqrt(disc);
    double t = -b - root;
    // The nearer root lies at or behind the epsilon when the ray starts inside or on the sphere,
    // so the far root is tried.
    if (t <= selfHitEpsilon) t = -b + root;
    if (t <= selfHitEpsilon) return {};
    const Vector p = o + d * t;
    // On the surface p has length radius, so dividing by it gives the unit normal.
    return {t, p * (1 / radius)};
}

LocalHit plane(const Vector& o, const Vector& d) {
    // Written this way so that a NaN y component also counts as parallel.
    if (!(d.y > 0 || d.y < 0)) return {};
    const double t = -o.y / d.y;
    if (t <= selfHitEpsilon) return {};
    // The plane is y = 0 in object coordinates, and its normal is +y from either side.
    return {t, {0, 1, 0}};
}

LocalHit card(const Vector& o, const Vector& d, const Vector& size) {
    // The card lies in z = 0, centred, size.x wide and size.y tall, and always answers a -z
    // normal.
    if (!(d.z > 0 || d.z < 0)) return {};
    const double t = -o.z / d.z;
    if (t <= selfHitEpsilon) return {};
    const Vector p = o + d * t;
    if (std::abs(p.x) > size.x / 2 || std::abs(p.y) > size.y / 2) return {};
    return {t, {0, 0, -1}};
}

LocalHit box(const Vector& o, const Vector& d, const Vector& size) {
    // Slab method on an axis-aligned box centred at the origin: near is the latest entry and far
    // the earliest exit over the three axes.
    double near = -none, far = none;
    int nearAxis = 0, farAxis = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const double half = *size.at(axis) / 2;
        const double oa = *o.at(axis), da = *d.at(axis);
        // A ray parallel to an axis misses unless its origin lies between that axis's two faces.
        if (!(da > 0 || da < 0)) {
            if (oa < -half || oa > half) return {};
            continue;
        }
        double t0 = (-half - oa) / da, t1 = (half - oa) / da;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > near) near = t0, nearAxis = axis;
        if (t1 < far) far = t1, farAxis = axis;
    }
    if (near > far) return {};
    // When the entry lies at or behind the epsilon the ray starts inside, and the exit is the hit.
    const bool entering = near > selfHitEpsilon;
    const double t = entering ? near : far;
    if (t <= selfHitEpsilon) return {};
    const int axis = entering ? nearAxis : farAxis;
    Vector normal;
    *normal.at(axis) = *(o + d * t).at(axis) > 0 ? 1 : -1;
    return {t, normal};
}

// ---- Triangles of a grid, in world coordinates --------------------------------------------------

// The distance along the ray, and where the hit lies between the corners: a + u (b - a) + v (c -
// a).
struct TriangleHit {
    double t = none;
    double u = 0, v = 0;
};

TriangleHit triangle(const Tracer::Triangle& tri, const Ray& ray) {
    // Möller–Trumbore test. A near-zero det means the ray runs parallel to the triangle's plane.
    const Vector e1 = tri.b - tri.a, e2 = tri.c - tri.a;
    const Vector p = cross(ray.direction, e2);
    const double det = e1.dot(p);
    if (std::abs(det) < 1e-15) return {};
    const double inv = 1 / det;
    const Vector s = ray.origin - tri.a;
    const double u = s.dot(p) * inv;
    if (u < 0 || u > 1) return {};
    const Vector q = cross(s, e1);
    const double v = ray.direction.dot(q) * inv;
    if (v < 0 || u + v > 1) return {};
    const double t = e2.dot(q) * inv;
    return t > selfHitEpsilon ? TriangleHit{t, u, v} : TriangleHit{};
}

// The corners' normals blended at the hit; where they cancel (a mesh folded on itself), the face's.
Vector smoothNormal(const Tracer::Triangle& tri, const TriangleHit& hit) {
    // Barycentric weights: (1 - u - v) for a, u for b and v for c.
    Vector n = tri.normalA * (1 - hit.u - hit.v) + tri.normalB * hit.u + tri.normalC * hit.v;
    const double length = n.length();
    if (length > 0) return n * (1 / length);
    return unit(cross(tri.b - tri.a, tri.c - tri.a));
}

// inverse holds 1 / the ray's direction per axis, worked out once per ray rather than per box.
bool slabs(const Vector& low, const Vector& high, const Ray& ray, const Vector& inverse,
           double closest) {
    // near starts at 0 so boxes wholly behind the origin are rejected. far starts at the best
    // distance so boxes beyond the current hit are skipped. Zero direction components reach here
    // as infinite inverses.
    double near = 0, far = closest;
    for (int axis = 0; axis < 3; ++axis) {
        const double inv = *inverse.at(axis);
        double t0 = (*low.at(axis) - *ray.origin.at(axis)) * inv;
        double t1 = (*high.at(axis) - *ray.origin.at(axis)) * inv;
        if (t0 > t1) std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far) return false;
    }
    return true;
}

using Node = Tracer::PlacedObject::Node;

void bound(Node& node, const std::vector<Tracer::Triangle>& triangles) {
    // Starts inverted so that the first corner sets both bounds.
    node.low = {none, none, none};
    node.high = {-none, -none, -none};
    for (int i = node.first; i < node.first + node.count; ++i) {
        for (const Vector* p : {&triangles[i].a, &triangles[i].b, &triangles[i].c}) {
            for (int axis = 0; axis < 3; ++axis) {
                *node.low.at(axis) = std::min(*node.low.at(axis), *p->at(axis));
                *node.high.at(axis) = std::max(*node.high.at(axis), *p->at(axis));
            }
        }
    }
}

// Splits at the median along the longest side until leaves hold a few triangles.
void build(std::vector<Node>& nodes, std::vector<Tracer::Triangle>& triangles, int index) {
    // Works on a copy because the push_back calls further down may reallocate nodes, and then
    // writes back by index.
    Node node = nodes[index];
    bound(node, triangles);
    nodes[index] = node;
    // Nodes of four or fewer triangles stay leaves.
    if (node.count <= 4) return;
    const Vector extent = node.high - node.low;
    const int axis =
        extent.x > extent.y ? (extent.x > extent.z ? 0 : 2) : (extent.y > extent.z ? 1 : 2);
    // The sum of the corners is three times the centroid, which is enough for ordering.
    auto centre = [axis](const Tracer::Triangle& t) {
        return *t.a.at(axis) + *t.b.at(axis) + *t.c.at(axis);
    };
    const auto begin = triangles.begin() + node.first;
    const int half = node.count / 2;
    // Puts the half with the smallest centres first. For 9 triangles, half is 4 and the children
    // hold 4 and 5.
    std::nth_element(begin, begin + half, begin + node.count,
                     [&](const Tracer::Triangle& l, const Tracer::Triangle& r) {
                         return centre(l) < centre(r);
                     });
    const int children = static_cast<int>(nodes.size());
    nodes.push_back({{}, {}, node.first, half});
    nodes.push_back({{}, {}, node.first + half, node.count - half});
    // An interior node keeps its first child's index in first and marks itself with count 0. Its
    // children sit next to each other.
    nodes[index].first = children;
    nodes[index].count = 0;
    build(nodes, triangles, children);
    build(nodes, triangles, children + 1);
}

// The nearest triangle of a grid, as a distance and the smooth normal there, and that triangle's
// own normal.
LocalHit mesh(const Tracer::PlacedObject& object, const Ray& ray, Vector& face) {
    if (object.nodes.empty()) return {};
    const Tracer::Triangle* nearest = nullptr;
    TriangleHit best;
    // Worked out once for every box test of this ray.
    const Vector inverse(1 / ray.direction.x, 1 / ray.direction.y, 1 / ray.direction.z);
    int stack[64];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const Node& node = object.nodes[stack[--depth]];
        // best.t shrinks as hits are found, so later boxes farther than the nearest hit are
        // pruned.
        if (!slabs(node.low, node.high, ray, inverse, best.t)) continue;
        if (node.count == 0) {
            // Both children are pushed. The order does not change the result, since only the
            // nearest hit is kept.
            stack[depth++] = node.first;
            stack[depth++] = node.first + 1;
            continue;
        }
        for (int i = node.first; i < node.first + node.count; ++i) {
            const TriangleHit hit = triangle(object.triangles[i], ray);
            if (hit.t < best.t) nearest = &object.triangles[i], best = hit;
        }
    }
    if (nearest == nullptr) return {};
    face = unit(cross(nearest->b - nearest->a, nearest->c - nearest->a));
    return {best.t, smoothNormal(*nearest, best)};
}
}  // namespace

Turn Turn::of(const Vector& r) {
    // x is used as heading about y, y as pitch about x, and z, negated, as bank about z.
    return {std::sin(r.x), std::cos(r.x),  std::sin(r.y),
            std::cos(r.y), std::sin(-r.z), std::cos(-r.z)};
}

Vector Turn::apply(Vector v) const {
    // Bank, then pitch, then heading.
    v.rotateZ(&sinNegBank, &cosNegBank);
    v.rotateX(&sinPitch, &cosPitch);
    v.rotateY(&sinHeading, &cosHeading);
    return v;
}

Vector Turn::undo(Vector v) const {
    // Negated sines with the same cosines give the inverse rotations, applied in reverse order so
    // that undo(apply(v)) returns v.
    const double sh = -sinHeading, sp = -sinPitch, sb = -sinNegBank;
    v.rotateY(&sh, &cosHeading);
    v.rotateX(&sp, &cosPitch);
    v.rotateZ(&sb, &cosNegBank);
    return v;
}

void Tracer::place(const SceneServices& services, double time) {
    // Rebuilt on every call. placed holds the object items in scene order and points at them, so
    // the scene must outlive the tracer's use.
    placed.clear();
    for (const Item& item : services.scene().items) {
        if (item.type != itemObject) continue;
        PlacedObject& object = placed.emplace_back();
        object.item = &item;
        object.position = SceneServices::positionOf(item, time);
        object.turn = Turn::of(services.summedRotationOf(item, time));
        if (item.object.shape == Shape::grid) {
            std::vector<Vector> points = gridPoints(item);
            // The grid's points go to world space here, so mesh() tests them without undoing the
            // placement.
            for (Vector& p : points) p = toWorld(static_cast<int>(placed.size()) - 1, p);
            setGrid(static_cast<int>(placed.size()) - 1, points);
        }
    }
}

void Tracer::setHeights(const Item& grid, std::vector<double> points) {
    heights[&grid] = std::move(points);
}

std::vector<Vector> Tracer::gridPoints(const Item& item) const {
    const ObjectShape& grid = item.object;
    // Points run row by row, x across size.x and z across size.y, centred on the origin. The
    // height for (i, j) is entry j * (nx + 1) + i, and missing heights are 0. For example, 2
    // divisions over a size of 4 give x at -2, 0 and 2.
    const int nx = grid.divisions[0], nz = grid.divisions[1];
    const auto raised = heights.find(&item);
    const std::vector<double>* height = raised != heights.end() ? &raised->second : nullptr;
    std::vector<Vector> points;
    points.reserve(std::size_t(nx + 1) * (nz + 1));
    for (int j = 0; j <= nz; ++j) {
        for (int i = 0; i <= nx; ++i) {
            const std::size_t index = points.size();
            const double y = height != nullptr && index < height->size() ? (*height)[index] : 0;
            points.emplace_back(grid.size.x * (double(i) / nx - 0.5), y,
                                grid.size.y * (double(j) / nz - 0.5));
        }
    }
    return points;
}

void Tracer::setGrid(int index, const std::vector<Vector>& points) {
    PlacedObject& object = placed[index];
    const int nx = object.item->object.divisions[0], nz = object.item->object.divisions[1];
    object.triangles.clear();
    object.nodes.clear();
    // A point count that does not fit the divisions leaves the grid with no nodes, so it is never
    // hit.
    if (points.size() != std::size_t(nx + 1) * (nz + 1)) return;
    const auto pointAt = [&](int i, int j) { return std::size_t(j) * (nx + 1) + i; };
    // Wound so that a flat grid faces +y.
    const auto corners = [&](int i, int j, int second) -> std::array<std::size_t, 3> {
        // For a flat grid b - a runs along +z and c - a along +x, and their cross product points
        // along +y.
        if (second == 0) return {pointAt(i, j), pointAt(i, j + 1), pointAt(i + 1, j)};
        return {pointAt(i + 1, j + 1), pointAt(i + 1, j), pointAt(i, j + 1)};
    };
    // Each point's normal: the sum of its triangles' unnormalised face normals, so larger faces
    // weigh more.
    std::vector<Vector> normals(points.size());
    for (int j = 0; j < nz; ++j) {
        for (int i = 0; i < nx; ++i) {
            for (int second = 0; second < 2; ++second) {
                const auto [a, b, c] = corners(i, j, second);
                const Vector face = cross(points[b] - points[a], points[c] - points[a]);
                normals[a] += face;
                normals[b] += face;
                normals[c] += face;
            }
        }
    }
    for (Vector& n : normals) n.normalize();
    for (int j = 0; j < nz; ++j) {
        for (int i = 0; i < nx; ++i) {
            for (int second = 0; second < 2; ++second) {
                const auto [a, b, c] = corners(i, j, second);
                object.triangles.push_back(
                    {points[a], points[b], points[c], normals[a], normals[b], normals[c]});
            }
        }
    }
    // The root covers every triangle, and build() splits it.
    object.nodes.push_back({{}, {}, 0, static_cast<int>(object.triangles.size())});
    build(object.nodes, object.triangles, 0);
}

Vector Tracer::toObject(int index, const Vector& world) const {
    return placed[index].turn.undo(world - placed[index].position);
}

Vector Tracer::toWorld(int index, const Vector& local) const {
    return placed[index].turn.apply(local) + placed[index].position;
}

std::optional<Hit> Tracer::nearest(const Ray& ray, bool cameraRay) const {
    std::optional<Hit> best;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const PlacedObject& object = placed[i];
        const ObjectShape& shape = object.item->object;
        // Objects marked cameraOnly are seen only by camera rays.
        if (shape.cameraOnly && !cameraRay) continue;
        LocalHit local;
        Vector face;
        bool worldSpace = false;
        if (shape.shape == Shape::grid) {
            // The grid's triangles are already in world space, and the face normal comes back
            // through face.
            local = mesh(object, ray, face);
            worldSpace = true;
        } else {
            // The direction is only rotated, not moved, and rotation keeps its length, so the
            // local t is also the world distance.
            const Vector o = object.turn.undo(ray.origin - object.position);
            const Vector d = object.turn.undo(ray.direction);
            switch (shape.shape) {
                case Shape::sphere:
                    local = sphere(o, d, shape.radius);
                    break;
                case Shape::plane:
                    local = plane(o, d);
                    break;
                case Shape::box:
                    local = box(o, d, shape.size);
                    break;
                case Shape::card:
                    local = card(o, d, shape.size);
                    break;
                case Shape::grid:
                    break;
            }
        }
        // Not `== none`: a ray of NaNs gives NaN distances, which are no hits either.
        if (!(local.t < none) || (best && local.t >= best->distance)) continue;
        Hit hit;
        hit.distance = local.t;
        hit.object = static_cast<int>(i);
        hit.position = ray.origin + ray.direction * local.t;
        // The analytic shapes' normals are rotated back to world space, and for them the face
        // normal is the same as the normal.
        hit.normal = worldSpace ? local.normal : unit(object.turn.apply(local.normal));
        hit.face = worldSpace ? face : hit.normal;
        best = hit;
    }
    return best;
}
