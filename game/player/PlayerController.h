// Moves the hero: a state machine of state objects keyed by state value. The controller owns the
// current state, forwards frames and physics steps to its object and decides the changes that come
// from outside the states (taps, jump zones, a boss's death, the end of the level, the hero's death).
#pragma once

#include <map>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Physics.h"
#include "game/core/settings/PlayerControllerSettings.h"
#include "game/core/JumpSettings.h"
#include "game/player/PlayerShooting.h"

namespace engine {
class RigidBody;
class SmoothPath;
class SceneObject;
}  // namespace engine
class GameConfig;
class StageManager;
class StageEventsManager;
class StageProgressManager;

namespace Skyrail::PlayerStateMachine {
class PlayerStateBase;
}
namespace Skyrail::Gameplay {
class Health;
}

class PlayerController : public engine::Component {
 public:
  enum class PlayerStates { None = 0, Run = 1, Fly = 2, Shoot = 3, Fall = 4, Land = 5, Jump = 6, FlyOff = 7,
                            Win = 8, Stun = 9, Idle = 10 };
  using PlayerControllerSettings = GameSettings::PlayerControllerSettings;
  using StateMap = std::map<PlayerStates, std::unique_ptr<Skyrail::PlayerStateMachine::PlayerStateBase>>;

  PlayerController();
  ~PlayerController() override;

  engine::Event<> onLand{"PlayerController.onLand"};
  engine::Event<> onTakeOff{"PlayerController.onTakeOff"};
  engine::Event<> onVictoryMove{"PlayerController.onVictoryMove"};
  engine::Event<> onRebind{"PlayerController.onRebind"};
  engine::Event<PlayerStates> onState;

  ::StageManager* StageManager() const { return stageManager_.Get(); }
  ::StageEventsManager* StageEventsManager() const { return stageEventsManager_.Get(); }
  ::StageProgressManager* StageProgressManager() const { return stageProgressManager_.Get(); }
  const ::GameConfig* GameConfig() const { return gameConfig_; }
  PlayerControllerSettings Settings;
  engine::RigidBody* RigidBody() const { return body_.Get(); }

  engine::Ref<engine::SmoothPath> CurrentPath;
  float DistanceOnPath = 0;
  bool OnSpline = false;
  bool InterruptMovingOnSpline() const { return interruptMovingOnSpline_; }
  void SetInterruptMovingOnSpline(bool v) { interruptMovingOnSpline_ = v; }
  JumpSettings CurrentJumpSetting;

  PlayerStates State() const { return state; }
  void SetState(PlayerStates value);
  const engine::RaycastHit& GroundHit() const { return groundHit; }
  PlayerShooting* Player() const { return player.Get(); }

  engine::Ref<PlayerShooting> player;
  engine::Ref<Skyrail::Gameplay::Health> health;
  StateMap states;
  engine::Vector3 CurrentPosition;
  engine::Vector3 PrevPosition;
  engine::Vector3 FlyDirection;

  void Rebind();
  // Raise onLand / onTakeOff (the clip events reach them through the animation driver).
  void Land();
  void TakeOff();
  bool IsGrounded();
  void OnJump(const JumpSettings& jumpSettings);
  void OnBossDead();
  void OnDeath(float deathDamage, engine::SceneObject* sender);
  // Hands the body back to physics; it resumes from where the hero stands now.
  void ReleaseBody();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnFrame() override;
  void OnPhysicsStep() override;

 private:
  Skyrail::PlayerStateMachine::PlayerStateBase* Current() const;
  void OnTapDown();
  void OnTapHold();
  void OnTapUp();
  void OnLevelEnd(bool victory);

  engine::Ref<::StageManager> stageManager_;
  engine::Ref<::StageEventsManager> stageEventsManager_;
  engine::Ref<::StageProgressManager> stageProgressManager_;
  const ::GameConfig* gameConfig_ = nullptr;
  engine::Ref<engine::RigidBody> body_;
  PlayerStates state = PlayerStates::None;
  engine::RaycastHit groundHit;
  bool interruptMovingOnSpline_ = false;
};

SKYRAIL_ENUM(PlayerController::PlayerStates, None, Run, Fly, Shoot, Fall, Land, Jump, FlyOff, Win, Stun, Idle);
