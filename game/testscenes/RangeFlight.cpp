/*
 * Listens for the stage's jump event and switches the hero's controller between Idle and Fly,
 * ignoring events that do not fit its current state.
 */
#include "game/testscenes/RangeFlight.h"

#include "engine/data/RefField.h"
#include "game/core/GameManager.h"
#include "game/core/StageEventsManager.h"
#include "game/player/PlayerController.h"

using States = PlayerController::PlayerStates;

void RangeFlight::Visit(engine::FieldVisitor& v) { v.Field("playerController", playerController); }

void RangeFlight::OnCreate() {
  if (::StageEventsManager* events = GameManager::StageEventsManager())
    events->OnJumpStartedEvent.AddListener(this, &RangeFlight::OnJumpStarted);
}

void RangeFlight::OnJumpStarted(bool isStarted) {
  PlayerController* controller = playerController.Get();
  if (!controller) return;
  const States state = controller->State();
  // A second start during Fly matches neither branch and changes nothing; an end is accepted from
  // Shoot as well as from Fly.
  if (isStarted && state == States::Idle) {
    controller->SetState(States::Fly);
    if (PlayerShooting* shooter = controller->Player()) shooter->SetShootability(true);
  } else if (!isStarted && (state == States::Fly || state == States::Shoot)) {
    controller->SetState(States::Idle);
  }
}
