// One suit element: the part of a set worn in one body slot, with the pieces the store's arms carry
// and its lock record, stored under its guid in the preference store.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/data/Asset.h"
#include "engine/data/RefField.h"
#include "engine/data/Template.h"
#include "game/core/Counters.h"
#include "game/suits/SuitTypes.h"

namespace Skyrail::Gameplay {

class SuitSet;

class SuitSetting : public engine::Asset {
 public:
  static constexpr const char* path = "Assets/Data/Suit";

  struct SaveData {
    bool isLocked = false;
    // Rewarded videos watched so far; the price once unlocked.
    int payment = 0;
    // The payment as the record holds it: read wide, so a count beyond the int range is not a
    // broken record; Load reports it and keeps the limit.
    int64_t storedPayment = 0;
    void Visit(engine::FieldVisitor& v) {
      v.Field("isLocked", isLocked);
      int64_t wide = payment;
      v.Field("payment", wide);
      if (v.IsReading()) storedPayment = wide;
      payment = Counters::Clamp(wide);
    }
  };

  // The element's new isLocked (always false when raised).
  engine::Event<bool> onUnlock;
  // Whether the element can be bought now.
  engine::Event<bool> onPurchacisngPowerChange;

  const std::string& Guid() const { return guid_; }
  const engine::TemplateRef& SuitElement() const { return suitElement_; }
  const engine::TemplateRef& LeftSuitPart() const { return leftSuitPart_; }
  const engine::TemplateRef& RightSuitPart() const { return rightSuitPart_; }
  const engine::TemplateRef& BackSuitPart() const { return backSuitPart_; }
  const std::string& Icon() const { return icon_; }
  SaveData& Data() { return data_; }
  const SaveData& Data() const { return data_; }
  SuitSet* ParentSet() const;
  Gameplay::Currency Currency() const { return currency_; }
  int Price() const { return price_; }
  bool CanBuy() const { return canBuy_; }
  Gameplay::SuitSlot SuitSlot() const { return suitSlot_; }
  bool IsLocked() const { return data_.isLocked; }

  void Load(SuitSet& parentSet, Gameplay::SuitSlot slot);
  // Binds the purchasing power to the scene shown now and recomputes CanBuy.
  void Reload();
  void MoneyChangeHandler(int money);
  void LevelChangeHandler(int level);
  void Save();
  void UpPayment(int delta);
  void Unlock();

  // Designer data; tests build elements in code.
  void SetGuid(std::string guid) { guid_ = std::move(guid); }
  void SetCurrency(Gameplay::Currency currency) { currency_ = currency; }
  void SetPrice(int price) { price_ = price; }
  void SetSuitElement(engine::TemplateRef t) { suitElement_ = t; }
  void SetLeftSuitPart(engine::TemplateRef t) { leftSuitPart_ = t; }
  void SetRightSuitPart(engine::TemplateRef t) { rightSuitPart_ = t; }
  void SetBackSuitPart(engine::TemplateRef t) { backSuitPart_ = t; }

  void Visit(engine::FieldVisitor& v);

 private:
  void BindPurchasingPower();
  void WriteRecord();

  std::string guid_;
  engine::TemplateRef suitElement_;
  engine::TemplateRef leftSuitPart_;
  engine::TemplateRef rightSuitPart_;
  engine::TemplateRef backSuitPart_;
  std::string icon_;
  SaveData data_;
  engine::Ref<SuitSet> parentSet_;
  Gameplay::Currency currency_ = Gameplay::Currency::Base;
  int price_ = 0;
  bool canBuy_ = false;
  Gameplay::SuitSlot suitSlot_ = Gameplay::SuitSlot::Head;
};

}  // namespace Skyrail::Gameplay
