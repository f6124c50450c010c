/*
 * Holds a box's center and size and hands them out as a ColliderShape; both setters end in
 * ShapeChanged, so a shape already in the physics world is marked for rebuilding.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/FieldVisitor.h"
namespace engine {

void BoxCollider::SetCenter(const Vector3& center) {
  center_ = center;
  ShapeChanged();
}
void BoxCollider::SetSize(const Vector3& size) {
  size_ = size;
  ShapeChanged();
}

ColliderShape BoxCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = center_;
  s.size = size_;
  return s;
}

void BoxCollider::Visit(FieldVisitor& v) {
  Collider::Visit(v);
  v.Field("center", center_);
  v.Field("size", size_);
}

}  // namespace engine
