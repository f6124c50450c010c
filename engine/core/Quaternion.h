// Unit quaternions for every rotation in the engine. Euler angles are degrees applied z, then x,
// then y (Euler = Ry * Rx * Rz); positive x pitches forward down, positive y turns forward right.
// Two rotations are equal when the absolute dot product of their quaternions is above 0.999999.
#pragma once

#include <cmath>

#include "engine/core/Vector3.h"

namespace engine {

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

  // Hamilton product: (a * b) * v == a * (b * v), so b is applied first.
  constexpr Quaternion operator*(Quaternion q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  Quaternion& operator*=(Quaternion q) { return *this = *this * q; }
  // Rotates a vector (assumes a unit quaternion).
  constexpr Vector3 operator*(Vector3 v) const {
    // v + 2w(u x v) + 2u x (u x v), with u the vector part.
    Vector3 u{x, y, z};
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
  }
  bool operator==(Quaternion q) const { return std::fabs(Dot(*this, q)) > 0.999999f; }
  bool operator!=(Quaternion q) const { return !(*this == q); }

  static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // The inverse rotation; for a zero quaternion the identity.
  static Quaternion Inverse(Quaternion q);
  Quaternion Inverse() const { return Inverse(*this); }
  // Unit length; a quaternion too short to normalise becomes the identity.
  Quaternion Normalized() const {
    float m = std::sqrt(Dot(*this, *this));
    if (m < 1e-5f) return Identity();
    return {x / m, y / m, z / m, w / m};
  }
  void Normalize() { *this = Normalized(); }

  // Angle in degrees between two rotations, 0..180.
  static float Angle(Quaternion a, Quaternion b);
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  // Angle in degrees (0..360) and unit axis; the axis is Right for the identity.
  void ToAngleAxis(float& degrees, Vector3& axis) const;

  static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
  static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  // Each angle in 0..360; at straight up or down pitch the roll is folded into the yaw.
  Vector3 EulerAngles() const;

  // Rotation whose forward is along forward and whose up is as close to up as it can be. A zero
  // forward gives the identity and logs a warning; an up parallel to forward picks another up.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
  // Rotation taking the unit axes Right, Up, Forward onto the given orthonormal axes.
  static Quaternion FromAxes(Vector3 right, Vector3 up, Vector3 forward);
  // Shortest rotation turning direction from onto direction to.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);

  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }
  // Normalised linear blend along the shorter arc: cheaper than Slerp, not constant speed.
  // In the header: clip sampling and blending call it for every bone of every animator each frame.
  static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t) {
    float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    float wa = 1.0f - t, wb = t * sign;
    return Quaternion(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb).Normalized();
  }
  static Quaternion Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
  // Turns from towards to by at most maxDegrees (negative turns away).
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
};

}  // namespace engine
