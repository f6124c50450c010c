// The red line from an enemy's weapon to the hero while he is in its sights; it goes out at the
// level's end and when the enemy dies.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class LineRenderer;
class Transform;
}  // namespace engine
class StageManager;
class Enemy;

class AimingLine : public engine::Component {
 public:
  engine::Ref<::StageManager> stageManager;
  engine::Ref<engine::LineRenderer> aimingLine;
  engine::Ref<Enemy> thisEnemy;

  void StartAimingPlayer(engine::Transform* target);
  engine::Routine AimTarget(engine::Ref<engine::Transform> target);
  void OnLevelEnd(bool isVictory);
  void OnEnemyDead();

  void OnCreate() override;
};
