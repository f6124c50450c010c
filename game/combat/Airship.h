// The airship: several guns that each track and fire; it loses one gun each time its hit points
// fall past a share, and breaks into falling wreckage when destroyed.
#pragma once

#include <vector>

#include "engine/data/RefField.h"
#include "game/combat/Enemy.h"
#include "game/core/settings/EnemySettings.h"

class Airship : public Enemy {
 public:
  using AirshipSettings = GameSettings::AirshipSettings;

  AirshipSettings settings;
  std::vector<engine::Ref<engine::SceneObject>> gunsObj;
  engine::TemplateRef gunExplosionParticle;
  int gunNumber = 0;
  float oneGunHP = 0;

  void ProcessDamaging() override;

  void Visit(engine::FieldVisitor& v) override;

 protected:
  const char* ClassName() const override { return "Airship"; }
  void OnCreateEnemy() override;
};
