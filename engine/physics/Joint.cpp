/*
 * Ties a joint component to its JointState in the physics world, made by the first OnEnable and
 * removed by OnDestroy or the destructor. Setters and field reading go through Changed, which does
 * nothing until that state exists. Each state holds one Acquire of the world, matched by a
 * Release.
 */
#include "engine/physics/Joint.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneObject.h"
#include "engine/data/RefField.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

// state_ is not copied: the new joint gets its own when it is enabled.
Joint::Joint(const Joint& o)
    : Component(o), connectedBody_(o.connectedBody_), anchor_(o.anchor_), axis_(o.axis_),
      enableCollision_(o.enableCollision_) {}

Joint::~Joint() {
  if (state_) {
    PhysicsWorld& world = state_->impl->owner;
    state_->impl->RemoveJoint(*state_);
    state_ = nullptr;
    world.Release();
  }
}

void Joint::Changed() {
  if (!state_) return;
  // Frames worked out from the old anchor, axis or connected body must not be taken as still
  // known.
  state_->framesKnown = false;
  state_->impl->MarkJointDirty(*state_);
}

void Joint::SetConnectedBody(RigidBody* body) {
  connectedBody_.Reset(body);
  Changed();
}
void Joint::SetAnchor(const Vector3& anchor) {
  anchor_ = anchor;
  Changed();
}
void Joint::SetAxis(const Vector3& axis) {
  axis_ = axis;
  Changed();
}
void Joint::SetEnableCollision(bool enable) {
  enableCollision_ = enable;
  Changed();
}

void Joint::Visit(FieldVisitor& v) {
  v.Field("connectedBody", connectedBody_);
  v.Field("anchor", anchor_);
  v.Field("axis", axis_);
  v.Field("enableCollision", enableCollision_);
  if (v.IsReading()) Changed();
}

void Joint::OnEnable() {
  if (!state_) state_ = PhysicsWorld::Acquire(Object().GetWorld()).Impl().AddJoint(*this);
  state_->impl->SetJointEnabled(*state_, true);
}

void Joint::OnDisable() {
  if (state_) state_->impl->SetJointEnabled(*state_, false);
}

void Joint::OnDestroy() {
  if (!state_) return;
  PhysicsWorld& world = state_->impl->owner;
  JointState* s = state_;
  // Cleared first, so a Changed call during the removal does nothing and the destructor finds
  // nothing left to remove.
  state_ = nullptr;
  s->impl->RemoveJoint(*s);
  world.Release();
}

}  // namespace engine
