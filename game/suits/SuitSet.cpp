/*
 * Derives a set's lock from its elements and stores it under the set's guid. Load subscribes to
 * each element, and every unlock returns to ElementUnlockHandler, which recomputes, saves and
 * announces the lock.
 */
#include "game/suits/SuitSet.h"

#include "engine/core/Trace.h"
#include "game/suits/SuitLibrary.h"
#include "game/suits/SuitManager.h"
#include "game/suits/SuitRecords.h"
#include "game/suits/SuitSetting.h"

namespace Skyrail::Gameplay {

void SuitSet::Visit(engine::FieldVisitor& v) {
  v.Field("guid", guid_);
  v.Field("SuitElements", suitElements_);
  v.Field("Price", price_);
  if (!v.IsReading()) return;
  if (guid_.empty()) v.ReportError("guid", "every suit set needs a guid");
  for (auto& [slot, element] : suitElements_)
    if (!element) v.ReportError("SuitElements", "an entry names no suit element");
}

// Elements first, so that a new set record sees its elements' lock state.
void SuitSet::Load(Gameplay::Currency currency) {
  currency_ = currency;
  for (auto& [slot, element] : suitElements_) {
    if (!element) continue;
    element->Load(*this, slot);
    element->onUnlock.AddListener(this, &SuitSet::ElementUnlockHandler);
  }
  // A saved record wins over the data. The price counts only for a new record: a set priced 5
  // starts locked even if its elements are all unlocked.
  if (!SuitRecords::Read(guid_, data_)) {
    data_.isLocked = CalculateElementsLock() || price_ > 0;
    Save();
  }
}

void SuitSet::Save() { SuitRecords::Write(guid_, data_); }

bool SuitSet::CalculateElementsLock() const {
  for (const auto& [slot, element] : suitElements_)
    if (element && element->IsLocked()) return true;
  return false;
}

// The set's own price plays no part: a set whose elements are all unlocked is unlocked.
void SuitSet::ElementUnlockHandler(bool) {
  // Only the step from locked to unlocked puts the set on. Level elements raise onUnlock again at
  // later levels, and without this check each of those would change the worn suit.
  bool wasLocked = data_.isLocked;
  data_.isLocked = CalculateElementsLock();
  Save();
  if (engine::trace::Enabled())
    engine::trace::Write("event", "SuitSet.onUnlock", engine::trace::Args().Add(guid_).Add(data_.isLocked));
  onUnlock.Invoke(data_.isLocked);
  if (wasLocked && !data_.isLocked) {
    if (SuitLibrary* library = SuitManager::Library()) library->SetSuit(*this);
  }
}

}  // namespace Skyrail::Gameplay
