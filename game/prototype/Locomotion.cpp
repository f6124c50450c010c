/*
 * Reads the two direction floats back from the animator and moves the object along them, scaled by
 * speed and frame time. Because these are the damped values, movement eases in step with the
 * animation. Gyrant's attack flag chooses the speed, and Gyrant takes its aim from the input
 * stored here.
 */
#include "game/prototype/Locomotion.h"

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "game/prototype/Gyrant.h"
#include "game/prototype/PrototypeLimits.h"

void Locomotion::Visit(engine::FieldVisitor& v) {
  v.Field("horizontalName", horizontalName);
  v.Field("verticalName", verticalName);
  v.Field("flySpeed", flySpeed);
  v.Field("attackSpeed", attackSpeed);
  // Negative speeds are accepted and reverse the movement in that mode.
  prototype::CheckRange(v, "flySpeed", flySpeed, -prototype::kMaxSpeed, prototype::kMaxSpeed);
  prototype::CheckRange(v, "attackSpeed", attackSpeed, -prototype::kMaxSpeed, prototype::kMaxSpeed);
}

void Locomotion::OnFirstFrame() {
  transform_.Reset(&GetTransform());
  horizontalId = engine::Animator::StringToHash(horizontalName);
  verticalId = engine::Animator::StringToHash(verticalName);
  animator.Reset(GetComponent<engine::Animator>());
  gyrant.Reset(GetComponent<::Gyrant>());
}

void Locomotion::OnFrame() {
  const engine::Animator* a = animator.Get();
  engine::Transform* self = transform_.Get();
  // Returning here leaves the stored input at its last value.
  if (!a || !self) return;
  input_ = {a->GetFloat(horizontalId), a->GetFloat(verticalId), 0};
  const ::Gyrant* hero = gyrant.Get();
  const bool attacking = hero && hero->IsAttack();
  // With input (1, 0, 0), attackSpeed 4 and a frame of 0.5 s, an attack moves him by (-2, 0, 0).
  const float speed = attacking ? -attackSpeed : flySpeed;
  const engine::Vector3 step = input_ * (speed * engine::Time::DeltaTime());
  // At rest there is no position write and no trace, but the input is already updated, so Gyrant
  // sees the zero.
  if (step.SqrMagnitude() == 0) return;
  self->SetPosition(self->Position() + step);
  if (engine::trace::Enabled()) {
    const engine::Vector3 p = self->Position();
    engine::trace::Write("event", "Locomotion.Move",
                         engine::trace::Args().Add(attacking).Add(input_.x).Add(input_.y).Add(p.x).Add(p.y).Add(p.z));
  }
}
