// Barrels and boxes of explosive: shot down or touched by the hero they blow up, hurting every
// hit box inside their trigger volume. An explosive caught in another's blast goes off at once.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/data/RefField.h"
#include "game/combat/DamageObject.h"

class DamageReceiver;

class ExplosiveObject : public DamageObject {
 public:
  using ExplosiveObjectSettings = GameSettings::ExplosiveObjectSettings;

  ExplosiveObjectSettings settings;
  engine::TemplateRef explosionParticlePrefab;
  // In order of entry; a receiver that entered through two colliders is listed twice.
  std::vector<engine::Ref<DamageReceiver>> damageReceivers;

  void DestroyThis() override;
  void DamageAllObjects(float damage);

  void Visit(engine::FieldVisitor& v) override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 protected:
  void OnCreateDamageObject() override;
  // The explosive's block in the configuration.
  virtual const ExplosiveObjectSettings* ConfigSettings() const = 0;
};

class ExplosionBarrel : public ExplosiveObject {
 protected:
  const char* ClassName() const override { return "ExplosionBarrel"; }
  const ExplosiveObjectSettings* ConfigSettings() const override;
};

class ExplosionTNT : public ExplosiveObject {
 protected:
  const char* ClassName() const override { return "ExplosionTNT"; }
  const ExplosiveObjectSettings* ConfigSettings() const override;
};
