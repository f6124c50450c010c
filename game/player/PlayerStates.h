// The hero's state objects, one per movement mode; PlayerController switches between them.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "game/player/PlayerStateBase.h"

namespace engine {
class ParticleSystem;
}

namespace Skyrail::PlayerStateMachine {

// Running on the ground as a physical body.
class RunState : public PlayerStateBase {
 public:
  void Enter(PlayerStates from) override;
  void Tick() override {}
  void PhysicsTick() override;
  void Exit(PlayerStates) override {}
};

// The tap jump: a scripted hop along world forward.
class JumpState : public PlayerStateBase {
 public:
  engine::Vector3 jumpStart;
  float jumpTime = 0;
  float oneDiv = 0;

  void Enter(PlayerStates from) override;
  void Tick() override {}
  void PhysicsTick() override;
  void Exit(PlayerStates) override {}
};

// From the take-off to the start of the jump path.
class FlyOffState : public PlayerStateBase {
 public:
  engine::Vector3 pathStartPos;
  float thisSpeed = 0;
  bool active = false;

  void Enter(PlayerStates from) override;
  void Tick() override {}
  void PhysicsTick() override;
  void Exit(PlayerStates to) override;

 private:
  void OnTakeOff();
  engine::ListenerId takeOffListener_ = 0;
};

// Following the jump path; FlyState and ShootState share the frame step.
class FlyState : public PlayerStateBase {
 public:
  void Enter(PlayerStates from) override;
  void Tick() override;
  void PhysicsTick() override {}
  void Exit(PlayerStates to) override;

 protected:
  // The shared frame logic of a path flight.
  void FollowPath() const;
};

class ShootState : public FlyState {
 public:
  void Enter(PlayerStates from) override;
  void Exit(PlayerStates to) override;
};

// Unscripted fall after a path or a jump.
class FallState : public PlayerStateBase {
 public:
  void Enter(PlayerStates) override {}
  void Tick() override {}
  void PhysicsTick() override;
  void Exit(PlayerStates) override {}
};

// Waiting for the landing animation's touch-down.
class LandState : public PlayerStateBase {
 public:
  void Enter(PlayerStates from) override;
  void Tick() override {}
  void PhysicsTick() override {}
  void Exit(PlayerStates to) override;

 private:
  void OnLand();
  engine::ListenerId landListener_ = 0;
};

// Frozen after a win; the controller moves the hero.
class WinState : public PlayerStateBase {
 public:
  void Enter(PlayerStates) override {}
  void Tick() override {}
  void PhysicsTick() override {}
  void Exit(PlayerStates) override {}
};

}  // namespace Skyrail::PlayerStateMachine

namespace Skyrail::Gameplay::PlayerStateMachine {

// A short paralysis that returns to the state before it.
class StunState : public Skyrail::PlayerStateMachine::PlayerStateBase {
 public:
  float duration = 1;
  engine::Ref<engine::ParticleSystem> particleSystem;
  float time = 0;
  bool wasKinematic = false;
  bool couldShoot = false;
  PlayerStates from = PlayerStates::None;

  void Enter(PlayerStates from) override;
  void Tick() override;
  void PhysicsTick() override {}
  void Exit(PlayerStates to) override;
  void Visit(engine::FieldVisitor& v) override;
};

}  // namespace Skyrail::Gameplay::PlayerStateMachine
