// The store overlay: its canvas is off until the open button, and onState tells the start screen
// and the store stage when it opens (true) and closes (false).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class Canvas;
}

namespace Skyrail::Gameplay {
class StoreSceneView;
}

namespace Skyrail::UI {

class Store : public engine::Component {
 public:
  engine::Event<bool> onState{"Store.onState"};
  engine::Ref<engine::Canvas> canvas;
  engine::Ref<Gameplay::StoreSceneView> storeSceneView;

  Gameplay::StoreSceneView* StoreSceneView() const { return storeSceneView.Get(); }

  // Bound to the interface's open and close buttons.
  void OpenStore();
  void CloseStore();
  bool IsOpen() const;

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
};

}  // namespace Skyrail::UI
