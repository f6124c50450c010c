/*
 * Opens the result root on a loss and reloads the play scene after a click, attempting an
 * interstitial at both points.
 */
#include "game/ui/ULose.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "game/core/AudioPlayer.h"
#include "game/core/GameManager.h"

void ULose::OnLevelEnd(bool isVictory) {
  if (isVictory) return;
  if (resultRootObj) resultRootObj->SetActive(true);
  AttemptInterstitial();
}

void ULose::OnLoseButtonClick() {
  if (AudioPlayer* sound = GameManager::audioPlayer()) sound->Play("sounds/click");
  // The method is found by name after 0.14 s, so the string must match it.
  Invoke("OnLoseButtonClickDelayed", 0.14f);
}

void ULose::OnLoseButtonClickDelayed() {
  AttemptInterstitial();
  engine::trace::Write("event", "ULose.Retry");
  ReloadMainScene();
}
