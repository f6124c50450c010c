// Three-component vector for positions, directions and scales. World space is left-handed:
// x right, y up, z forward. Vectors shorter than 1e-5 normalise to zero; == compares with a squared
// distance below 1e-10.
#pragma once

#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/Vector2.h"

namespace engine {

// Three floats passed by value, with arithmetic that returns new vectors and compound operators
// built on it. Cross fixes the handedness, and SignedAngle takes its sign from it, so the two must
// change together. Dot and SqrMagnitude carry most of the rest: lengths, equality, reflection and
// projection all go through them. Normalising and projecting give zero for near-zero input instead
// of dividing by it.
struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  // Explicit, so a screen position cannot turn into a Vector3 unnoticed; z is 0 unless given.
  constexpr explicit Vector3(Vector2 v, float z_ = 0.0f) : x(v.x), y(v.y), z(z_) {}

  static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
  static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
  static constexpr Vector3 Down() { return {0.0f, -1.0f, 0.0f}; }
  static constexpr Vector3 Left() { return {-1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 Right() { return {1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 Forward() { return {0.0f, 0.0f, 1.0f}; }
  static constexpr Vector3 Back() { return {0.0f, 0.0f, -1.0f}; }

  // Drops z.
  constexpr Vector2 XY() const { return {x, y}; }

  // 0 is x and 1 is y; any other index, negative ones included, reaches z.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  Vector3 Normalized() const {
    float m = Magnitude();
    // Dividing by a tiny length would magnify rounding noise into a direction, so such vectors
    // become zero.
    return m > 1e-5f ? Vector3(x / m, y / m, z / m) : Zero();
  }
  void Normalize() { *this = Normalized(); }

  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  Vector3& operator*=(float s) { return *this = *this * s; }
  Vector3& operator/=(float s) { return *this = *this / s; }
  // The tolerance is absolute: it suits values of ordinary size, but very small vectors all
  // compare equal to each other and to zero.
  bool operator==(Vector3 o) const { return (*this - o).SqrMagnitude() < 1e-10f; }
  bool operator!=(Vector3 o) const { return !(*this == o); }

  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  // Positive when the vectors point to the same side, 0 when perpendicular; for unit vectors it is
  // the cosine of the angle.
  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Left-handed: Cross(Right, Up) == Forward.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    // Right and Up leave only the last term, 1*1 - 0*0, giving (0,0,1). Swapping the arguments
    // negates the result, and parallel vectors give zero.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  // At t = 1 rounding can leave the result slightly off b, because b is reached by adding the
  // difference to a.
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  // t is limited first, so the result stays between a and b.
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
  static Vector3 Min(Vector3 a, Vector3 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)}; }
  static Vector3 Max(Vector3 a, Vector3 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)}; }
  // Expects a unit normal; a longer one overshoots the mirrored direction. The sign of the normal
  // does not matter, as it enters twice.
  static Vector3 Reflect(Vector3 direction, Vector3 normal) { return direction - normal * (2.0f * Dot(normal, direction)); }

  // Never passes the target when the step is positive, and returns it exactly on arrival, so
  // callers can test for the end.
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
  static Vector3 Project(Vector3 vector, Vector3 onNormal);
  // Removes the part along the normal: (1,2,3) with Up leaves (1,0,3). A near-zero normal projects
  // to zero, so the vector comes back unchanged.
  static Vector3 ProjectOnPlane(Vector3 vector, Vector3 planeNormal) { return vector - Project(vector, planeNormal); }
  static Vector3 ClampMagnitude(Vector3 vector, float maxLength);
  // Unsigned angle in degrees, 0..180; 0 when either vector is zero.
  static float Angle(Vector3 from, Vector3 to);
  // Positive when a positive rotation about axis turns from towards to: SignedAngle(Forward, Right, Up) == 90.
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
  // Needs velocity kept by the caller between calls; start it at zero for an object at rest.
  static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed,
                            float deltaTime);
};

// Lets the scalar stand on the left, with the same result as v * s.
inline constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

}  // namespace engine
