// Plays one particle effect exactly while the movement controller is in one chosen state.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/player/PlayerController.h"

namespace engine {
class ParticleSystem;
}

namespace Skyrail::Gameplay {

class PlayerVfx : public engine::Component {
 public:
  engine::Ref<::PlayerController> playerController;
  ::PlayerController::PlayerStates target = ::PlayerController::PlayerStates::None;
  engine::Ref<engine::ParticleSystem> particleSystem;

  void StateHandler(::PlayerController::PlayerStates state);

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
};

}  // namespace Skyrail::Gameplay
