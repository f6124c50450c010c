/*
 * Stands in for the hero's player: it keeps the shooting flags, starts the run and reacts to the
 * end of the level. Tap events set or clear the shooting flag, which PlayerController reads
 * through its shooting interface. The first frame places the hero at a saved checkpoint and then
 * schedules the start.
 */
#include "game/player/StandInPlayer.h"

#include "engine/physics/RigidBody.h"
#include "engine/core/Transform.h"
#include "engine/data/RefField.h"
#include "engine/data/SceneManager.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"
#include "game/core/StageProgressManager.h"
#include "game/player/CameraController.h"
#include "game/player/PlayerController.h"

void StandInPlayer::Visit(engine::FieldVisitor& v) {
  v.Field("playerController", playerController);
  v.Field("hips", hips);
  v.Field("laser", laser);
  v.Field("startDelay", startDelay);
  v.Field("autoContinue", autoContinue);
}

void StandInPlayer::OnCreate() {
  if (::StageProgressManager* progress = GameManager::StageProgressManager()) progress->SetPlayer(this);
  if (::StageManager* stage = GameManager::StageManager()) {
    stage->OnTapDownEvent.AddListener(this, &StandInPlayer::OnTapDown);
    stage->OnTapHoldEvent.AddListener(this, &StandInPlayer::OnTapHold);
    stage->OnTapUpEvent.AddListener(this, &StandInPlayer::OnTapUp);
    stage->OnLevelEndUIEvent.AddListener(this, &StandInPlayer::OnLevelEndUI);
  }
  if (::StageEventsManager* events = GameManager::StageEventsManager())
    events->OnJumpStartedEvent.AddListener(this, &StandInPlayer::OnJumpStarted);
}

void StandInPlayer::OnFirstFrame() {
  // The camera's offset is measured at the spawn pose, before the move to a saved checkpoint.
  if (CameraController* camera = CameraController::Instance())
    camera->ActivateCamera(hips ? *hips.Get() : GetTransform());
  const engine::Vector3 saved = GameManager::checkpointSavedPos;
  // A zero vector means that no checkpoint is saved, so the hero stays at his spawn pose.
  if (!(saved == engine::Vector3{})) {
    GetTransform().SetPosition(saved);
    // A body first added to the physics world after this move would keep its spawn pose.
    if (auto* body = Object().GetComponent<engine::RigidBody>()) body->MovePosition(saved);
  }
  // StartRun is called by name after the delay, so renaming the method means changing this string
  // too.
  Invoke("StartRun", startDelay);
}

void StandInPlayer::StartRun() {
  PlayerController* controller = playerController.Get();
  // Acts only from Idle, so a start that comes late cannot pull the hero out of another state.
  if (!controller || controller->State() != PlayerController::PlayerStates::Idle) return;
  controller->SetState(PlayerController::PlayerStates::Run);
  controller->Rebind();
}

void StandInPlayer::SetShootability(bool canShoot) {
  canShoot_ = canShoot;
  // Withdrawing permission also ends a shot in progress; granting it does not start one.
  if (!canShoot) shooting_ = false;
}

void StandInPlayer::OnTapDown() {
  if (canShoot_) shooting_ = true;
}

// Repeats the tap-down step for a finger already held when shooting becomes allowed, for example
// on reaching the path.
void StandInPlayer::OnTapHold() {
  if (canShoot_) shooting_ = true;
}

void StandInPlayer::OnJumpStarted(bool started) {
  // The end of an ordinary path takes the weapon away; its start changes nothing here, as the
  // controller arms the hero later.
  if (!started) SetShootability(false);
}

void StandInPlayer::OnTapUp() { shooting_ = false; }

void StandInPlayer::OnLevelEndUI(bool win) {
  if (!autoContinue) return;
  if (win) {
    // Without a current level the win is booked with 0 money. A loss reloads the active scene
    // instead.
    const Level* current = GameManager::level();
    if (::StageProgressManager* progress = GameManager::StageProgressManager())
      progress->UpdateMoneyOnLevelWin(current ? current->money : 0);
  } else if (engine::SceneManager* scenes = engine::SceneManager::Current()) {
    scenes->LoadSceneAsync(scenes->ActiveSceneName());
  }
}
