// The base of the hero's state objects: the controller calls Enter/Exit at every change and
// Tick/PhysicsTick while the state is current.
#pragma once

#include "engine/core/FieldVisitor.h"
#include "game/player/PlayerController.h"

namespace engine {
class Transform;
}

namespace Skyrail::PlayerStateMachine {

class PlayerStateBase {
 public:
  using PlayerStates = ::PlayerController::PlayerStates;
  virtual ~PlayerStateBase() = default;

  ::PlayerController* PlayerController() const { return controller_; }

  virtual void Init(::PlayerController& playerController) { controller_ = &playerController; }
  virtual void Enter(PlayerStates from) = 0;
  virtual void Tick() = 0;
  virtual void PhysicsTick() = 0;
  virtual void Exit(PlayerStates to) = 0;
  virtual void Visit(engine::FieldVisitor&) {}

 protected:
  engine::Transform& Transform() const;
  engine::RigidBody* RigidBody() const;
  const ::PlayerController::PlayerControllerSettings& Settings() const { return controller_->Settings; }
  void ChangeTo(PlayerStates state) const { controller_->SetState(state); }
  // Hands the body back to physics where the hero stands now.
  void ReleaseBody() const { controller_->ReleaseBody(); }

 private:
  ::PlayerController* controller_ = nullptr;
};

}  // namespace Skyrail::PlayerStateMachine
