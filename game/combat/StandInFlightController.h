// Stand-in for the player controller's part in combat until the controller exists: a started jump
// flight allows shooting at once (the controller does it on reaching its flight state), and a stun
// forbids it for `stunDuration` seconds of game time, then restores it. A stun while stunned is
// ignored, so it does not extend the stun.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/combat/PlayerControllerLink.h"

class Player;

class StandInFlightController : public engine::Component, public PlayerControllerLink {
 public:
  float stunDuration = 1;

  bool IsStunned() const { return stunned_; }
  void SetStunState() override;
  void EndStun();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;

 private:
  void OnJumpStarted(bool isStarted);

  engine::Ref<Player> player_;
  bool stunned_ = false;
  bool savedCanShoot_ = false;
};
