// Rigid bodies: an object simulated by the physics world, with mass, velocity, forces, drag and
// per-axis constraints. The colliders on its object and below it form its shape. A kinematic body
// is moved by game code (transform or MovePosition) and pushes dynamic bodies on its way.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {

struct BodyState;

enum class ForceMode {
  Force,           // mass x distance / time², over the next step
  Impulse,         // mass x distance / time, at once
  VelocityChange,  // distance / time, at once, whatever the mass
  Acceleration,    // distance / time², over the next step, whatever the mass
};

// Which axes the simulation may not move or turn the body along; flags, combine with |.
enum class RigidBodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidBodyConstraints operator|(RigidBodyConstraints a, RigidBodyConstraints b) {
  return static_cast<RigidBodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidBodyConstraints operator&(RigidBodyConstraints a, RigidBodyConstraints b) {
  return static_cast<RigidBodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool HasAny(RigidBodyConstraints set, RigidBodyConstraints flags) {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flags)) != 0;
}

class RigidBody : public Component {
 public:
  RigidBody() = default;
  RigidBody(const RigidBody& other);
  ~RigidBody() override;

  float Mass() const { return mass_; }
  void SetMass(float mass);
  // Linear and angular drag: the velocity shrinks by 1 / (1 + drag x step) every step.
  float Drag() const { return drag_; }
  void SetDrag(float drag);
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  bool IsKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  RigidBodyConstraints Constraints() const { return constraints_; }
  void SetConstraints(RigidBodyConstraints constraints);

  Vector3 Velocity() const;
  void SetVelocity(const Vector3& velocity);
  // Radians per second about each world axis.
  Vector3 AngularVelocity() const;
  void SetAngularVelocity(const Vector3& velocity);
  // The pose in the simulation (the transform shows the same after each step).
  Vector3 Position() const;
  Quaternion Rotation() const;

  // Kinematic: reached at the next step, pushing dynamic bodies on the way. Dynamic: placed there
  // at the next step.
  void MovePosition(const Vector3& position);
  void MoveRotation(const Quaternion& rotation);

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;
  // Below this speed (m/s; turning speed in the same proportion as Bullet's defaults) a body may
  // fall asleep; 0 keeps it awake.
  float SleepThreshold() const { return sleepThreshold_; }
  void SetSleepThreshold(float threshold);

  void Visit(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldImpl;
  // The Bullet body, built on demand; null while the body is not in a world.
  BodyState* Built() const;
  void PropertiesChanged();

  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  float sleepThreshold_ = 0.8f;
  RigidBodyConstraints constraints_ = RigidBodyConstraints::None;
  BodyState* state_ = nullptr;
};

}  // namespace engine
