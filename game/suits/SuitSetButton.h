// One set in the store's list: shows whether the set is unlocked and selected; a click shows the
// set in the panel and on the preview body, and makes an unlocked set the worn suit.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class CanvasGroup;
}  // namespace engine

namespace Skyrail::Gameplay {
class SuitSet;
}

namespace Skyrail::UI {

class StoreView;

class SuitSetButton : public engine::Component {
 public:
  engine::Ref<engine::Button> button;
  engine::Ref<engine::CanvasGroup> unlocked;
  engine::Ref<engine::CanvasGroup> selected;
  int indexI = 0;
  int indexJ = 0;

  Gameplay::SuitSet* SuitSet() const { return suitSet_.Get(); }
  UI::StoreView* StoreView() const { return storeView_.Get(); }

  void Init(UI::StoreView* storeView, Gameplay::SuitSet* suitSet, int indexI, int indexJ);
  void UpdateState();
  void UnlockHandler(bool locked);
  void ClickListener();
  void Select();
  void Deselect();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;

 private:
  engine::Ref<Gameplay::SuitSet> suitSet_;
  engine::Ref<UI::StoreView> storeView_;
};

}  // namespace Skyrail::UI
