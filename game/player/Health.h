// The hero's health and his stun receiver. Enemies damage it; emptying it raises onDeath once,
// which throws the hero into the ragdoll. A stun puts the player controller into its stun state.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/data/Asset.h"
#include "game/player/IStunable.h"

class PlayerController;

namespace Skyrail::Gameplay {

// Configuration asset: the hero's health range.
class HealthSetting : public engine::Asset {
 public:
  float MaxHealth() const { return maxHealth_; }
  float StartHealth() const { return startHealth_; }
  void Visit(engine::FieldVisitor& v);

 private:
  float maxHealth_ = 100;
  float startHealth_ = 100;
};

class Health : public engine::Component, public TembroLib::IStunable {
 public:
  // prev, current, delta (current − prev), sender.
  using DamageAction = engine::Event<float, float, float, engine::SceneObject*>;
  // deathDamage (new − old, zero or negative), sender.
  using DeathAction = engine::Event<float, engine::SceneObject*>;

  DamageAction onDamage{"Health.onDamage"};
  DeathAction onDeath{"Health.onDeath"};
  engine::Ref<HealthSetting> setting;
  engine::Ref<::PlayerController> playerController;

  const HealthSetting* Setting() const { return setting.Get(); }
  float CurrentHealth() const { return currentHealth_; }

  void TakeDamage(float damage, engine::SceneObject* sender);
  void Stun() override;

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;

 private:
  float MaxHealth() const;

  float currentHealth_ = 100;
};

}  // namespace Skyrail::Gameplay
