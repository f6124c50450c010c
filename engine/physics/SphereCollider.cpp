/*
 * Keeps a sphere's center and radius and hands them out unscaled through Shape; each setter stores
 * its value before calling ShapeChanged, and Visit passes both fields on after the base class's
 * own visit.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/FieldVisitor.h"
namespace engine {

void SphereCollider::SetCenter(const Vector3& center) {
  center_ = center;
  ShapeChanged();
}
void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

ColliderShape SphereCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = center_;
  s.radius = radius_;
  return s;
}

void SphereCollider::Visit(FieldVisitor& v) {
  Collider::Visit(v);
  v.Field("center", center_);
  v.Field("radius", radius_);
}

}  // namespace engine
