/*
 * Translates jump and stun events into SetShootability calls on the Player found on the same
 * object. The stunned_ flag guards both directions: while it is set, jump starts and further stuns
 * are dropped until the delayed EndStun clears it.
 */
#include "game/combat/StandInFlightController.h"

#include "engine/core/Trace.h"
#include "game/combat/Player.h"
#include "game/core/GameManager.h"

void StandInFlightController::Visit(engine::FieldVisitor& v) { v.Field("stunDuration", stunDuration); }

void StandInFlightController::OnCreate() {
  player_.Reset(GetComponent<Player>());
  if (::StageEventsManager* events = GameManager::StageEventsManager())
    events->OnJumpStartedEvent.AddListener(this, &StandInFlightController::OnJumpStarted);
}

void StandInFlightController::OnJumpStarted(bool isStarted) {
  if (!isStarted || stunned_) return;
  if (Player* p = player_.Get()) p->SetShootability(true);
}

void StandInFlightController::SetStunState() {
  if (stunned_) return;
  stunned_ = true;
  if (engine::trace::Enabled()) engine::trace::Write("state", "PlayerController.State", engine::trace::Args().Add("Stun"));
  Player* p = player_.Get();
  // Must be read before the next call, which overwrites it. A hero who could not shoot before the
  // stun still cannot after it.
  savedCanShoot_ = p && p->CanShoot();
  if (p) p->SetShootability(false);
  Invoke("EndStun", stunDuration, [this] { EndStun(); });
}

void StandInFlightController::EndStun() {
  if (!stunned_) return;
  stunned_ = false;
  if (engine::trace::Enabled()) engine::trace::Write("state", "PlayerController.State", engine::trace::Args().Add("Fly"));
  if (Player* p = player_.Get()) p->SetShootability(savedCanShoot_);
}
