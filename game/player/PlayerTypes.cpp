/*
 * Describes the hero's controller, his state objects, the zones and the cameras to the engine's
 * type system, one TypeBuilder chain per class. A chain gives the type's name as text, its base
 * where one is named, and the methods that can be reached by a string. RegisterPlayerTypes does it
 * all in its first call, and later calls return at once.
 */
#include "game/player/PlayerTypes.h"

#include "engine/core/TypeBuilder.h"
#include "game/player/CameraBrainController.h"
#include "game/player/CameraController.h"
#include "game/player/CheckpointZone.h"
#include "game/player/Health.h"
#include "game/player/JumpZone.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerStates.h"
#include "game/player/SlowMoveZone.h"

void RegisterPlayerTypes() {
  // Set before the first registration, so a repeated or nested call adds nothing twice. It is a
  // plain bool without a lock, so two threads must not make the first call together.
  static bool done = false;
  if (done) return;
  done = true;
  using engine::Component;
  using engine::TypeBuilder;
  namespace sm = Skyrail::PlayerStateMachine;
  TypeBuilder<PlayerController>("PlayerController")
      .Base<Component>()
      // Land and TakeOff are not exposed: the clip events reach the animation driver on the same
      // object, which raises the same events; exposing both raised each moment twice.
      .Expose("Rebind", &PlayerController::Rebind)
      .Expose("OnBossDead", &PlayerController::OnBossDead);
  TypeBuilder<sm::PlayerStateBase>("PlayerStateBase");
  TypeBuilder<sm::RunState>("RunState").Base<sm::PlayerStateBase>();
  TypeBuilder<sm::JumpState>("JumpState").Base<sm::PlayerStateBase>();
  TypeBuilder<sm::FlyOffState>("FlyOffState").Base<sm::PlayerStateBase>();
  TypeBuilder<sm::FlyState>("FlyState").Base<sm::PlayerStateBase>();
  // Names FlyState, not PlayerStateBase, to match the C++ inheritance; a change of base class in
  // PlayerStates.h has to be repeated in these lines.
  TypeBuilder<sm::ShootState>("ShootState").Base<sm::FlyState>();
  TypeBuilder<sm::FallState>("FallState").Base<sm::PlayerStateBase>();
  TypeBuilder<sm::LandState>("LandState").Base<sm::PlayerStateBase>();
  TypeBuilder<sm::WinState>("WinState").Base<sm::PlayerStateBase>();
  TypeBuilder<Skyrail::Gameplay::PlayerStateMachine::StunState>("StunState").Base<sm::PlayerStateBase>();
  // The string is separate from the method pointer: renaming the C++ method leaves the exposed
  // name as it was.
  TypeBuilder<JumpZone>("JumpZone").Base<Component>().Expose("OnTapDown", &JumpZone::OnTapDown);
  TypeBuilder<CheckpointZone>("CheckpointZone")
      .Base<Component>()
      .Expose("CanBeActivated", &CheckpointZone::CanBeActivated)
      .Expose("InitSavedCheckpoint", &CheckpointZone::InitSavedCheckpoint);
  TypeBuilder<SlowMoveZone>("SlowMoveZone").Base<Component>();
  TypeBuilder<Skyrail::Gameplay::HealthSetting>("HealthSetting");
  TypeBuilder<Skyrail::Gameplay::Health>("Health").Base<Component>();
  TypeBuilder<CameraController>("CameraController").Base<Component>();
  TypeBuilder<Skyrail::Gameplay::CameraBrainController>("CameraBrainController").Base<Component>();
}
