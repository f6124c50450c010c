// The suit catalogue: the sets per currency, every element by guid, and the worn suit, stored under
// "CurrentSuit". Loaded once per run by the suit manager; the store and the hero drive it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/data/Asset.h"
#include "engine/data/RefField.h"
#include "game/suits/SuitTypes.h"

namespace Skyrail::Gameplay {

class SuitSet;
class SuitSetting;

// The worn suit, slot by slot; traced as {"Head": guid, ...}.
class SuitMap : public std::map<SuitSlot, engine::Ref<SuitSetting>> {
 public:
  std::string TraceJson() const;
};

class SuitLibrary : public engine::Asset {
 public:
  static constexpr const char* path = "Assets/Data/Suit";
  static constexpr const char* saveKey = "CurrentSuit";

  struct SaveElement {
    Gameplay::SuitSlot slot = Gameplay::SuitSlot::Head;
    std::string guid;
    void Visit(engine::FieldVisitor& v) {
      v.Field("slot", slot);
      v.Field("guid", guid);
    }
  };
  struct SaveData {
    std::vector<SaveElement> data;
    void Visit(engine::FieldVisitor& v) { v.Field("data", data); }
  };
  using SetMap = std::map<Gameplay::Currency, std::vector<engine::Ref<SuitSet>>>;

  // The new worn suit. Traced as "SuitLibrary.onSuitChange".
  engine::Event<const SuitMap&> onSuitChange{"SuitLibrary.onSuitChange"};

  SetMap& SuitSets() { return suitSets_; }
  const SuitMap& CurrentSuit() const { return currentSuit_; }
  const std::map<std::string, engine::Ref<SuitSetting>>& ElementsByGuid() const { return elementsByGuid_; }
  SaveData& Data() { return data_; }
  bool Loaded() const { return loaded_; }

  void Load();
  void Save();
  void SetSuit(SuitSet& suitSet);
  void InitBaseSuit();
  void InitLoadedSuit();

  void Visit(engine::FieldVisitor& v);

 private:
  SetMap suitSets_;
  SuitMap currentSuit_;
  std::map<std::string, engine::Ref<SuitSetting>> elementsByGuid_;
  SaveData data_;
  bool loaded_ = false;
};

}  // namespace Skyrail::Gameplay
