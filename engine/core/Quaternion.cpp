/*
 * Builds rotations from angles, axes and directions, converts them back, and interpolates between
 * them. Most builders end in AngleAxis or FromAxes, and RotateTowards rests on Angle and
 * SlerpUnclamped. Since q and -q are the same rotation, the comparing and blending code first
 * picks the sign that gives the shorter way. Degenerate input such as a zero axis falls back to
 * the identity.
 */
#include "engine/core/Quaternion.h"

#include "engine/core/Log.h"

namespace engine {

Quaternion Quaternion::Inverse(Quaternion q) {
  float n = Dot(q, q);
  // Too short to divide by. Dividing the conjugate by the squared length makes the result right
  // for quaternions that are not of unit length too.
  if (n < 1e-20f) return Identity();
  float inv = 1.0f / n;
  return {-q.x * inv, -q.y * inv, -q.z * inv, q.w * inv};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  float d = std::fabs(Dot(a, b));
  // Near 1 acos magnifies rounding, so rotations less than about 0.16 degrees apart count as
  // equal.
  if (d > 0.999999f) return 0.0f;
  return 2.0f * std::acos(std::fmin(d, 1.0f)) * kRad2Deg;
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.Normalized();
  if (n.SqrMagnitude() == 0.0f) return Identity();
  // A quaternion holds half the angle: 90 degrees about (0, 1, 0) gives y and w of about 0.707
  // each.
  float half = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
  Quaternion q = Normalized();
  // Keeps the angle within 0..180 by turning the axis round: 270 degrees about up comes back as 90
  // about down.
  if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
  float s = std::sqrt(std::fmax(0.0f, 1.0f - q.w * q.w));
  degrees = 2.0f * std::acos(Clamp(q.w, -1.0f, 1.0f)) * kRad2Deg;
  // With almost no rotation the axis is undefined and s is near zero, so a fixed axis avoids the
  // division.
  axis = s < 1e-6f ? Vector3::Right() : Vector3(q.x / s, q.y / s, q.z / s);
}

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
  // The rightmost factor acts first: z, then x, then y. EulerAngles must undo this same order.
  return AngleAxis(yDegrees, Vector3::Up()) * AngleAxis(xDegrees, Vector3::Right()) *
         AngleAxis(zDegrees, Vector3::Forward());
}

namespace {
float WrapDegrees(float radians) {
  float d = Repeat(radians * kRad2Deg, 360.0f);
  // Repeat can return 360 itself, when a tiny negative angle rounds up, and that is folded to 0.
  return d >= 360.0f ? 0.0f : d;
}
}  // namespace

Vector3 Quaternion::EulerAngles() const {
  Quaternion q = Normalized();
  // Rotation matrix terms of Ry * Rx * Rz, named by row and column.
  float m02 = 2.0f * (q.x * q.z + q.w * q.y);
  float m10 = 2.0f * (q.x * q.y + q.w * q.z);
  float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
  float m12 = 2.0f * (q.y * q.z - q.w * q.x);
  float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
  float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
  float m20 = 2.0f * (q.x * q.z - q.w * q.y);
  // Rounding may push the sine just past 1, where asin returns NaN.
  float sx = Clamp(-m12, -1.0f, 1.0f);
  float ex = std::asin(sx);
  float ey, ez;
  if (std::fabs(sx) < 0.99999f) {
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Straight up or down: asin is ill-conditioned here, so snap the pitch.
    ex = std::copysign(kPi * 0.5f, sx);
    // Here yaw and roll turn about the same axis and only their combination is known, so all of it
    // goes to yaw.
    ey = std::atan2(-m20, m00);
    ez = 0.0f;
  }
  return {WrapDegrees(ex), WrapDegrees(ey), WrapDegrees(ez)};
}

Quaternion Quaternion::FromAxes(Vector3 right, Vector3 up, Vector3 forward) {
  // Columns of the rotation matrix are right, up, forward.
  float m00 = right.x, m01 = up.x, m02 = forward.x;
  float m10 = right.y, m11 = up.y, m12 = forward.y;
  float m20 = right.z, m21 = up.z, m22 = forward.z;
  // The axes must be perpendicular and of unit length. Each branch divides by four times one
  // component, and the tests pick a large one to keep s away from zero. Half a turn about y has
  // trace -1, takes the m11 branch with s = 4 and gives (0, 1, 0, 0).
  float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  if (f.SqrMagnitude() == 0.0f) {
    LogWarning("Quaternion::LookRotation: the forward vector is zero; using the identity rotation");
    return Identity();
  }
  Vector3 r = Vector3::Cross(up, f).Normalized();
  if (r.SqrMagnitude() == 0.0f) {
    // Up is zero or parallel to forward: any perpendicular up will do, prefer the world's.
    Vector3 fallback = std::fabs(f.y) < 0.9f ? Vector3::Up() : Vector3::Forward();
    r = Vector3::Cross(fallback, f).Normalized();
  }
  // Up is rebuilt from the other two axes, so the caller's up need not be perpendicular to
  // forward.
  return FromAxes(r, Vector3::Cross(f, r), f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.Normalized();
  Vector3 b = to.Normalized();
  if (a.SqrMagnitude() == 0.0f || b.SqrMagnitude() == 0.0f) return Identity();
  float d = Vector3::Dot(a, b);
  if (d < -0.999999f) {
    // Opposite directions: half a turn about any axis perpendicular to from.
    Vector3 axis = Vector3::Cross(Vector3::Right(), a);
    // The first cross product vanishes when from lies along x.
    if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
    return AngleAxis(180.0f, axis);
  }
  // Gives the half angle without trigonometry: the cross product has length sin and w is 1 + cos,
  // so at 90 degrees both are 1, which is a half angle of 45. Near 180 both approach zero, hence
  // the branch above.
  Vector3 c = Vector3::Cross(a, b);
  return Quaternion(c.x, c.y, c.z, 1.0f + d).Normalized();
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float d = Dot(a, b);
  // Negating one end keeps its rotation but makes the blend take the shorter arc.
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  float wa, wb;
  if (d > 0.9995f) {
    // Nearly the same rotation: the sine below would lose its precision.
    wa = 1.0f - t;
    wb = t;
  } else {
    float theta = std::acos(d);
    float s = std::sin(theta);
    // For rotations 90 degrees apart theta is 45 degrees, and t = 1/3 gives weights of about 0.707
    // and 0.366. A t outside 0..1 carries on past the ends.
    wa = std::sin((1.0f - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  return Quaternion(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb).Normalized();
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  float angle = Angle(from, to);
  // Also avoids dividing by zero, and snaps to the target once Angle reports no difference.
  if (angle == 0.0f) return to;
  // At 90 degrees apart a step of 30 gives t = 1/3. The cap at 1 prevents overshoot; a negative
  // step turns away from the target.
  return SlerpUnclamped(from, to, std::fmin(1.0f, maxDegrees / angle));
}

}  // namespace engine
