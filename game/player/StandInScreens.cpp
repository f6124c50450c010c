/*
 * Starts a run by a delayed call and carries on after its end. OnCreate subscribes to the stage's
 * level-end event, OnFirstFrame schedules StartRun, and OnLevelEndUI either hands the level's
 * money to the progress manager or loads the active scene again.
 */
#include "game/player/StandInScreens.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/RefField.h"
#include "engine/data/SceneManager.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/StageManager.h"
#include "game/core/StageProgressManager.h"
#include "game/player/PlayerController.h"

void StandInScreens::Visit(engine::FieldVisitor& v) {
  v.Field("playerController", playerController);
  v.Field("startDelay", startDelay);
  v.Field("autoContinue", autoContinue);
}

void StandInScreens::OnCreate() {
  if (::StageManager* stage = GameManager::StageManager())
    stage->OnLevelEndUIEvent.AddListener(this, &StandInScreens::OnLevelEndUI);
}

void StandInScreens::OnFirstFrame() { Invoke("StartRun", startDelay); }

void StandInScreens::StartRun() {
  PlayerController* controller = playerController.Get();
  // The state may have changed during the delay, so a hero who is no longer Idle is left alone.
  if (!controller || controller->State() != PlayerController::PlayerStates::Idle) return;
  controller->SetState(PlayerController::PlayerStates::Run);
  controller->Rebind();
}

void StandInScreens::OnLevelEndUI(bool win) {
  if (!autoContinue) return;
  if (win) {
    // Without a current level the reward is 0, but the call is still made, since crediting a win
    // also reloads the play scene.
    const Level* current = GameManager::level();
    if (::StageProgressManager* progress = GameManager::StageProgressManager())
      progress->UpdateMoneyOnLevelWin(current ? current->money : 0);
  } else if (engine::SceneManager* scenes = engine::SceneManager::Current()) {
    scenes->LoadSceneAsync(scenes->ActiveSceneName());
  }
}
