// The physics world of one engine World: steps the Bullet simulation in the frame's physics phase,
// keeps bodies and transforms in step, and delivers trigger and collision callbacks after each step.
// The World owns it (made when its first physics component wakes); the Bullet world inside goes with
// the last physics component and comes back fresh with the next. Project-wide settings (gravity, the
// layer collision matrix, whether queries hit triggers) are static and shared by every world.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Vector3.h"
#include "engine/core/World.h"

namespace engine {

class Collider;
class RigidBody;
class Joint;
struct PhysicsWorldImpl;

class PhysicsWorld : public WorldSystem {
 public:
  ~PhysicsWorld() override;

  // The physics world of `world`, or null while it has no physics component.
  static PhysicsWorld* Of(const World& world);
  // That of the current world.
  static PhysicsWorld* Current();

  // Project-wide settings.
  static Vector3 Gravity();
  static void SetGravity(const Vector3& gravity);
  static void SetLayerCollision(int a, int b, bool collide);
  static bool GetIgnoreLayerCollision(int a, int b);
  static bool LayersCollide(int a, int b) { return !GetIgnoreLayerCollision(a, b); }
  static void SetQueriesHitTriggers(bool hit);
  static bool QueriesHitTriggers();
  // Back to the defaults: gravity (0, -9.81, 0), every layer colliding, queries hitting triggers.
  static void ResetSettings();

  // Counts for tools and tests.
  int BodyCount() const;
  int ColliderCount() const;
  int ContactPairCount() const;
  // Bodies and colliders handed to the simulation (a collider on a body counts once it is part of it).
  int BodiesInSimulation() const;
  int CollidersInSimulation() const;
  // Of those, kinematic bodies that can do nothing there (no collider in the simulation, no joint to
  // a dynamic body: ragdoll bones before a death), kept asleep in place until that changes.
  int IdleBodies() const;
  // How often a body was (re)built into the simulation: when it joins, or its colliders, shape or
  // kind change; never because it moved.
  uint64_t BodyBuilds() const;

  World& GetWorld() const { return *world_; }
  PhysicsWorldImpl& Impl() const { return *impl_; }

  void OnPhysicsWorldStep(float fixedDelta) override;
  void OnSceneUnloaded(Scene& scene) override;

 private:
  friend class Collider;
  friend class RigidBody;
  friend class Joint;
  friend struct PhysicsWorldImpl;
  friend class World;
  explicit PhysicsWorld(World& world);
  // Components register on their first OnEnable and leave in OnDestroy; the Bullet world exists
  // while at least one is registered.
  static PhysicsWorld& Acquire(World& world);
  void Release();
  void DropBulletWorldIfUnused();

  World* world_;
  std::unique_ptr<PhysicsWorldImpl> impl_;
  int users_ = 0;
  int stepping_ = 0;
};

}  // namespace engine
