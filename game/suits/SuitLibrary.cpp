/*
 * Checks the suit catalogue as it is read, loads its saved state and keeps track of the worn suit.
 * Load first brings sets and elements to their saved locks and indexes the elements by guid; only
 * then can InitLoadedSuit resolve the guids in the worn suit's record, with InitBaseSuit as the
 * fallback. Later changes go through SetSuit, which replaces currentSuit_, saves it and announces
 * it through onSuitChange.
 */
#include "game/suits/SuitLibrary.h"

#include <set>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/data/PreferenceStore.h"
#include "game/suits/SuitRecords.h"
#include "game/suits/SuitSet.h"
#include "game/suits/SuitSetting.h"

namespace Skyrail::Gameplay {

std::string SuitMap::TraceJson() const {
  std::string out = "{";
  for (const auto& [slot, element] : *this) {
    // A size of 1 means only the opening brace is there, so the first entry gets no comma.
    if (out.size() > 1) out += ",";
    const engine::EnumEntry* entry = engine::EnumInfo<SuitSlot>::Table().FindValue(static_cast<int64_t>(slot));
    out += engine::trace::JsonString(entry ? entry->name : std::to_string(static_cast<int>(slot)));
    out += ":";
    out += element ? engine::trace::JsonString(element->Guid()) : "null";
  }
  return out + "}";
}

// The catalogue's invariants are designer data: they are checked here, where --validate sees them.
void SuitLibrary::Visit(engine::FieldVisitor& v) {
  v.Field("SuitSets", suitSets_);
  if (!v.IsReading()) return;
  auto base = suitSets_.find(Currency::Base);
  if (base == suitSets_.end() || base->second.empty() || !base->second.front())
    v.ReportError("SuitSets", "the list 'Base' is missing or empty: its first set is the starting suit");
  std::map<std::string, std::string> owners;  // guid -> where it was first seen
  std::set<const SuitSetting*> listed;
  // Sets and elements keep their records in one store under their guids, so a shared guid would
  // make them overwrite each other. Empty guids are passed over because each asset's own Visit
  // reports them.
  auto claim = [&](const std::string& guid, const std::string& where) {
    if (guid.empty()) return;
    auto [it, added] = owners.emplace(guid, where);
    if (!added) v.ReportError("SuitSets", "guid '" + guid + "' is used by both " + it->second + " and " + where);
  };
  for (auto& [currency, sets] : suitSets_) {
    for (auto& set : sets) {
      if (!set) {
        v.ReportError("SuitSets", "a list holds an entry that is no suit set");
        continue;
      }
      claim(set->Guid(), set->AssetPath());
      for (auto& [slot, element] : set->SuitElements()) {
        if (!element) continue;
        // An element holds a single parent set and slot, so a second listing would replace the
        // first. Skipping claim here also keeps the element from being reported as clashing with
        // its own guid.
        if (!listed.insert(element.Get()).second)
          v.ReportError("SuitSets", "suit element " + element->AssetPath() + " is listed by more than one set");
        else
          claim(element->Guid(), element->AssetPath());
      }
    }
  }
}

void SuitLibrary::Load() {
  // Load does not test this flag itself; SuitManager does, which keeps the unlock listeners from
  // being added a second time.
  loaded_ = true;
  for (auto& [currency, sets] : suitSets_) {
    for (size_t i = 0; i < sets.size(); ++i) {
      SuitSet* set = sets[i].Get();
      if (!set) continue;
      set->Load(currency);
      for (auto& [slot, element] : set->SuitElements())
        if (element) elementsByGuid_[element->Guid()] = element;
    }
  }
  if (engine::PreferenceStore::HasKey(saveKey)) {
    data_ = SaveData{};
    if (SuitRecords::Read(saveKey, data_)) {
      InitLoadedSuit();
      return;
    }
  }
  // Reached both when there is no record and when it does not parse.
  data_ = SaveData{};
  InitBaseSuit();
}

// An entry naming an element the catalogue no longer has would leave the hero half dressed: the
// whole suit falls back to the base one instead, with one warning.
void SuitLibrary::InitLoadedSuit() {
  // Built aside, so an unknown guid halfway through never leaves currentSuit_ partly replaced.
  SuitMap loaded;
  for (const SaveElement& entry : data_.data) {
    auto it = elementsByGuid_.find(entry.guid);
    if (it == elementsByGuid_.end() || !it->second) {
      engine::LogWarning(std::string("Suit record '") + saveKey + "' names element '" + entry.guid +
                         "' that the catalogue does not have; wearing the base suit");
      InitBaseSuit();
      return;
    }
    loaded[entry.slot] = it->second;
  }
  currentSuit_ = std::move(loaded);
  onSuitChange.Invoke(currentSuit_);
}

// The lock flags change in memory only; the records are not rewritten here.
void SuitLibrary::InitBaseSuit() {
  data_.data.clear();
  currentSuit_ = SuitMap{};
  auto base = suitSets_.find(Currency::Base);
  SuitSet* first = base != suitSets_.end() && !base->second.empty() ? base->second.front().Get() : nullptr;
  if (first) {
    // The flags are set directly, not through Unlock, whose event would make the set recompute its
    // lock and perhaps call SetSuit while this suit is still being built.
    first->Data().isLocked = false;
    for (auto& [slot, element] : first->SuitElements()) {
      if (!element) continue;
      element->Data().isLocked = false;
      currentSuit_[slot] = element;
    }
  }
  Save();
  onSuitChange.Invoke(currentSuit_);
}

void SuitLibrary::SetSuit(SuitSet& suitSet) {
  // Starting from an empty map takes off whatever is worn in slots the new set does not list;
  // nothing carries over from the old suit.
  SuitMap next;
  for (auto& [slot, element] : suitSet.SuitElements())
    if (element) next[slot] = element;
  currentSuit_ = std::move(next);
  Save();
  onSuitChange.Invoke(currentSuit_);
}

void SuitLibrary::Save() {
  // currentSuit_ is the source and data_ only its stored form, so the record is rebuilt in full
  // each time.
  data_.data.clear();
  for (const auto& [slot, element] : currentSuit_)
    if (element) data_.data.push_back({slot, element->Guid()});
  SuitRecords::Write(saveKey, data_);
}

}  // namespace Skyrail::Gameplay
