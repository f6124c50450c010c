/*
 * Jump, shooting and level-end events are turned into switching two lists of effect objects on and
 * off. A jump drives both lists together, while shooting touches only the arms, in the opposite
 * sense. Both Enable methods trace the request and then set every object that still exists. The
 * events are handled as they come, with no record of the current state here.
 */
#include "game/presentation/PlayerParticleController.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/data/RefField.h"
#include "game/combat/Player.h"
#include "game/core/GameManager.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"

void PlayerParticleController::Visit(engine::FieldVisitor& v) {
  v.Field("flyingArmParticleObjs", flyingArmParticleObjs);
  v.Field("flyingLegParticleObjs", flyingLegParticleObjs);
}

void PlayerParticleController::OnCreate() {
  if (StageManager* stage = GameManager::StageManager())
    stage->OnLevelEndEvent.AddListener(this, &PlayerParticleController::OnLevelEnd);
  if (StageEventsManager* events = GameManager::StageEventsManager())
    events->OnJumpStartedEvent.AddListener(this, &PlayerParticleController::OnJumpEvent);
  // Both sets start off, whatever active state their objects were loaded with.
  EnableArmFlyingParticles(false);
  EnableLegFlyingParticles(false);
  if (::Player* p = Object().GetComponentInParent<::Player>(true)) {
    player.Reset(p);
    p->OnShootingStartedEvent.AddListener(this, &PlayerParticleController::OnShootingEvent);
  }
}

void PlayerParticleController::EnableArmFlyingParticles(bool isEnable) {
  const StageManager* stage = GameManager::StageManager();
  // Only switching on is refused after a failed game, so that shooting that ends late cannot
  // relight the arms. Switching off always goes through.
  if (isEnable && stage && stage->isGameFailure()) return;
  if (engine::trace::Enabled())
    engine::trace::Write("event", "PlayerParticleController.EnableArmFlyingParticles", engine::trace::Args().Add(isEnable));
  for (auto& o : flyingArmParticleObjs)
    if (engine::SceneObject* obj = o.Get()) obj->SetActive(isEnable);
}

void PlayerParticleController::EnableLegFlyingParticles(bool isEnable) {
  if (engine::trace::Enabled())
    engine::trace::Write("event", "PlayerParticleController.EnableLegFlyingParticles", engine::trace::Args().Add(isEnable));
  for (auto& o : flyingLegParticleObjs)
    if (engine::SceneObject* obj = o.Get()) obj->SetActive(isEnable);
}

void PlayerParticleController::OnJumpEvent(bool isStarted) {
  EnableArmFlyingParticles(isStarted);
  EnableLegFlyingParticles(isStarted);
}

void PlayerParticleController::OnShootingEvent(bool isStarted) {
  // The start of shooting passes false and darkens the arms; its end passes true and lights them
  // again. If the player cannot shoot at that moment, the arms stay as they are.
  if (player && player->CanShoot()) EnableArmFlyingParticles(!isStarted);
}

void PlayerParticleController::OnLevelEnd(bool isVictory) {
  // A victory leaves the thrusters as they are, so a hero who wins in flight keeps them burning.
  if (isVictory) return;
  EnableArmFlyingParticles(false);
  EnableLegFlyingParticles(false);
}
