/*
 * Drives an enemy's animator from the enemy's events. Noticing the hero cross-fades to "Aiming"
 * and starts a routine that writes the direction to him into two blend parameters, frame after
 * frame. currentEnemyState links the two: it filters out repeated requests, and unless
 * alwaysTargetPlayer is set, a change of it ends the routine.
 */
#include "game/combat/EnemyAnimationController.h"

#include "engine/anim/Animator.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "game/combat/Enemy.h"
#include "game/core/GameManager.h"
#include "game/core/StageManager.h"

void EnemyAnimationController::OnCreate() {
  stageManager.Reset(GameManager::StageManager());
  if (::StageManager* stage = stageManager.Get())
    stage->OnLevelEndEvent.AddListener(this, &EnemyAnimationController::OnLevelEnd);
  thisEnemy.Reset(GetComponentInParent<Enemy>());
  if (Enemy* enemy = thisEnemy.Get()) {
    enemy->OnPlayerEnterReactZoneEvent.AddListener(this, &EnemyAnimationController::StartAimingPlayer);
    enemy->OnThisEnemyDeadEvent.AddListener(this, &EnemyAnimationController::OnThisEnemyDead);
  }
  animator.Reset(GetComponentInChildren<engine::Animator>());
}

void EnemyAnimationController::OnLevelEnd(bool) {}

void EnemyAnimationController::UpdateEnemyState(const std::string& newEnemyState) {
  engine::Animator* a = animator.Get();
  // The name is stored only if the animator can play it. With the animator missing or disabled the
  // state stays as it was, so aiming does not take hold through it.
  if (!a || !a->Enabled() || newEnemyState == currentEnemyState) return;
  currentEnemyState = newEnemyState;
  if (engine::trace::Enabled())
    engine::trace::Write("state", "EnemyAnimationController.State", engine::trace::Args().Add(Object().Name()).Add(newEnemyState));
  a->CrossFadeInFixedTime(newEnemyState, transitionTime);
}

void EnemyAnimationController::StartAimingPlayer(engine::Transform* target) {
  UpdateEnemyState("Aiming");
  // The target travels as a Ref held by the routine, since the routine outlives this call and the
  // hero may be gone by a later frame.
  StartRoutine(UpdateAimingBlendValues(engine::Ref<engine::Transform>(target)));
}

engine::Routine EnemyAnimationController::UpdateAimingBlendValues(engine::Ref<engine::Transform> target) {
  while (true) {
    engine::Transform* t = target.Get();
    if (!t || (currentEnemyState != "Aiming" && !alwaysTargetPlayer)) co_return;
    // A unit vector keeps both blend values between -1 and 1. A hero 3 units along z and 4 above
    // gives d.z 0.6 and d.y 0.8; with horizontalAnimDirection at -1, x becomes -0.6.
    const engine::Vector3 d = (t->Position() - GetTransform().Position()).Normalized();
    const float x = d.z * static_cast<float>(horizontalAnimDirection);
    if (engine::Animator* a = animator.Get()) {
      a->SetFloat("Direction_X", x);
      a->SetFloat("Direction_Y", d.y);
    }
    if (engine::trace::Enabled())
      engine::trace::Write("state", "EnemyAnimationController.Aim", engine::trace::Args().Add(Object().Name()).Add(x).Add(d.y));
    co_await engine::NextFrame{};
  }
}

void EnemyAnimationController::OnThisEnemyDead() {
  if (engine::Animator* a = animator.Get()) a->SetEnabled(false);
}
