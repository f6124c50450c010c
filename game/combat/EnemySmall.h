// The foot soldier: the simplest enemy. When his react zone lets the hero escape he fires one
// visible shot from his muzzle at the hero's hips (the kill itself is the zone's).
#pragma once

#include "engine/data/RefField.h"
#include "game/combat/Enemy.h"
#include "game/core/settings/EnemySettings.h"

class EnemySmall : public Enemy {
 public:
  using EnemySettings = GameSettings::EnemySettings;

  EnemySettings settings;
  engine::Ref<engine::SceneObject> fireFX;
  engine::TemplateRef bulletObj;

  void KillPlayer() override;
  void Visit(engine::FieldVisitor& v) override;

 protected:
  const char* ClassName() const override { return "EnemySmall"; }
  void OnCreateEnemy() override;
};
