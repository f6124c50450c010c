// Joints tie the RigidBody on their object to a connected body (or to the world when there is
// none). The anchor and axis are in the joint object's space; the connected side is fixed from the
// poses the two bodies have when the joint is made.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace engine {

class RigidBody;
struct JointState;

class Joint : public Component {
 public:
  Joint() = default;
  Joint(const Joint& other);
  ~Joint() override;

  RigidBody* ConnectedBody() const { return connectedBody_.Get(); }
  void SetConnectedBody(RigidBody* body);
  const Vector3& Anchor() const { return anchor_; }
  void SetAnchor(const Vector3& anchor);
  const Vector3& Axis() const { return axis_; }
  void SetAxis(const Vector3& axis);
  // Whether the two joined bodies still collide with each other.
  bool EnableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool enable);

  void Visit(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // Subclasses call it when a field that shapes the constraint changes.
  void Changed();

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldImpl;
  Ref<RigidBody> connectedBody_;
  Vector3 anchor_;
  Vector3 axis_{1, 0, 0};
  bool enableCollision_ = false;
  JointState* state_ = nullptr;
};

}  // namespace engine
