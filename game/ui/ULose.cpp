/*
 * Opens the lose screen after a loss and reloads the play scene on a retry, with the same test
 * deciding at both moments whether to ask for an interstitial.
 */
#include "game/ui/ULose.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "game/core/AudioPlayer.h"
#include "game/core/GameCues.h"
#include "game/core/GameManager.h"

void ULose::Visit(engine::FieldVisitor& v) {
  v.Field("interstitialFromLoss", interstitialFromLoss);
  if (v.IsReading() && interstitialFromLoss < 1) v.ReportError("interstitialFromLoss", "counts losses from 1");
}

// With a threshold of 3, a count of 2 asks for nothing and a count of 3 does.
bool ULose::AsksForAds() const { return GameManager::currentLose >= interstitialFromLoss; }

void ULose::OnLevelEnd(bool isVictory) {
  if (isVictory) return;
  if (resultRootObj) resultRootObj->SetActive(true);
  GameCues::Raise("Music", "Results");
  if (AsksForAds()) AttemptInterstitial();
}

void ULose::OnLoseButtonClick() {
  if (AudioPlayer* sound = GameManager::audioPlayer()) sound->Play("sounds/click");
  // The string names the method below, so the two must be renamed together.
  Invoke("OnLoseButtonClickDelayed", 0.14f);
}

void ULose::OnLoseButtonClickDelayed() {
  // The request does not block, so the reload follows without waiting for an ad.
  if (AsksForAds()) AttemptInterstitial();
  engine::trace::Write("event", "ULose.Retry");
  ReloadMainScene();
}
