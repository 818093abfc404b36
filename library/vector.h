// Vector: three doubles for points, directions, normals and angles. A plain value on every
// per-sample path: inline, no allocation, trivially copyable.
//
// The named members keep the suite's shape: a new value is written into the caller's result and
// that result is returned; scalars and angles come by pointer. C++ operators cannot take a
// result object, so the binary operators return their value instead, computed the same way.
#pragma once

#include <cmath>
#include <type_traits>

class Vector {
public:
    double x = 0, y = 0, z = 0;

    Vector() = default;
    Vector(double x, double y, double z) : x(x), y(y), z(z) {}

    void get(double out[3]) const {
        out[0] = x;
        out[1] = y;
        out[2] = z;
    }
    // Component i: 0 x, 1 y, 2 z.
    double* at(int i) { return i == 0 ? &x : i == 1 ? &y : &z; }
    const double* at(int i) const { return i == 0 ? &x : i == 1 ? &y : &z; }

    double dot(const Vector& o) const { return x * o.x + y * o.y + z * o.z; }
    double length() const { return std::sqrt(x * x + y * y + z * z); }
    void normalize() {
        const double len = length();
        if (len > 0 || len < 0) {  // not != 0: that lets NaN in
            x /= len;
            y /= len;
            z /= len;
        }
    }

    Vector operator+(const Vector& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector operator-(const Vector& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector operator-() const { return {-x, -y, -z}; }
    Vector operator*(double s) const { return {x * s, y * s, z * s}; }

    // No test for 0.
    Vector& divide(Vector& result, const double* s) const {
        result = {x / *s, y / *s, z / *s};
        return result;
    }
    Vector& midpoint(Vector& result, const Vector& o) const {
        result = {(x + o.x) * 0.5, (y + o.y) * 0.5, (z + o.z) * 0.5};
        return result;
    }

    Vector& operator+=(const Vector& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector& operator-=(const Vector& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector& operator*=(const double* s) {
        x *= *s;
        y *= *s;
        z *= *s;
        return *this;
    }
    // A divisor that is neither greater nor less than 0 (0 or NaN) leaves the vector as it is.
    Vector& operator/=(const double* s) {
        if (*s > 0 || *s < 0) {
            x /= *s;
            y /= *s;
            z /= *s;
        }
        return *this;
    }

    // A pair of components that compares unordered counts as equal.
    bool operator!=(const Vector& o) const {
        return x < o.x || x > o.x || y < o.y || y > o.y || z < o.z || z > o.z;
    }

    // result = N(this) + 2a N(n), N(v) being v over its length, or v itself at length 0.
    Vector& reflect(Vector& result, const Vector* n, double a) const {
        const Vector d = unitOrSelf(*this);
        const Vector m = unitOrSelf(*n);
        const double twice = 2 * a;
        result = {d.x + twice * m.x, d.y + twice * m.y, d.z + twice * m.z};
        return result;
    }

    // Rotations in place; each formula reads the components as they were before the call.
    Vector& rotateX(const double* s, const double* c) {
        const double y0 = y, z0 = z;
        y = y0 * *c - z0 * *s;
        z = z0 * *c + y0 * *s;
        return *this;
    }
    Vector& rotateY(const double* s, const double* c) {
        const double x0 = x, z0 = z;
        x = x0 * *c + z0 * *s;
        z = z0 * *c - x0 * *s;
        return *this;
    }
    Vector& rotateZ(const double* s, const double* c) {
        const double x0 = x, y0 = y;
        x = x0 * *c + y0 * *s;
        y = y0 * *c - x0 * *s;
        return *this;
    }
    Vector& rotateXRadians(const double* a) { return rotateBy(&Vector::rotateX, *a); }
    Vector& rotateYRadians(const double* a) { return rotateBy(&Vector::rotateY, *a); }
    Vector& rotateZRadians(const double* a) { return rotateBy(&Vector::rotateZ, *a); }
    Vector& rotateXDegrees(const double* a) { return rotateBy(&Vector::rotateX, radians(*a)); }
    Vector& rotateYDegrees(const double* a) { return rotateBy(&Vector::rotateY, radians(*a)); }
    Vector& rotateZDegrees(const double* a) { return rotateBy(&Vector::rotateZ, radians(*a)); }

    // The conversion the Degrees turns make, as the suite has always written it, so angles round
    // the same; a caller that keeps a turn's sine and cosine takes them of this.
    static double radians(double degrees) {
        return 3.141592653589793 * 0.005555555555555556 * degrees;
    }

private:
    static Vector unitOrSelf(const Vector& v) {
        const double len = v.length();
        if (len > 0 || len < 0) return {v.x / len, v.y / len, v.z / len};
        return v;
    }
    Vector& rotateBy(Vector& (Vector::*rotate)(const double*, const double*), double a) {
        const double s = std::sin(a), c = std::cos(a);
        return (this->*rotate)(&s, &c);
    }
};

static_assert(std::is_trivially_copyable_v<Vector> && sizeof(Vector) == 24);
