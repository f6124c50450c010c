/*
 * Holds the Vector3 operations that need a guard or a branch: stepping, projecting, clamping,
 * measuring angles and damped following. Near-zero lengths are caught before each division by a
 * length.
 */
#include "engine/core/Vector3.h"

namespace engine {

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
  Vector3 delta = target - current;
  float sqr = delta.SqrMagnitude();
  if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta)) return target;
  // From the origin to (2,3,6), a distance of 7, a step of 3.5 halves delta and gives (1, 1.5, 3).
  return current + delta * (maxDistanceDelta / std::sqrt(sqr));
}

Vector3 Vector3::Project(Vector3 vector, Vector3 onNormal) {
  float sqr = onNormal.SqrMagnitude();
  if (sqr < 1e-10f) return Zero();
  // Dividing by the squared length means onNormal need not be normalised: (1,2,3) on (0,0,2) gives
  // 6/4 = 1.5 and so (0,0,3).
  return onNormal * (Dot(vector, onNormal) / sqr);
}

Vector3 Vector3::ClampMagnitude(Vector3 vector, float maxLength) {
  float sqr = vector.SqrMagnitude();
  if (sqr <= maxLength * maxLength) return vector;
  return vector * (maxLength / std::sqrt(sqr));
}

float Vector3::Angle(Vector3 from, Vector3 to) {
  // One root of the product equals the product of both lengths.
  float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
  if (denominator < 1e-15f) return 0.0f;
  return std::acos(Clamp(Dot(from, to) / denominator, -1.0f, 1.0f)) * kRad2Deg;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  // The axis only decides the sign; the angle is not measured in the plane around it, and the axis
  // length does not matter. A dot of 0 counts as positive.
  return Angle(from, to) * (Dot(axis, Cross(from, to)) < 0.0f ? -1.0f : 1.0f);
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
  // Returns before velocity is touched, so a paused frame keeps the motion.
  if (deltaTime <= 0.0f) return current;
  // Same spring as the scalar version, but the speed limit applies to the whole vector.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
  // Kept because target is moved next, while the overshoot test needs the real one.
  Vector3 originalTarget = target;
  target = current - change;
  Vector3 temp = (velocity + change * omega) * deltaTime;
  // velocity changes only after temp has used its old value; swapping the two lines would change
  // the motion.
  velocity = (velocity - temp * omega) * decay;
  Vector3 output = target + (change + temp) * decay;
  if (Dot(originalTarget - current, output - originalTarget) > 0.0f) {
    output = originalTarget;
    velocity = Zero();
  }
  return output;
}

}  // namespace engine
