// Developer key: Z stuns the hero (debug builds only; inert in a release build).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class PlayerController;

namespace Skyrail::Gameplay {

class DebugStunController : public engine::Component {
 public:
  engine::Ref<::PlayerController> playerController;

  void Visit(engine::FieldVisitor& v) override;
  void OnFrame() override;
};

}  // namespace Skyrail::Gameplay
