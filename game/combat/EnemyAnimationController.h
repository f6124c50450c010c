// Plays an enemy's animation states and, once the hero is noticed, keeps the aiming blend pointed
// at him every frame. The ragdoll takes over when the enemy dies.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine
class StageManager;
class Enemy;

class EnemyAnimationController : public engine::Component {
 public:
  enum class GenericEnemyState { Idle = 0, Aiming = 1, Dead = 2 };

  engine::Ref<::StageManager> stageManager;
  engine::Ref<Enemy> thisEnemy;
  engine::Ref<engine::Animator> animator;
  int horizontalAnimDirection = 1;
  float transitionTime = 0.15f;
  std::string currentEnemyState;
  bool alwaysTargetPlayer = false;

  void UpdateEnemyState(const std::string& newEnemyState);
  void StartAimingPlayer(engine::Transform* target);
  engine::Routine UpdateAimingBlendValues(engine::Ref<engine::Transform> target);
  void OnThisEnemyDead();
  void OnLevelEnd(bool isVictory);

  void OnCreate() override;
};
