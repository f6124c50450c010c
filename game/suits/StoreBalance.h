// The balance shown in the store, so a player can tell what he can afford; it follows every money
// change of the scene.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Label;
}

namespace Skyrail::UI {

class StoreBalance : public engine::Component {
 public:
  engine::Ref<engine::Label> label;

  void MoneyChangeHandler(int money);

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;
};

}  // namespace Skyrail::UI
