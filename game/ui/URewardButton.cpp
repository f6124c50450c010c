/*
 * Runs the button that offers a multiplied level reward for watching a video. A routine polls
 * whether a video is available and switches the button to match, while OnFrame keeps takeMoney in
 * step with the pointer's multiplier. A click stops the pointer and the frame updates; half a
 * second later TryShowRewardAd either asks for the video or credits the plain level money. Both
 * routes end in Credit, which hands the sum to StageProgressManager.
 */
#include "game/ui/URewardButton.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/data/RefField.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/core/AudioPlayer.h"
#include "game/core/Counters.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/PlayerAccount.h"
#include "game/core/StageProgressManager.h"
#include "game/marketing/AdsManager.h"
#include "game/ui/URVPointer.h"

using Module::MarketingSDK::AdHandler;
using Module::MarketingSDK::AdsManager;
using Module::MarketingSDK::AdType;

void URewardButton::Visit(engine::FieldVisitor& v) {
  v.Field("uRVPointer", uRVPointer);
  v.Field("moneyText", moneyText);
  v.Field("rvImgObj", rvImgObj);
  v.Field("timerObj", timerObj);
}

void URewardButton::OnCreate() {
  const ::Level* level = GameManager::level();
  levelMoney = level ? level->money : 0;
  button.Reset(Object().GetComponent<engine::Button>());
}

void URewardButton::OnFirstFrame() { StartRoutine(PollVideo()); }

engine::Routine URewardButton::PollVideo() {
  ::PlayerAccount* account = GameManager::PlayerAccount();
  // With ads disabled for the account the button is made usable once and no polling starts; a
  // press still goes through the availability test in TryShowRewardAd.
  if (account && !account->IsEnabledAds().GetValue()) {
    ActivateRVImg(true);
    co_return;
  }
  // Runs while the button's object lives, even with the component disabled after a press.
  for (;;) {
    ActivateRVImg(AdsManager::IsAdAvailable(AdType::RewardedVideo));
    co_await engine::Seconds{0.1f};
  }
}

void URewardButton::OnFrame() {
  if (!uRVPointer) return;
  // With level money of 50 and the pointer on x3 this gives 150, the sum shown now and credited
  // after a video.
  takeMoney = Counters::Multiply(uRVPointer->GetXMultiplier(), levelMoney);
  if (moneyText) moneyText->SetText(Extensions::GetConvertedValue(takeMoney));
}

void URewardButton::ActivateRVImg(bool isActivate) {
  // Traced when it changes, not at every poll.
  if (!shownOnce_ || shown_ != isActivate)
    engine::trace::Write("event", "URewardButton.ActivateRVImg", engine::trace::Args().Add(isActivate));
  // Lets the first call be traced whatever shown_ held before it.
  shownOnce_ = true;
  shown_ = isActivate;
  if (rvImgObj) rvImgObj->SetActive(isActivate);
  // The timer is the image's opposite: one of the two is shown while the button can be pressed,
  // the other while it waits.
  if (timerObj) timerObj->SetActive(!isActivate);
  if (button) button->SetInteractable(isActivate);
}

void URewardButton::OnRewardButtonClick() {
  if (AudioPlayer* sound = GameManager::audioPlayer()) sound->Play("sounds/click");
  if (uRVPointer) uRVPointer->StopPointer();
  // Ends the OnFrame updates, so takeMoney keeps its last computed value until the reward is
  // credited. The delayed call below has to run on the disabled component.
  SetEnabled(false);
  engine::trace::Write("event", "URewardButton.OnRewardButtonClick",
                       engine::trace::Args().Add(uRVPointer ? uRVPointer->GetXMultiplier() : 0).Add(takeMoney));
  Invoke("TryShowRewardAd", 0.5f);
}

void URewardButton::TryShowRewardAd() {
  // Asked again because half a second has passed since the press and the video may no longer be
  // available.
  if (!AdsManager::IsAdAvailable(AdType::RewardedVideo)) {
    const ::Level* level = GameManager::level();
    // The fallback leaves out the multiplier: a level worth 50 pays 50 even if the pointer stopped
    // on x3.
    Credit(level ? level->money : 0, "no video");
    return;
  }
  // The reward callback may run after the button is gone; unlike a bare this, the reference can be
  // tested before use.
  engine::Ref<URewardButton> self(this);
  // No action for a video closed before its reward: the screen stays, and skip still pays the base.
  AdsManager::AttemptShowAd(AdType::RewardedVideo, AdHandler(this), [self] {
    if (self) self->Credit(self->takeMoney, "video");
  });
}

void URewardButton::Credit(int money, const char* why) {
  engine::trace::Write("event", "URewardButton.CreditMoney", engine::trace::Args().Add(money).Add(why));
  // The reason given in why goes only to the trace; without a progress manager no money is added.
  if (::StageProgressManager* progress = GameManager::StageProgressManager()) progress->UpdateMoneyOnLevelWin(money);
}
