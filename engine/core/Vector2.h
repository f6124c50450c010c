// Two-component vector for screen positions, interface layout and the side view (x right, y up).
// Vectors shorter than 1e-5 normalise to zero; == compares with a squared distance below 1e-10.
#pragma once

#include <cmath>

#include "engine/core/MathUtil.h"

namespace engine {

// A plain pair of floats passed by value. The operators return new vectors, and the compound forms
// are built from them, so the arithmetic for each is written once. Short helpers are defined
// inline, while those with more branches are only declared here. Nothing checks for NaN or
// infinity, so such values spread through the arithmetic.
struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
  static constexpr Vector2 One() { return {1.0f, 1.0f}; }
  static constexpr Vector2 Up() { return {0.0f, 1.0f}; }
  static constexpr Vector2 Down() { return {0.0f, -1.0f}; }
  static constexpr Vector2 Left() { return {-1.0f, 0.0f}; }
  static constexpr Vector2 Right() { return {1.0f, 0.0f}; }

  // No range check: every index other than 0 reaches y.
  float& operator[](int i) { return i == 0 ? x : y; }
  float operator[](int i) const { return i == 0 ? x : y; }

  // Cheaper than Magnitude, and enough for comparing lengths if the limit is squared too.
  float SqrMagnitude() const { return x * x + y * y; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  Vector2 Normalized() const {
    float m = Magnitude();
    // The result is not always of unit length: a vector too short to have a reliable direction
    // gives zero, which callers must allow for.
    return m > 1e-5f ? Vector2(x / m, y / m) : Zero();
  }
  void Normalize() { *this = Normalized(); }

  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  // Dividing by zero is not caught and gives infinities or NaN.
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) { return *this = *this + o; }
  Vector2& operator-=(Vector2 o) { return *this = *this - o; }
  Vector2& operator*=(float s) { return *this = *this * s; }
  Vector2& operator/=(float s) { return *this = *this / s; }
  // Being approximate, equality does not carry over: a can equal b and b equal c while a differs
  // from c. A gap of 0.000002 counts as equal, 0.00002 does not.
  bool operator==(Vector2 o) const { return (*this - o).SqrMagnitude() < 1e-10f; }
  bool operator!=(Vector2 o) const { return !(*this == o); }

  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
  // Values of t outside 0..1 extrapolate: t = 2 lands as far beyond b as b is from a.
  static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
  // Works per component, so the result can mix a and b: (1,5) and (3,2) give (1,2). If one operand
  // is NaN, fmin returns the other.
  static Vector2 Min(Vector2 a, Vector2 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y)}; }
  static Vector2 Max(Vector2 a, Vector2 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}; }
  // The normal must have unit length. (1,-1) against Up has dot -1, so (0,-2) is subtracted and
  // the result is (1,1).
  static Vector2 Reflect(Vector2 direction, Vector2 normal) { return direction - normal * (2.0f * Dot(normal, direction)); }
  // The vector turned 90 degrees counter-clockwise.
  static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }

  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
  static Vector2 Project(Vector2 vector, Vector2 onNormal);
  static Vector2 ClampMagnitude(Vector2 vector, float maxLength);
  // Unsigned angle in degrees, 0..180; 0 when either vector is zero.
  static float Angle(Vector2 from, Vector2 to);
  // Counter-clockwise positive, -180..180.
  static float SignedAngle(Vector2 from, Vector2 to);
  // velocity is state the caller keeps: pass the same variable on each call, since it is both read
  // and updated.
  static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime, float maxSpeed,
                            float deltaTime);
};

inline constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

}  // namespace engine
