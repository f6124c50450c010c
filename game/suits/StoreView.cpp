/*
 * Pairs the store's buttons with the catalogue's sets by position and moves the selection between
 * them. Fill gives each button its collection and place, the same index pair that Select takes.
 */
#include "game/suits/StoreView.h"

#include "engine/data/RefField.h"
#include "game/suits/Store.h"
#include "game/suits/SuitLibrary.h"
#include "game/suits/SuitManager.h"
#include "game/suits/SuitSet.h"
#include "game/suits/SuitSetButton.h"
#include "game/suits/SuitSetView.h"

namespace Skyrail::UI {

void StoreView::SetCollection::Visit(engine::FieldVisitor& v) {
  v.Field("currency", currency);
  v.Field("sets", sets);
}

void StoreView::Visit(engine::FieldVisitor& v) {
  v.Field("suitSets", suitSets);
  v.Field("setView", setView);
  v.Field("store", store);
}

void StoreView::OnCreate() { StartRoutine(Fill()); }

engine::Routine StoreView::Fill() {
  co_await engine::NextFrame{};
  Gameplay::SuitLibrary* library = Gameplay::SuitManager::Library();
  for (size_t i = 0; i < suitSets.size(); ++i) {
    const std::vector<engine::Ref<Gameplay::SuitSet>>* list = nullptr;
    if (library) {
      auto it = library->SuitSets().find(suitSets[i].currency);
      if (it != library->SuitSets().end()) list = &it->second;
    }
    for (size_t j = 0; j < suitSets[i].sets.size(); ++j) {
      // Button j takes set j of its currency. With three sets and four buttons, the button at
      // index 3 gets null, as does each button of a currency the catalogue lacks.
      Gameplay::SuitSet* set = list && list->size() > j ? (*list)[j].Get() : nullptr;
      if (SuitSetButton* button = suitSets[i].sets[j].Get())
        button->Init(this, set, static_cast<int>(i), static_cast<int>(j));
    }
  }
}

// Deselects the other buttons before selecting the chosen one. A pair outside the lists, such as
// -1 and -1, matches no button, so it only clears the selection.
void StoreView::Select(int indexI, int indexJ) {
  for (size_t i = 0; i < suitSets.size(); ++i)
    for (size_t j = 0; j < suitSets[i].sets.size(); ++j)
      if (SuitSetButton* b = suitSets[i].sets[j].Get())
        if (static_cast<int>(i) != indexI || static_cast<int>(j) != indexJ) b->Deselect();
  if (indexI >= 0 && indexI < static_cast<int>(suitSets.size()) && indexJ >= 0 &&
      indexJ < static_cast<int>(suitSets[indexI].sets.size()))
    if (SuitSetButton* b = suitSets[indexI].sets[indexJ].Get()) b->Select();
}

}  // namespace Skyrail::UI
