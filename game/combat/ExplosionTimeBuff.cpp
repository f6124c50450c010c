/*
 * Takes a time-scale hold on the player at creation and gives it back once the time is up.
 */
#include "game/combat/ExplosionTimeBuff.h"

#include "game/combat/Player.h"
#include "game/core/GameManager.h"
#include "game/core/StageProgressManager.h"

void ExplosionTimeBuff::Visit(engine::FieldVisitor& v) { v.Field("timeScaleDuration", timeScaleDuration); }

void ExplosionTimeBuff::OnCreate() {
  if (::StageProgressManager* progress = GameManager::StageProgressManager())
    player_.Reset(dynamic_cast<Player*>(progress->Player()));
  Player* p = player_.Get();
  // Without a Player nothing is held and no timer starts.
  if (!p) return;
  p->BeginTimeScale(*this);
  holding_ = true;
  StartRoutine(HoldSlowMotion());
}

engine::Routine ExplosionTimeBuff::HoldSlowMotion() {
  co_await engine::RealSeconds{timeScaleDuration};
  Release();
}

void ExplosionTimeBuff::Release() {
  // The timer and OnDisable both end here; the flag lets only the first of them release the hold.
  if (!holding_) return;
  holding_ = false;
  if (Player* p = player_.Get()) p->EndTimeScale(*this);
}
