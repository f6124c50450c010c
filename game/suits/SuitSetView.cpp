/*
 * Shows the chosen set's elements by handing each one to the button of its slot. OnFirstFrame
 * hides the panel and introduces it to the buttons; UpdateSet reveals it and fills them.
 */
#include "game/suits/SuitSetView.h"

#include "engine/data/RefField.h"
#include "engine/ui/CanvasGroup.h"
#include "game/suits/Store.h"
#include "game/suits/SuitElementButton.h"
#include "game/suits/SuitSet.h"
#include "game/suits/SuitSetting.h"

namespace Skyrail::UI {

void SuitSetView::SuitElementView::Visit(engine::FieldVisitor& v) {
  v.Field("suitSlot", suitSlot);
  v.Field("suitElement", suitElement);
}

void SuitSetView::Visit(engine::FieldVisitor& v) {
  v.Field("views", views);
  v.Field("canvasGroup", canvasGroup);
  v.Field("store", store);
}

void SuitSetView::OnFirstFrame() {
  if (canvasGroup) {
    canvasGroup->SetAlpha(0);
    canvasGroup->SetInteractable(false);
    canvasGroup->SetBlocksRaycasts(false);
  }
  // The buttons keep this reference to reach the store's scene when an element unlocks.
  for (auto& view : views)
    if (view.suitElement) view.suitElement->InitElement(this);
}

void SuitSetView::UpdateSet(Gameplay::SuitSet& set) {
  if (canvasGroup) {
    canvasGroup->SetAlpha(1);
    canvasGroup->SetInteractable(true);
    canvasGroup->SetBlocksRaycasts(true);
  }
  for (auto& view : views) {
    if (!view.suitElement) continue;
    // Matching goes by slot, so the order of views is free and a set may list slots the panel
    // lacks.
    auto it = set.SuitElements().find(view.suitSlot);
    // The catalogue promises an element for every slot the panel shows; a gap leaves the button be.
    if (it == set.SuitElements().end() || !it->second) continue;
    view.suitElement->UpdateElement(*it->second);
  }
}

}  // namespace Skyrail::UI
