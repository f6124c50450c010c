#include "game/ui/UTutorial.h"

#include "engine/data/RefField.h"
#include "engine//core/SceneObject.h"
#include "engine/core/Trace.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"

void UTutorial::Visit(engine::FieldVisitor& v) {
  v.Field("rootTapToJumpObj", rootTapToJumpObj);
  v.Field("rootDragToShootObj", rootDragToShootObj);
}

void UTutorial::OnCreate() {
  stageManager.Reset(GameManager::StageManager());
  if (const ::GameConfig* config = GameManager::GameConfig()) settings = config->tutorialSettings;
  if (::StageEventsManager* events = GameManager::StageEventsManager()) {
    events->OnEnterJumpZoneEvent.AddListener(this, &UTutorial::OnEnterJumpZone);
    events->OnEnterReactZoneEvent.AddListener(this, &UTutorial::OnEnterReactZone);
    events->OnJumpStartedEvent.AddListener(this, &UTutorial::OnJumpStarted);
  }
}

bool UTutorial::IsActive() { return GameManager::currentLevel == 0 || GameManager::currentLose >= 2; }

void UTutorial::OnEnterJumpZone() {
  if (!IsActive()) return;
  if (stageManager) stageManager->OnTapDownEvent.AddListener(this, &UTutorial::OnTapDown);
  Invoke("ActivateJumpTutorial", settings.delayBeforeJumpTutorial);
}

void UTutorial::ActivateJumpTutorial() {
  // A level that ended in the meantime (the zone left without a jump) is not paused: the pause
  // would hold its result screen back until a tap.
  if (stageManager && stageManager->isLevelEnded()) return;
  if (stageManager) stageManager->PauseGame();
  jumpPaused_ = true;
  if (rootTapToJumpObj) rootTapToJumpObj->SetActive(true);
  engine::trace::Write("event", "UTutorial.ActivateJumpTutorial");
}

void UTutorial::OnTapDown() {
  // Whether the player gets the tutorial was decided at the zone: a checkpoint reached since then
  // resets the losses, and must not leave the pause (or the pause to come) with no tap to end it.
  if (IsInvoking("ActivateJumpTutorial")) {
    CancelInvoke("ActivateJumpTutorial");
    return;
  }
  if (!jumpPaused_) return;
  jumpPaused_ = false;
  if (stageManager) stageManager->UnPauseGame();
  if (rootTapToJumpObj) rootTapToJumpObj->SetActive(false);
}

void UTutorial::OnEnterReactZone() {
  if (!IsActive()) return;
  if (rootDragToShootObj) rootDragToShootObj->SetActive(true);
  // A second zone restarts the wait. With a delay of 2 s and entries at 0 and 1 s, the hint goes
  // at 3 s, not at 2.
  CancelInvoke("DisableRootObjDelayed");
  Invoke("DisableRootObjDelayed", settings.disableOnShootDelay);
  engine::trace::Write("event", "UTutorial.OnEnterReactZone");
}

void UTutorial::DisableRootObjDelayed() {
  flightHint_ = false;
  if (rootDragToShootObj) rootDragToShootObj->SetActive(false);
  engine::trace::Write("event", "UTutorial.DisableRootObjDelayed");
}

void UTutorial::OnJumpStarted(bool isStarted) {
  if (!isStarted) {
    // The flight is over: nothing more to burn on it.
    if (flightHint_) {
      CancelInvoke("DisableRootObjDelayed");
      DisableRootObjDelayed();
    }
    return;
  }
  if (flown_) return;
  flown_ = true;
  if (!IsActive() || !rootDragToShootObj) return;
  flightHint_ = true;
  rootDragToShootObj->SetActive(true);
  if (stageManager) stageManager->OnTapDownEvent.AddListener(this, &UTutorial::OnFlightTap);
  engine::trace::Write("event", "UTutorial.OnFirstFlight");
}

void UTutorial::OnFlightTap() {
  if (stageManager) stageManager->OnTapDownEvent.RemoveListener(this, &UTutorial::OnFlightTap);
  if (!flightHint_) return;
  // Long enough to see the beam follow the finger.
  CancelInvoke("DisableRootObjDelayed");
  Invoke("DisableRootObjDelayed", settings.disableOnShootDelay);
}
