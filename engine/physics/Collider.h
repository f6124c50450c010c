// Colliders: the shapes an object has in the physics world. On their own they are static; under a
// RigidBody (on the same object or above it) they move with it, and several of them form one body.
// A trigger collider reports overlaps and pushes nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector3.h"
#include "engine/physics/PhysicsMesh.h"

namespace engine {

class RigidBody;
struct ColliderState;

// A collider's shape in its own object's space, before the object's scale.
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, ConvexMesh, TriangleMesh };
  Kind kind = Kind::Box;
  Vector3 center;
  Vector3 size{1, 1, 1};
  float radius = 0.5f;
  float height = 2;
  int direction = 1;  // capsule axis: 0 x, 1 y, 2 z
  const PhysicsMesh* mesh = nullptr;
};

class Collider : public Component {
 public:
  Collider() = default;
  Collider(const Collider& other);
  ~Collider() override;

  bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  // The RigidBody on this object or the nearest one above it, or null.
  RigidBody* AttachedRigidBody() const;
  virtual ColliderShape Shape() const = 0;

  void Visit(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // Subclasses call it when a shape field changes; the world rebuilds the shape before the next step.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldImpl;
  friend class ContactTracker;
  bool isTrigger_ = false;
  ColliderState* state_ = nullptr;
};

}  // namespace engine
