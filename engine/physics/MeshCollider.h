// A mesh collider: the convex hull of its points (any object may use it) or, when not convex, the
// triangles themselves, for static objects. A non-convex mesh under a rigid body acts as its hull.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider : public Collider {
 public:
  const PhysicsMesh& Mesh() const { return mesh_; }
  void SetMesh(PhysicsMesh mesh);
  bool Convex() const { return convex_; }
  void SetConvex(bool convex);

  ColliderShape Shape() const override;
  void Visit(FieldVisitor& v) override;

 private:
  PhysicsMesh mesh_;
  bool convex_ = false;
};

}  // namespace engine
