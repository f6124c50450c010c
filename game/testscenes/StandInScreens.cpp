/*
 * Schedules one delayed call after the first frame that moves the hero from Idle into Run.
 */
#include "game/testscenes/StandInScreens.h"

#include "engine/data/RefField.h"
#include "game/player/PlayerController.h"

void StandInScreens::Visit(engine::FieldVisitor& v) {
  v.Field("playerController", playerController);
  v.Field("startDelay", startDelay);
}

void StandInScreens::OnFirstFrame() { Invoke("StartRun", startDelay); }

void StandInScreens::StartRun() {
  PlayerController* controller = playerController.Get();
  // The state is checked when the delay ends, so a hero that has left Idle meanwhile is not forced
  // into Run.
  if (!controller || controller->State() != PlayerController::PlayerStates::Idle) return;
  controller->SetState(PlayerController::PlayerStates::Run);
  controller->Rebind();
}
