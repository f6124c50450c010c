/*
 * Links one set in the store's list to the set panel, the list's selection, the worn suit and the
 * preview body. Init binds the set and its two indices and may be called again for another set;
 * after that, the set's unlock event keeps the unlocked mark current, and a click passes the set
 * on to the other parts.
 */
#include "game/suits/SuitSetButton.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/data/RefField.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "game/suits/Store.h"
#include "game/suits/StoreSceneView.h"
#include "game/suits/StoreView.h"
#include "game/suits/SuitLibrary.h"
#include "game/suits/SuitManager.h"
#include "game/suits/SuitSet.h"
#include "game/suits/SuitSetView.h"

namespace Skyrail::UI {

void SuitSetButton::Visit(engine::FieldVisitor& v) {
  v.Field("button", button);
  v.Field("unlocked", unlocked);
  v.Field("selected", selected);
}

void SuitSetButton::OnCreate() {
  if (selected) selected->SetAlpha(0);
  if (button) button->onClick.AddListener(this, &SuitSetButton::ClickListener);
}

void SuitSetButton::OnDestroy() {
  // The set belongs to the catalogue, not to this button, so the listener has to be taken off when
  // the button goes.
  if (suitSet_) suitSet_->onUnlock.RemoveListener(this, &SuitSetButton::UnlockHandler);
}

void SuitSetButton::Init(UI::StoreView* storeView, Gameplay::SuitSet* suitSet, int i, int j) {
  indexI = i;
  indexJ = j;
  // Must come before suitSet_ is reset, while the old set can still be reached.
  if (suitSet_) suitSet_->onUnlock.RemoveListener(this, &SuitSetButton::UnlockHandler);
  storeView_.Reset(storeView);
  suitSet_.Reset(suitSet);
  // A place in the list with no set switches its whole object off and subscribes to nothing.
  if (!suitSet) {
    Object().SetActive(false);
    return;
  }
  UpdateState();
  suitSet->onUnlock.AddListener(this, &SuitSetButton::UnlockHandler);
}

void SuitSetButton::UpdateState() {
  if (Destroyed() || !suitSet_) return;
  if (unlocked) unlocked->SetAlpha(suitSet_->IsLocked() ? 0.0f : 1.0f);
}

void SuitSetButton::UnlockHandler(bool) { UpdateState(); }

// A locked set is only previewed; an unlocked one is worn first, then previewed.
void SuitSetButton::ClickListener() {
  // A missing button component does not block the click, but a disabled one does.
  if ((button && !button->Enabled()) || !suitSet_ || !storeView_) return;
  if (engine::trace::Enabled())
    engine::trace::Write("event", "SuitSetButton.ClickListener",
                         engine::trace::Args().Add(suitSet_->Guid()).Add(suitSet_->IsLocked()));
  if (SuitSetView* view = storeView_->SetView()) view->UpdateSet(*suitSet_);
  // The indices given in Init go back to the view to say which button was chosen.
  storeView_->Select(indexI, indexJ);
  Gameplay::StoreSceneView* scene = storeView_->Store() ? storeView_->Store()->StoreSceneView() : nullptr;
  if (!suitSet_->IsLocked())
    if (Gameplay::SuitLibrary* library = Gameplay::SuitManager::Library()) library->SetSuit(*suitSet_);
  if (scene) scene->PreviewSet(*suitSet_);
}

void SuitSetButton::Select() {
  if (selected) selected->SetAlpha(1);
}

void SuitSetButton::Deselect() {
  if (selected) selected->SetAlpha(0);
}

}  // namespace Skyrail::UI
