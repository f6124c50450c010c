/*
 * Casts the beam as a single ray and applies the result to the world and to its own visuals.
 * Enabling or disabling the component flips UpdateSaver, which gates ProcessShoting. Each ungated
 * call damages or reflects off what the ray met, then fits the lines and the impact effect to the
 * distance.
 */
#include "game/combat/Laser.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/RefField.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "game/combat/DamageReceiver.h"
#include "game/combat/IReflectable.h"
#include "game/combat/LineController.h"

void Laser::Visit(engine::FieldVisitor& v) {
  v.Field("layerMask", layerMask);
  v.Field("HitEffect", HitEffect);
  v.Field("HitOffset", HitOffset);
  v.Field("MaxLength", MaxLength);
  v.Field("damagePerSecond", damagePerSecond);
  v.Field("lines", lines);
}

void Laser::EnableShooting() {
  if (engine::ParticleSystem* effect = HitEffect.Get()) effect->Play(true);
  for (auto& ref : lines)
    if (LineController* line = ref.Get()) line->SetEnabled(true);
  // The flag reads in reverse: false lets ProcessShoting run, true makes it return at once.
  UpdateSaver = false;
}

void Laser::DisableShooting() {
  for (auto& ref : lines)
    if (LineController* line = ref.Get()) line->SetEnabled(false);
  UpdateSaver = true;
  if (engine::ParticleSystem* effect = HitEffect.Get()) effect->Stop(true);
}

void Laser::ProcessShoting() {
  if (UpdateSaver) return;
  engine::Transform& self = GetTransform();
  const engine::Vector3 origin = self.Position();
  const engine::Vector3 forward = self.Forward();
  engine::ParticleSystem* effect = HitEffect.Get();
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(origin, forward, hit, MaxLength, layerMask)) {
    CheckHitOnDamageReceiver(hit);
    const float d = (hit.point - origin).Magnitude();
    // On a hit the lines stay opaque up to the surface; on a miss, below, they are given the full
    // length and fade out at the tip.
    for (auto& ref : lines)
      if (LineController* line = ref.Get()) line->SetLength(d, false);
    if (effect) {
      if (!effect->IsPlaying()) effect->Play(true);
      // The position is local, so the effect has to hang under the laser. With a distance of 5 and
      // a HitOffset of -0.1 it sits at z 4.9, just short of the surface.
      effect->GetTransform().SetLocalPosition({0, 0, d + HitOffset});
    }
  } else {
    const engine::Vector3 end = origin + forward * MaxLength;
    if (effect) {
      effect->GetTransform().SetPosition(end);
      if (effect->IsPlaying()) effect->Stop(true);
    }
    const float d = (end - origin).Magnitude();
    for (auto& ref : lines)
      if (LineController* line = ref.Get()) line->SetLength(d, true);
  }
}

void Laser::CheckHitOnDamageReceiver(const engine::RaycastHit& hit) {
  engine::SceneObject* body = nullptr;
  // A collider that belongs to a rigid body is looked up on the body's object only, so that is
  // where the receiver or reflector must be.
  if (hit.rigidBody) body = &hit.rigidBody->Object();
  else if (hit.collider) body = &hit.collider->Object();
  if (!body) return;
  if (DamageReceiver* receiver = body->GetComponent<DamageReceiver>()) {
    // The physics step shrinks with the time scale; dividing it back out keeps damage per real second.
    const float scale = engine::Time::TimeScale();
    // At time scale 0.25 a physics step of 0.005 becomes 0.02 s, so 3 damage per second takes
    // 0.06. A scale of zero yields no damage instead of a division by zero.
    const float step = scale > 0 ? engine::Time::FixedDeltaTime() / scale : 0.0f;
    receiver->TryReceiveDamage(damagePerSecond, step);
  }
  // Tested separately from the receiver: an object that has both is hurt and also reflects.
  if (auto* reflectable = body->GetComponent<TembroLib::IReflectable>()) {
    engine::Vector3 direction = GetTransform().Forward();
    const float length = direction.Magnitude();
    direction = length < 1e-5f ? engine::Vector3::Zero() : direction / length;
    reflectable->Reflect(hit.point, hit.normal, direction);
  }
}
