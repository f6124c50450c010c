/*
 * Listens for the enemy's react-zone and death events and for the stage's level end, and runs a
 * routine that rewrites both ends of a line renderer once a frame. OnCreate finds the stage, the
 * line and the enemy once; the routine resolves these references again on every pass, so it ends
 * by itself when the enemy, the target or the level is gone.
 */
#include "game/combat/AimingLine.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"
#include "game/combat/Enemy.h"
#include "game/core/GameManager.h"
#include "game/core/StageManager.h"

void AimingLine::OnCreate() {
  stageManager.Reset(GameManager::StageManager());
  if (::StageManager* stage = stageManager.Get()) stage->OnLevelEndEvent.AddListener(this, &AimingLine::OnLevelEnd);
  aimingLine.Reset(Object().GetComponent<engine::LineRenderer>());
  // AimTarget passes world positions, so the points must not be read as relative to this object.
  if (engine::LineRenderer* line = aimingLine.Get()) line->SetUseWorldSpace(true);
  thisEnemy.Reset(GetComponentInParent<Enemy>());
  if (Enemy* enemy = thisEnemy.Get()) {
    enemy->OnPlayerEnterReactZoneEvent.AddListener(this, &AimingLine::StartAimingPlayer);
    enemy->OnThisEnemyDeadEvent.AddListener(this, &AimingLine::OnEnemyDead);
  }
}

// The line rides the rifle hand, which falls away with the ragdoll and outlives the enemy: a dead
// soldier aims at nobody.
void AimingLine::OnEnemyDead() {
  StopAllRoutines();
  engine::LineRenderer* line = aimingLine.Get();
  // The death event and AimTarget can both end up here; a line that is already off returns before
  // the trace, so one switch-off is recorded once.
  if (!line || !line->Enabled()) return;
  line->SetEnabled(false);
  if (engine::trace::Enabled()) {
    const Enemy* enemy = thisEnemy.Get();
    engine::trace::Write("event", "AimingLine.Off", engine::trace::Args().Add(enemy ? enemy->Object().Name() : Object().Name()));
  }
}

void AimingLine::StartAimingPlayer(engine::Transform* target) {
  StartRoutine(AimTarget(engine::Ref<engine::Transform>(target)));
}

// The target is held as a Ref in the coroutine's own frame and resolved after each wait, because
// the transform may be destroyed between two frames.
engine::Routine AimingLine::AimTarget(engine::Ref<engine::Transform> target) {
  while (true) {
    engine::Transform* t = target.Get();
    const ::StageManager* stage = stageManager.Get();
    const Enemy* enemy = thisEnemy.Get();
    if (!enemy || enemy->IsDead()) {
      OnEnemyDead();
      co_return;
    }
    if (!t || (stage && stage->isLevelEnded())) co_return;
    if (engine::LineRenderer* line = aimingLine.Get()) {
      if (line->PositionCount() < 2) line->SetPositionCount(2);
      line->SetPosition(0, GetTransform().Position());
      line->SetPosition(1, t->Position());
    }
    co_await engine::NextFrame{};
  }
}

void AimingLine::OnLevelEnd(bool) {
  if (engine::LineRenderer* line = aimingLine.Get()) line->SetEnabled(false);
}
