// The shield boss: an enemy without a react zone who fights the hero on the boss path against a
// clock. Entering the path starts it: after a short delay he slows the game down, and if he still
// lives when the clock runs out he kills the hero and the level fails. His death ends the slow
// motion and sends the hero on to the finish.
#pragma once

#include "engine/core/Ref.h"
#include "engine/data/RefField.h"
#include "game/combat/Enemy.h"
#include "game/core/settings/EnemySettings.h"

class StageEventsManager;

class Boss : public Enemy {
 public:
  using BossSettings = GameSettings::BossSettings;

  engine::Ref<::StageEventsManager> stageEventsManager;
  BossSettings settings;
  // Optional: the blast left where he dies.
  engine::TemplateRef deathEffect;

  void OnEnterBossSpline();
  void ReactToPlayer();
  void KillPlayer() override;
  void DestroyThis() override;

  void Visit(engine::FieldVisitor& v) override;

 protected:
  const char* ClassName() const override { return "Boss"; }
  void OnCreateEnemy() override;

 private:
  void EndTimeScale();
};
