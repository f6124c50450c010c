// A hit box: forwards the damage it is dealt to the object it names, so one enemy can have many.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/combat/IDamageReceiver.h"

class DamageReceiver : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> objToReceiveDamage;
  engine::Ref<TembroLib::IDamageReceiver> damageReceiver;

  void TryReceiveDamage(float damagePerSecond, float deltaTime);
  void TryReceivePureDamage(float damage);

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
};
