/*
 * Looks up the damage interface of the named object once, at creation, and passes later hits
 * straight to it.
 */
#include "game/combat/DamageReceiver.h"

#include "engine/core/Log.h"
#include "engine/data/RefField.h"

void DamageReceiver::Visit(engine::FieldVisitor& v) { v.Field("objToReceiveDamage", objToReceiveDamage); }

void DamageReceiver::OnCreate() {
  TembroLib::IDamageReceiver* target = nullptr;
  if (engine::SceneObject* object = objToReceiveDamage.Get()) target = object->GetComponent<TembroLib::IDamageReceiver>();
  // A missing target is only logged: the reference stays empty, and both forwarding methods then
  // drop their hits.
  if (target) damageReceiver.Reset(target);
  else engine::LogError("There is no damage receiver!");
}

void DamageReceiver::TryReceiveDamage(float damagePerSecond, float deltaTime) {
  if (TembroLib::IDamageReceiver* target = damageReceiver.Get()) target->ReceiveDamage(damagePerSecond, deltaTime);
}

void DamageReceiver::TryReceivePureDamage(float damage) {
  if (TembroLib::IDamageReceiver* target = damageReceiver.Get()) target->ReceivePureDamage(damage);
}
