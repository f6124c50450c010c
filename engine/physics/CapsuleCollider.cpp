/*
 * Holds a capsule's measures and axis, and hands them out as a ColliderShape. The axis is kept
 * within 0 to 2 on both ways in, the setter and field reading.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/core/FieldVisitor.h"
#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

void CapsuleCollider::SetCenter(const Vector3& center) {
  center_ = center;
  ShapeChanged();
}
void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}
void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  ShapeChanged();
}
void CapsuleCollider::SetDirection(int direction) {
  if (direction < 0 || direction > 2) {
    LogWarning("capsule direction is 0 (x), 1 (y) or 2 (z), not " + std::to_string(direction));
    // An out-of-range axis goes to the nearest end: 5 becomes 2 (z) and -1 becomes 0 (x).
    direction = std::clamp(direction, 0, 2);
  }
  direction_ = direction;
  ShapeChanged();
}

ColliderShape CapsuleCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center_;
  s.radius = radius_;
  s.height = height_;
  s.direction = direction_;
  return s;
}

void CapsuleCollider::Visit(FieldVisitor& v) {
  Collider::Visit(v);
  v.Field("center", center_);
  v.Field("radius", radius_);
  v.Field("height", height_);
  v.Field("direction", direction_);
  // Field writes direction_ directly, past the check in SetDirection, so the range is enforced
  // again here, this time as a reported data error.
  if (v.IsReading() && (direction_ < 0 || direction_ > 2)) {
    v.ReportError("direction", "must be 0 (x), 1 (y) or 2 (z)");
    direction_ = std::clamp(direction_, 0, 2);
  }
}

}  // namespace engine
