// The panel with the element buttons of the chosen set, one per slot; hidden until a set is chosen.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/suits/SuitTypes.h"

namespace engine {
class CanvasGroup;
}

namespace Skyrail::Gameplay {
class SuitSet;
}

namespace Skyrail::UI {

class Store;
class SuitElementButton;

class SuitSetView : public engine::Component {
 public:
  struct SuitElementView {
    Gameplay::SuitSlot suitSlot = Gameplay::SuitSlot::Head;
    engine::Ref<SuitElementButton> suitElement;
    void Visit(engine::FieldVisitor& v);
  };

  std::vector<SuitElementView> views;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<UI::Store> store;

  UI::Store* Store() const { return store.Get(); }
  void UpdateSet(Gameplay::SuitSet& set);

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;
};

}  // namespace Skyrail::UI
