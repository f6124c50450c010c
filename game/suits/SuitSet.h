// One suit set: the elements it lists per slot and its lock record, stored under its guid. A set is
// locked while any of its elements is.
#pragma once

#include <map>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/data/Asset.h"
#include "engine/data/RefField.h"
#include "game/suits/SuitTypes.h"

namespace Skyrail::Gameplay {

class SuitSetting;

class SuitSet : public engine::Asset {
 public:
  struct SaveData {
    bool isLocked = false;
    void Visit(engine::FieldVisitor& v) { v.Field("isLocked", isLocked); }
  };
  using ElementMap = std::map<Gameplay::SuitSlot, engine::Ref<SuitSetting>>;

  // The set's new isLocked.
  engine::Event<bool> onUnlock;

  const std::string& Guid() const { return guid_; }
  SaveData& Data() { return data_; }
  const SaveData& Data() const { return data_; }
  Gameplay::Currency Currency() const { return currency_; }
  ElementMap& SuitElements() { return suitElements_; }
  const ElementMap& SuitElements() const { return suitElements_; }
  int Price() const { return price_; }
  bool IsLocked() const { return data_.isLocked; }

  void Load(Gameplay::Currency currency);
  void Save();
  void ElementUnlockHandler(bool locked);
  bool CalculateElementsLock() const;

  void SetGuid(std::string guid) { guid_ = std::move(guid); }
  void SetPrice(int price) { price_ = price; }

  void Visit(engine::FieldVisitor& v);

 private:
  std::string guid_;
  SaveData data_;
  Gameplay::Currency currency_ = Gameplay::Currency::Base;
  ElementMap suitElements_;
  int price_ = 0;
};

}  // namespace Skyrail::Gameplay
