#include "game/suits/SuitSetting.h"

#include "engine/core/Trace.h"
#include "engine/data/PreferenceStore.h"
#include "game/core/Counters.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerAccount.h"
#include "game/core/StageProgressManager.h"
#include "game/suits/SuitRecords.h"
#include "game/suits/SuitSet.h"

namespace Skyrail::Gameplay {

namespace {
int CurrentMoney() {
  // Without an account the stored "Money" value is used, or 0 if there is none.
  if (PlayerAccount* account = GameManager::PlayerAccount()) return account->Money().GetValue();
  return engine::PreferenceStore::GetInt("Money", 0);
}
}  // namespace

void SuitSetting::Visit(engine::FieldVisitor& v) {
  v.Field("guid", guid_);
  v.Field("SuitElement", suitElement_);
  v.Field("LeftSuitPart", leftSuitPart_);
  v.Field("RightSuitPart", rightSuitPart_);
  v.Field("BackSuitPart", backSuitPart_);
  v.Field("Icon", icon_);
  v.Field("Currency", currency_);
  v.Field("Price", price_);
  if (v.IsReading() && guid_.empty()) v.ReportError("guid", "every suit element needs a guid");
}

SuitSet* SuitSetting::ParentSet() const { return parentSet_.Get(); }

void SuitSetting::Load(SuitSet& parentSet, Gameplay::SuitSlot slot) {
  parentSet_.Reset(&parentSet);
  suitSlot_ = slot;
  if (SuitRecords::Read(guid_, data_)) {
    data_.payment = Counters::FromStored(data_.storedPayment, "Suit record '" + guid_ + "': payment");
  } else {
    data_ = SaveData{price_ > 0, 0, 0};
    WriteRecord();
  }
  BindPurchasingPower();
}

void SuitSetting::Reload() { BindPurchasingPower(); }

// Unbinding first means repeated binding never doubles a listener; the money binding lapses with
// its scene, so the store binds again to the scene it is shown in.
void SuitSetting::BindPurchasingPower() {
  GameManager::onLevelChange.RemoveListener(this, &SuitSetting::LevelChangeHandler);
  StageProgressManager* progress = GameManager::StageProgressManager();
  if (progress) progress->onMoneyChange.RemoveListener(this, &SuitSetting::MoneyChangeHandler);
  switch (currency_) {
    case Gameplay::Currency::Base:
    case Gameplay::Currency::Hard:
      canBuy_ = true;
      break;
    case Gameplay::Currency::Level:
      canBuy_ = true;
      GameManager::onLevelChange.AddListener(this, &SuitSetting::LevelChangeHandler);
      break;
    case Gameplay::Currency::Soft:
      // Having exactly the price is enough. Without a progress manager this value stands until the
      // next binding.
      canBuy_ = CurrentMoney() >= price_;
      if (progress) progress->onMoneyChange.AddListener(this, &SuitSetting::MoneyChangeHandler);
      break;
  }
}

void SuitSetting::MoneyChangeHandler(int money) {
  canBuy_ = money >= price_;
  onPurchacisngPowerChange.Invoke(canBuy_);
}

// Unlocking again at every later level change is harmless: Unlock is idempotent.
void SuitSetting::LevelChangeHandler(int level) {
  canBuy_ = true;
  onPurchacisngPowerChange.Invoke(true);
  // For this currency the price is a level number: with a price of 5, level 4 leaves the element
  // locked and level 5 unlocks it.
  if (level >= price_) Unlock();
}

void SuitSetting::Save() { WriteRecord(); }

void SuitSetting::UpPayment(int delta) {
  data_.payment = Counters::Add(data_.payment, delta);
  WriteRecord();
  // A watched video counts at once, not only at the next pause or quit.
  engine::PreferenceStore::Flush(engine::PreferenceStore::FlushMode::Quick);
  if (engine::trace::Enabled())
    engine::trace::Write("event", "SuitSetting.UpPayment", engine::trace::Args().Add(guid_).Add(data_.payment).Add(price_));
}

void SuitSetting::Unlock() {
  data_.isLocked = false;
  data_.payment = price_;
  WriteRecord();
  if (engine::trace::Enabled())
    engine::trace::Write("event", "SuitSetting.Unlock", engine::trace::Args().Add(guid_).Add(currency_).Add(price_));
  onUnlock.Invoke(false);
  // A purchase (its payment is in the store already) or an unlock is kept at once, with what it
  // changed on the way (the set's lock, the worn suit).
  engine::PreferenceStore::Flush(engine::PreferenceStore::FlushMode::Quick);
}

void SuitSetting::WriteRecord() { SuitRecords::Write(guid_, data_); }

}  // namespace Skyrail::Gameplay
