// Drives the hero's animator from the stage's events: three coarse states (running, shooting,
// flying) with their cross-fades, the aim and flight blends fed every frame, the fall and landing
// clips on the ground, and a frozen pose while the game is paused.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "game/core/settings/PlayerAnimationSettings.h"

namespace engine {
class Animator;
}
class GameConfig;
class StageManager;
class StageProgressManager;
class PlayerController;
class Player;

class PlayerAnimationController : public engine::Component {
 public:
  enum class PlayerState { Running = 0, Shooting = 1, Flying = 2 };
  using PlayerAnimationSettings = GameSettings::PlayerAnimationSettings;

  engine::Ref<StageManager> stageManager;
  engine::Ref<StageProgressManager> stageProgressManager;
  const GameConfig* gameConfig = nullptr;
  engine::Ref<engine::Animator> animator;
  PlayerState currentPlayerState = PlayerState::Running;
  PlayerAnimationSettings settings;
  bool isOnSpline = false;
  engine::Ref<::Player> player;
  engine::Ref<PlayerController> playerController;
  bool fall = false;
  engine::Vector3 lastPos;
  engine::Vector2 targetBlendValues{0, 0};

  void UpdatePlayerState(PlayerState newPlayerState);
  void PlayPlayerState();
  void ProcessFalling();
  void UpdateFlyingTargetBlendValues();
  void OnLevelEnd(bool isVictory);
  void OnGamePaused(bool isPause);
  void OnJumpEvent(bool isStarted);
  void OnTapDownEvent();
  void OnTapUp();
  void OnTapHoldEvent();

  void OnCreate() override;

 private:
  engine::Routine ProcessRunningState();
  engine::Routine UpdateShootingBlendValues();
  engine::Routine UpdateFlyingBlendValues();
  bool AnimatorEnabled() const;
  void StartBlendRoutine(engine::Routine routine);

  engine::RoutineHandle blendRoutine_;
  engine::RoutineHandle runningRoutine_;
};

SKYRAIL_ENUM(PlayerAnimationController::PlayerState, Running, Shooting, Flying);
