// The combat range's flight (scene CombatTest, where the hero stands still): the range has no
// jump path, so the start of a flight (the developer keys' J raises it) puts the hero's controller
// straight into Fly with shooting allowed, as reaching a path does, and its end back into Idle.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class PlayerController;

class RangeFlight : public engine::Component {
 public:
  engine::Ref<PlayerController> playerController;

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;

 private:
  void OnJumpStarted(bool isStarted);
};
