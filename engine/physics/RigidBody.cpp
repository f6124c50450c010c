/*
 * Keeps the settings of a rigid body and passes them, with velocities, forces and sleep requests,
 * to a Bullet body held in a BodyState. That state is obtained on the first OnEnable, survives
 * disabling and is given up once, in OnDestroy or else in the destructor. Calls that need the live
 * body go through Built(), which brings pending structural changes up to date first. Changes
 * Bullet can take in place go through PropertiesChanged(), while those that need the body added
 * again mark the state dirty.
 */
#include "engine/physics/RigidBody.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

// state_ is left out, so the copy starts with null and gets its own body when it is enabled. A
// shared pointer would have both components remove the same body and release the world twice.
RigidBody::RigidBody(const RigidBody& o)
    : Component(o),
      mass_(o.mass_),
      drag_(o.drag_),
      angularDrag_(o.angularDrag_),
      isKinematic_(o.isKinematic_),
      useGravity_(o.useGravity_),
      sleepThreshold_(o.sleepThreshold_),
      constraints_(o.constraints_) {}

// Covers a component destroyed without OnDestroy; after OnDestroy state_ is null and nothing is
// released twice. The world is fetched first so that the state is not read after RemoveBody.
RigidBody::~RigidBody() {
  if (state_) {
    PhysicsWorld& world = state_->impl->owner;
    state_->impl->RemoveBody(*state_);
    state_ = nullptr;
    world.Release();
  }
}

BodyState* RigidBody::Built() const {
  if (!state_ || !state_->enabled) return nullptr;
  // Must come before the inWorld test and any use of rb, since a change such as SetIsKinematic
  // only marks the body dirty.
  state_->impl->SyncStructure();
  return state_->inWorld ? state_ : nullptr;
}

void RigidBody::PropertiesChanged() {
  if (state_ && state_->inWorld) {
    state_->impl->ApplyBodyProperties(*state_);
    // A sleeping body is not simulated, so without waking it a change such as gravity switched on
    // would show no effect.
    state_->rb->activate(true);
  }
}

void RigidBody::SetMass(float mass) {
  // Written as a negated comparison so that NaN is refused along with zero and negative values;
  // the old mass then stays.
  if (!(mass > 0)) {
    LogWarning("rigid body on '" + Object().Name() + "': mass must be above 0, not " + std::to_string(mass));
    return;
  }
  mass_ = mass;
  PropertiesChanged();
}
void RigidBody::SetDrag(float drag) { drag_ = drag < 0 ? 0 : drag; }
void RigidBody::SetAngularDrag(float drag) { angularDrag_ = drag < 0 ? 0 : drag; }

void RigidBody::SetIsKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  // Bullet sorts static, kinematic and dynamic bodies when they are added: add it again.
  if (state_) state_->impl->MarkDirty(*state_);
}

void RigidBody::SetUseGravity(bool use) {
  useGravity_ = use;
  PropertiesChanged();
}

void RigidBody::SetSleepThreshold(float threshold) {
  sleepThreshold_ = threshold < 0 ? 0 : threshold;
  PropertiesChanged();
}

void RigidBody::SetConstraints(RigidBodyConstraints constraints) {
  constraints_ = constraints;
  PropertiesChanged();
}

Vector3 RigidBody::Velocity() const {
  BodyState* s = Built();
  return s ? FromBt(s->rb->getLinearVelocity()) : Vector3::Zero();
}
void RigidBody::SetVelocity(const Vector3& v) {
  if (BodyState* s = Built(); s && !isKinematic_) {
    s->rb->setLinearVelocity(ToBt(v));
    s->rb->activate(true);
  }
}
Vector3 RigidBody::AngularVelocity() const {
  BodyState* s = Built();
  return s ? FromBt(s->rb->getAngularVelocity()) : Vector3::Zero();
}
void RigidBody::SetAngularVelocity(const Vector3& v) {
  if (BodyState* s = Built(); s && !isKinematic_) {
    s->rb->setAngularVelocity(ToBt(v));
    s->rb->activate(true);
  }
}

Vector3 RigidBody::Position() const {
  BodyState* s = Built();
  return s ? FromBt(s->rb->getWorldTransform().getOrigin()) : GetTransform().Position();
}
Quaternion RigidBody::Rotation() const {
  BodyState* s = Built();
  return s ? FromBt(s->rb->getWorldTransform().getRotation()) : GetTransform().Rotation();
}

void RigidBody::MovePosition(const Vector3& position) {
  // Before the first OnEnable there is no state and the request is dropped. Otherwise the target
  // is only stored, so a later call before the step replaces an earlier one.
  if (!state_) return;
  state_->movePosition = true;
  state_->targetPosition = position;
}
void RigidBody::MoveRotation(const Quaternion& rotation) {
  if (!state_) return;
  state_->moveRotation = true;
  state_->targetRotation = rotation;
}

void RigidBody::AddForce(const Vector3& force, ForceMode mode) {
  BodyState* s = Built();
  if (!s || isKinematic_) return;
  btRigidBody& rb = *s->rb;
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(f); break;
    // Multiplying by the mass cancels Bullet's division by it: with mass 4, an acceleration of 3
    // becomes a force of 12.
    case ForceMode::Acceleration: rb.applyCentralForce(f * (1.0f / rb.getInvMass())); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
    // Setting a velocity directly bypasses the linear factor that Bullet applies to forces and
    // impulses, so it is applied here to keep frozen axes still.
    case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + f * rb.getLinearFactor()); break;
  }
  rb.activate(true);
}

void RigidBody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
  BodyState* s = Built();
  if (!s || isKinematic_) return;
  btRigidBody& rb = *s->rb;
  btVector3 f = ToBt(force);
  // Bullet expects the offset from the centre of mass in world axes, not a world position.
  btVector3 rel = ToBt(position) - rb.getWorldTransform().getOrigin();
  float massScale = 1.0f / rb.getInvMass();
  switch (mode) {
    case ForceMode::Force: rb.applyForce(f, rel); break;
    case ForceMode::Acceleration: rb.applyForce(f * massScale, rel); break;
    case ForceMode::Impulse: rb.applyImpulse(f, rel); break;
    case ForceMode::VelocityChange: rb.applyImpulse(f * massScale, rel); break;
  }
  rb.activate(true);
}

void RigidBody::AddTorque(const Vector3& torque, ForceMode mode) {
  BodyState* s = Built();
  if (!s || isKinematic_) return;
  btRigidBody& rb = *s->rb;
  btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: rb.applyTorque(t); break;
    // Per unit of inertia: what the torque would do to a body of unit inertia.
    case ForceMode::Acceleration: rb.applyTorque(rb.getInvInertiaTensorWorld().inverse() * t); break;
    case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
    // As in AddForce, the factor is applied by hand because setAngularVelocity does not do it.
    case ForceMode::VelocityChange: rb.setAngularVelocity(rb.getAngularVelocity() + t * rb.getAngularFactor()); break;
  }
  rb.activate(true);
}

void RigidBody::Sleep() {
  if (BodyState* s = Built(); s && !isKinematic_) {
    // The velocities are cleared first so that the body does not resume its old motion when it
    // wakes.
    s->rb->setLinearVelocity(btVector3(0, 0, 0));
    s->rb->setAngularVelocity(btVector3(0, 0, 0));
    s->rb->setActivationState(ISLAND_SLEEPING);
  }
}
void RigidBody::WakeUp() {
  if (BodyState* s = Built()) s->rb->activate(true);
}
bool RigidBody::IsSleeping() const {
  BodyState* s = Built();
  return s && !isKinematic_ && s->rb->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::Visit(FieldVisitor& v) {
  v.Field("mass", mass_);
  v.Field("drag", drag_);
  v.Field("angularDrag", angularDrag_);
  v.Field("useGravity", useGravity_);
  v.Field("isKinematic", isKinematic_);
  v.Field("sleepThreshold", sleepThreshold_);
  // The flags pass through a local int, so constraints_ changes only when reading, after the check
  // below.
  int constraints = static_cast<int>(constraints_);
  v.Field("constraints", constraints);
  if (v.IsReading()) {
    if (!(mass_ > 0)) {
      v.ReportError("mass", "must be above 0");
      mass_ = 1;
    }
    if (constraints & ~static_cast<int>(RigidBodyConstraints::FreezeAll)) {
      v.ReportError("constraints", "unknown bits (freeze flags are 2 to 64)");
      // Keeps the known flags and drops the rest. FreezeAll is 126, so a stored 130 (128 + 2)
      // becomes 2, FreezePositionX.
      constraints &= static_cast<int>(RigidBodyConstraints::FreezeAll);
    }
    constraints_ = static_cast<RigidBodyConstraints>(constraints);
    if (state_) state_->impl->MarkDirty(*state_);
  }
}

void RigidBody::OnEnable() {
  // Acquire runs only while there is no state, so repeated disabling and enabling still matches
  // the single Release.
  if (!state_) state_ = PhysicsWorld::Acquire(Object().GetWorld()).Impl().AddBody(*this);
  state_->impl->SetBodyEnabled(*state_, true);
}

void RigidBody::OnDisable() {
  if (state_) state_->impl->SetBodyEnabled(*state_, false);
}

void RigidBody::OnDestroy() {
  if (!state_) return;
  PhysicsWorld& world = state_->impl->owner;
  BodyState* s = state_;
  // Cleared before the removal, so the destructor finds null and does not remove the body or
  // release the world again.
  state_ = nullptr;
  s->impl->RemoveBody(*s);
  world.Release();
}

}  // namespace engine
