/*
 * Drives one element's button in the store: shows its icon, lock and price, and handles the click
 * that buys it. InitElement supplies the owning view, and UpdateElement binds a setting and can be
 * called again to show another. The setting's events and finished purchases lead back to
 * UpdateState, which redraws from the setting. A click goes by currency, either spending money at
 * once or showing a rewarded video whose callback counts the payment.
 */
#include "game/suits/SuitElementButton.h"

#include "engine/core/Trace.h"
#include "engine/data/RefField.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/Extensions.h"
#include "game/core/GameCues.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerAccount.h"
#include "game/core/StageProgressManager.h"
#include "game/marketing/AdsManager.h"
#include "game/suits/Store.h"
#include "game/suits/StoreSceneView.h"
#include "game/suits/SuitSetView.h"
#include "game/suits/SuitSetting.h"

namespace Skyrail::UI {

using Gameplay::Currency;

void SuitElementButton::Visit(engine::FieldVisitor& v) {
  v.Field("button", button);
  v.Field("group", group);
  v.Field("level", level);
  v.Field("currency", currency);
  v.Field("rewardVideo", rewardVideo);
  v.Field("lockGroup", lockGroup);
  v.Field("icon", icon);
  v.Field("label", label);
}

void SuitElementButton::OnCreate() {
  if (button) button->onClick.AddListener(this, &SuitElementButton::ClickHandler);
}

void SuitElementButton::OnDestroy() { Unbind(); }

// Must run while suitSetting_ still names the old setting, so UpdateElement calls it before the
// Reset. Before the first setting there is nothing to remove.
void SuitElementButton::Unbind() {
  if (!suitSetting_) return;
  suitSetting_->onPurchacisngPowerChange.RemoveListener(this, &SuitElementButton::PurchacisngPowerHandler);
  suitSetting_->onUnlock.RemoveListener(this, &SuitElementButton::UnlockHandler);
}

Gameplay::Currency SuitElementButton::Currency() const {
  return suitSetting_ ? suitSetting_->Currency() : Currency::Base;
}
int SuitElementButton::Price() const { return suitSetting_ ? suitSetting_->Price() : 0; }
int SuitElementButton::Payment() const { return suitSetting_ ? suitSetting_->Data().payment : 0; }

void SuitElementButton::InitElement(UI::SuitSetView* view) { suitSetView_.Reset(view); }

void SuitElementButton::UpdateElement(Gameplay::SuitSetting& setting) {
  Unbind();
  suitSetting_.Reset(&setting);
  setting.Reload();
  if (icon) icon->SetSprite(setting.Icon());
  // All three badges are cleared first, since the button may have shown an element of another
  // currency; UpdateState then lights only the one held in closed.
  for (auto* badge : {level.Get(), currency.Get(), rewardVideo.Get()})
    if (badge) badge->SetAlpha(0);
  switch (setting.Currency()) {
    case Currency::Hard: closed = rewardVideo; break;
    case Currency::Soft: closed = currency; break;
    case Currency::Level: closed = level; break;
    // Base elements have no badge, so closed is emptied rather than left on the previous
    // element's.
    case Currency::Base: closed.Reset(); break;
  }
  UpdateState();
  setting.onPurchacisngPowerChange.AddListener(this, &SuitElementButton::PurchacisngPowerHandler);
  setting.onUnlock.AddListener(this, &SuitElementButton::UnlockHandler);
}

void SuitElementButton::UpdateState() {
  // Events and the video callback end here as well as direct calls, so a destroyed or still
  // unfilled button is left alone.
  if (Destroyed() || !suitSetting_) return;
  if (!suitSetting_->IsLocked()) {
    if (group) group->SetAlpha(0);
  } else {
    if (group) group->SetAlpha(1);
    if (closed) closed->SetAlpha(1);
    // The lock shows only while the element cannot be bought; a locked but affordable one keeps
    // its badge without it.
    if (lockGroup) lockGroup->SetAlpha(suitSetting_->CanBuy() ? 0.0f : 1.0f);
  }
  if (!label) return;
  switch (suitSetting_->Currency()) {
    case Currency::Soft: label->SetText(Extensions::GetConvertedValue(suitSetting_->Price())); break;
    case Currency::Hard:
      // Hard elements show progress, not a sum: payment 1 of price 3 reads "1/3".
      label->SetText(std::to_string(suitSetting_->Data().payment) + "/" + std::to_string(suitSetting_->Price()));
      break;
    default: label->SetText(""); break;
  }
}

void SuitElementButton::PurchacisngPowerHandler(bool) { UpdateState(); }

// The preview body gets the element through the arms.
void SuitElementButton::UnlockHandler(bool) {
  UpdateState();
  if (!suitSetting_ || !suitSetView_ || !suitSetView_->Store()) return;
  if (Gameplay::StoreSceneView* scene = suitSetView_->Store()->StoreSceneView()) scene->AddElement(*suitSetting_);
}

void SuitElementButton::ClickHandler() {
  // Clicks count only for an element that is both locked and buyable. Level and Base elements fall
  // through the switch with no purchase.
  if (!suitSetting_ || !suitSetting_->CanBuy() || !suitSetting_->IsLocked()) return;
  switch (suitSetting_->Currency()) {
    case Currency::Hard: RewardedVideoClick(); break;
    case Currency::Soft: CurrencyClick(); break;
    default: break;
  }
  UpdateState();
}

// Too little money leaves the element locked.
void SuitElementButton::CurrencyClick() {
  StageProgressManager* progress = GameManager::StageProgressManager();
  if (!progress || !suitSetting_) return;
  bool paid = progress->ConsumeMoney(suitSetting_->Price());
  if (engine::trace::Enabled())
    engine::trace::Write("event", "SuitElementButton.CurrencyClick",
                         engine::trace::Args().Add(suitSetting_->Guid()).Add(suitSetting_->Price()).Add(paid));
  // Unlocking depends on ConsumeMoney's answer, so the money is taken before the element is given.
  if (paid) {
    suitSetting_->Unlock();
    GameCues::Raise("Purchase", "Soft");
  }
}

// No video to show leaves the element as it is, silently.
void SuitElementButton::RewardedVideoClick() {
  using Module::MarketingSDK::AdsManager;
  using Module::MarketingSDK::AdType;
  PlayerAccount* account = GameManager::PlayerAccount();
  if (!account || !account->IsEnabledAds().GetValue()) return;
  if (!AdsManager::IsAdAvailable(AdType::RewardedVideo)) return;
  if (engine::trace::Enabled())
    engine::trace::Write("event", "SuitElementButton.RewardedVideoClick", engine::trace::Args().Add(suitSetting_->Guid()));
  // The callback can run after the button is gone, so it holds a Ref and checks it, and the
  // setting, before use.
  engine::Ref<SuitElementButton> self(this);
  AdsManager::AttemptShowAd(AdType::RewardedVideo, engine::Ref<engine::RefTarget>(this), [self] {
    SuitElementButton* button = self.Get();
    if (!button || !button->suitSetting_) return;
    Gameplay::SuitSetting& setting = *button->suitSetting_;
    setting.UpPayment(1);
    // Each video adds 1 to the payment. With price 3, the first two only move the label to "1/3"
    // and "2/3"; the third makes 3 >= 3 and unlocks.
    if (setting.Data().payment >= setting.Price()) {
      setting.Unlock();
      GameCues::Raise("Purchase", "Hard");
    }
    button->UpdateState();
  });
}

}  // namespace Skyrail::UI
