// Small value types in canvas units (the game says how large its canvas is): y grows upwards, degrees for angles.
#pragma once

#include <cmath>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  Vec2 xy() const { return {x, y}; }
  bool operator==(const Vec3&) const = default;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

// A 2D affine map: canvas point = m * local point. Rotation about z and scale; the screens never tilt
// objects about x or y, so those rotations are carried but not drawn.
struct Transform2D {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // [a c tx; b d ty]

  static Transform2D translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Transform2D rotateScale(float degrees, Vec2 scale) {
    float r = degrees * kDegreesToRadians;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, 0, 0};
  }
  Transform2D operator*(const Transform2D& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The inverse map; a degenerate (zero-scale) transform maps everything far away, so nothing hits it.
  Transform2D inverse() const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 1e30f, 1e30f};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  float rotationDegrees() const { return std::atan2(b, a) / kDegreesToRadians; }
  Vec2 scale() const { return {std::hypot(a, b), std::hypot(c, d)}; }
};

}  // namespace engine
