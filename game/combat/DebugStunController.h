// Developer key: Z stuns the hero.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class PlayerControllerLink;

namespace Skyrail::Gameplay {

class DebugStunController : public engine::Component {
 public:
  engine::Ref<PlayerControllerLink> playerController;

  void Visit(engine::FieldVisitor& v) override;
  void OnFrame() override;
};

}  // namespace Skyrail::Gameplay
