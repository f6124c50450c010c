// The tank: its turret tracks the hero's hips once noticed, and fires one shot when the hero
// escapes; it explodes where it dies.
#pragma once

#include "engine/data/RefField.h"
#include "game/combat/Enemy.h"
#include "game/core/settings/EnemySettings.h"

class Tank : public Enemy {
 public:
  using TankSettings = GameSettings::TankSettings;

  TankSettings settings;
  engine::TemplateRef explosionParticleObj;
  engine::Ref<engine::Transform> thisGunBoneTransform;
  engine::Ref<engine::SceneObject> fireFX;
  engine::TemplateRef bulletObj;
  engine::RoutineHandle aimingCoroutine;

  void OnPlayerEnterReactZone(engine::Transform* playerTarget) override;
  engine::Routine ProcessAiming();
  void Shot();
  void DestroyThis() override;

  void Visit(engine::FieldVisitor& v) override;

 protected:
  const char* ClassName() const override { return "Tank"; }
  void OnCreateEnemy() override;
};
