#include "game/ui/UWin.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/data/RefField.h"
#include "game/core/AudioPlayer.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/StageProgressManager.h"
#include "game/core/GameCues.h"
#include "game/ui/LoadingCanvas.h"

void UWin::Visit(engine::FieldVisitor& v) {
  v.Field("skipButtonObj", skipButtonObj);
  v.Field("interstitialOnOpening", interstitialOnOpening);
}

void UWin::OnLevelEnd(bool isVictory) {
  if (!isVictory) return;
  if (resultRootObj) resultRootObj->SetActive(true);
  GameCues::Raise("Music", "Results");
  if (skipButtonObj) skipButtonObj->SetActive(false);
  engine::Ref<engine::SceneObject> skip = skipButtonObj;
  Extensions::Invoke(*this, 1.0f, [skip] {
    if (skip) skip->SetActive(true);
    engine::trace::Write("event", "UWin.ShowSkip");
  });
  if (interstitialOnOpening) AttemptInterstitial();
}

void UWin::OnWinButtonClick() {
  // The reload waits a moment after the credit: a second press meanwhile leaves nothing again.
  if (leaving_) return;
  leaving_ = true;
  if (AudioPlayer* sound = GameManager::audioPlayer()) sound->Play("sounds/click");
  Invoke("OnWinButtonClickDelayed", 0.14f);
}

void UWin::OnWinButtonClickDelayed() {
  // Leaving asks for an interstitial once the reward has flown into the bar (the player sees it
  // arrive first); the reload follows under it.
  ::StageProgressManager::onReload.AddListener(*this, [this] { AttemptInterstitial(); });
  const ::Level* level = GameManager::level();
  const int money = level ? level->money : 0;
  engine::trace::Write("event", "UWin.CreditMoney", engine::trace::Args().Add(money));
  if (::StageProgressManager* progress = GameManager::StageProgressManager()) progress->UpdateMoneyOnLevelWin(money);
}
