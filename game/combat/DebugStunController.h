// Developer key: Z stuns the hero (debug builds only; inert in a release build).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Skyrail::Gameplay {

class DebugStunController : public engine::Component {
 public:
  // The player controller, or what stands in for it on a test range.
  engine::Ref<engine::Component> playerController;

  void Visit(engine::FieldVisitor& v) override;
  void OnFrame() override;
};

}  // namespace Skyrail::Gameplay
