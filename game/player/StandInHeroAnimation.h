// A stand-in for the hero's animation drivers until they exist: plays one animator state per
// controller state, so the take-off and landing clips raise the moments the flight states wait for.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/player/PlayerController.h"

namespace engine {
class Animator;
}

class StandInHeroAnimation : public engine::Component {
 public:
  engine::Ref<PlayerController> playerController;
  engine::Ref<engine::Animator> animator;
  float transitionTime = 0.15f;

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;

 private:
  void OnState(PlayerController::PlayerStates state);
};
