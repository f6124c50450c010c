// Four-component vector for homogeneous coordinates, shader parameters and packed tangents.
// Vectors shorter than 1e-5 normalise to zero; == compares with a squared distance below 1e-10.
#pragma once

#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/Vector3.h"

namespace engine {

// Four floats in which w is treated like the other three: it counts in lengths, dot products,
// equality and interpolation. No operation here divides by w, so turning homogeneous coordinates
// into a position is left to the caller. Everything is defined inline, and the operators return
// new values that the compound forms assign back.
struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // w defaults to 0, which in homogeneous coordinates marks a direction that translation leaves
  // alone; a position needs 1 passed in.
  constexpr explicit Vector4(Vector3 v, float w_ = 0.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}

  static constexpr Vector4 Zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Vector4 One() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

  // Drops w.
  constexpr Vector3 XYZ() const { return {x, y, z}; }

  // Indexes other than 0, 1 and 2 all reach w, without a range check.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

  // Includes w: the position (0,0,0,1) has length 1, not 0.
  float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  Vector4 Normalized() const {
    float m = Magnitude();
    // w is scaled with the rest, so a normalised position no longer has w = 1. To normalise only
    // the direction, go through XYZ.
    return m > 1e-5f ? Vector4(x / m, y / m, z / m, w / m) : Zero();
  }
  void Normalize() { *this = Normalized(); }

  constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
  constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  // s is not checked; 0 gives infinities or NaN.
  constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
  Vector4& operator+=(Vector4 o) { return *this = *this + o; }
  Vector4& operator-=(Vector4 o) { return *this = *this - o; }
  Vector4& operator*=(float s) { return *this = *this * s; }
  Vector4& operator/=(float s) { return *this = *this / s; }
  // A difference in w alone makes two vectors unequal, so a position and a direction with the same
  // x, y and z do not match.
  bool operator==(Vector4 o) const { return (*this - o).SqrMagnitude() < 1e-10f; }
  bool operator!=(Vector4 o) const { return !(*this == o); }

  // Multiplies component by component, w included; a scale meant for x, y and z alone needs w = 1.
  static constexpr Vector4 Scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
  static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static float Distance(Vector4 a, Vector4 b) { return (a - b).Magnitude(); }
  // w is blended too: halfway between w = 0 and w = 1 it is 0.5.
  static Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) { return a + (b - a) * t; }
  static Vector4 Lerp(Vector4 a, Vector4 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
  static Vector4 Min(Vector4 a, Vector4 b) {
    // Each component is chosen on its own, so the result may equal neither input.
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z), std::fmin(a.w, b.w)};
  }
  static Vector4 Max(Vector4 a, Vector4 b) {
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z), std::fmax(a.w, b.w)};
  }
  static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta) {
    Vector4 delta = target - current;
    float sqr = delta.SqrMagnitude();
    // Arrival returns target itself, free of rounding. The distance includes the gap in w, which
    // uses up part of the step.
    if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + delta * (maxDistanceDelta / std::sqrt(sqr));
  }
  static Vector4 Project(Vector4 vector, Vector4 onNormal) {
    float sqr = onNormal.SqrMagnitude();
    // The guard keeps a near-zero onNormal from being divided by; otherwise its length cancels
    // out, so it need not be a unit vector.
    return sqr < 1e-10f ? Zero() : onNormal * (Dot(vector, onNormal) / sqr);
  }
};

// Forwards to the member operator, so both orders give the same result.
inline constexpr Vector4 operator*(float s, Vector4 v) { return v * s; }

}  // namespace engine
