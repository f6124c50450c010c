/*
 * Holds a mesh and the flag that picks its shape kind. Shape lends a pointer to mesh_ instead of a
 * copy, so its result must not be used after the collider is gone.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/FieldVisitor.h"
namespace engine {

void MeshCollider::SetMesh(PhysicsMesh mesh) {
  mesh_ = std::move(mesh);
  ShapeChanged();
}
void MeshCollider::SetConvex(bool convex) {
  convex_ = convex;
  ShapeChanged();
}

ColliderShape MeshCollider::Shape() const {
  ColliderShape s;
  s.kind = convex_ ? ColliderShape::Kind::ConvexMesh : ColliderShape::Kind::TriangleMesh;
  s.mesh = &mesh_;
  return s;
}

void MeshCollider::Visit(FieldVisitor& v) {
  Collider::Visit(v);
  v.Field("convex", convex_);
  v.Field("mesh", mesh_);
}

}  // namespace engine
