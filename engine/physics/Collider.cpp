/*
 * Ties a collider component to its ColliderState in the physics world. The state is made by the
 * first OnEnable, switched on and off after that, and removed by OnDestroy or, failing that, by
 * the destructor. Each state goes with one Acquire of the world, matched by one Release after the
 * removal.
 */
#include "engine/physics/Collider.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

// The copy starts with a null state_: sharing it would make two colliders remove one state and
// release the world twice.
Collider::Collider(const Collider& other) : Component(other), isTrigger_(other.isTrigger_) {}

Collider::~Collider() {
  // Normally OnDestroy has left already; this covers a collider freed without a lifecycle end.
  if (state_) {
    PhysicsWorld& world = state_->impl->owner;
    state_->impl->RemoveCollider(*state_);
    state_ = nullptr;
    world.Release();
  }
}

void Collider::SetIsTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

RigidBody* Collider::AttachedRigidBody() const { return GetComponentInParent<RigidBody>(true); }

void Collider::ShapeChanged() {
  if (state_) state_->impl->MarkDirty(*state_, true);
}

void Collider::Visit(FieldVisitor& v) {
  v.Field("isTrigger", isTrigger_);
  if (v.IsReading()) ShapeChanged();
}

void Collider::OnEnable() {
  if (!state_) state_ = PhysicsWorld::Acquire(Object().GetWorld()).Impl().AddCollider(*this);
  state_->impl->SetColliderEnabled(*state_, true);
}

void Collider::OnDisable() {
  if (state_) state_->impl->SetColliderEnabled(*state_, false);
}

void Collider::OnDestroy() {
  if (!state_) return;
  PhysicsWorld& world = state_->impl->owner;
  ColliderState* s = state_;
  // Cleared before the removal, so a ShapeChanged or OnDisable arriving meanwhile does nothing and
  // the destructor does not remove the state again.
  state_ = nullptr;
  s->impl->RemoveCollider(*s);
  world.Release();
}

SceneObject& Collision::Object() const { return collider->Object(); }
Transform& Collision::GetTransform() const { return collider->GetTransform(); }

}  // namespace engine
