/*
 * Holds the Vector2 operations that need guards against zero lengths, rounding or overshoot.
 * Lengths are compared as squares where possible, so a root is taken only when a result needs it.
 */
#include "engine/core/Vector2.h"

namespace engine {

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
  Vector2 delta = target - current;
  float sqr = delta.SqrMagnitude();
  // The zero test also prevents a division by zero below. A negative step never counts as arriving
  // and moves away from the target.
  if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta)) return target;
  // From (0,0) to (3,4) with a step of 2, sqr is 25 and the factor 2/5, giving (1.2, 1.6).
  return current + delta * (maxDistanceDelta / std::sqrt(sqr));
}

Vector2 Vector2::Project(Vector2 vector, Vector2 onNormal) {
  float sqr = onNormal.SqrMagnitude();
  if (sqr < 1e-10f) return Zero();
  return onNormal * (Dot(vector, onNormal) / sqr);
}

Vector2 Vector2::ClampMagnitude(Vector2 vector, float maxLength) {
  float sqr = vector.SqrMagnitude();
  if (sqr <= maxLength * maxLength) return vector;
  return vector * (maxLength / std::sqrt(sqr));
}

float Vector2::Angle(Vector2 from, Vector2 to) {
  float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
  if (denominator < 1e-15f) return 0.0f;
  // Rounding can push the quotient just past 1, where acos returns NaN.
  return std::acos(Clamp(Dot(from, to) / denominator, -1.0f, 1.0f)) * kRad2Deg;
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
  float cross = from.x * to.y - from.y * to.x;
  // Right to Up has cross 1 and gives 90; exactly opposite vectors have cross 0 and give +180.
  return Angle(from, to) * (cross < 0.0f ? -1.0f : 1.0f);
}

Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
  if (deltaTime <= 0.0f) return current;
  // Same spring as the scalar version, but the speed limit applies to the whole vector.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  // Approximates exp(-x) without calling it: at x = 1 it is 1/2.715, about 0.368.
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vector2 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
  Vector2 originalTarget = target;
  // The spring aims at a point at most maxSpeed * smoothTime away, which is what limits the speed.
  target = current - change;
  Vector2 temp = (velocity + change * omega) * deltaTime;
  velocity = (velocity - temp * omega) * decay;
  Vector2 output = target + (change + temp) * decay;
  // A positive dot means the step went past the real target, so it lands there and stops.
  if (Dot(originalTarget - current, output - originalTarget) > 0.0f) {
    output = originalTarget;
    velocity = Zero();
  }
  return output;
}

}  // namespace engine
