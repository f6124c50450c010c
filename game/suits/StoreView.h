// The store's list of set buttons, one collection per currency, filled from the catalogue a frame
// after creation (once the catalogue has loaded).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/suits/SuitTypes.h"

namespace Skyrail::UI {

class Store;
class SuitSetButton;
class SuitSetView;

class StoreView : public engine::Component {
 public:
  struct SetCollection {
    Gameplay::Currency currency = Gameplay::Currency::Base;
    std::vector<engine::Ref<SuitSetButton>> sets;
    void Visit(engine::FieldVisitor& v);
  };

  std::vector<SetCollection> suitSets;
  engine::Ref<SuitSetView> setView;
  engine::Ref<UI::Store> store;

  SuitSetView* SetView() const { return setView.Get(); }
  UI::Store* Store() const { return store.Get(); }

  void Select(int indexI, int indexJ);

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;

 private:
  engine::Routine Fill();
};

}  // namespace Skyrail::UI
