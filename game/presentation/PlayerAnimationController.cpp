/*
 * Stage events choose one of three states, and UpdatePlayerState makes the change: it records the
 * state, starts the matching blend routine and cross-fades the animator. The routines are loops
 * that run once a frame and end by themselves when currentPlayerState no longer matches. During a
 * jump a repeating timer samples the hero's movement into targetBlendValues, and the flying loop
 * eases the animator towards it. Falling and landing clips are played from the running loop
 * without a change of state.
 */
#include "game/presentation/PlayerAnimationController.h"

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "game/combat/Player.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"
#include "game/core/StageProgressManager.h"
#include "game/player/PlayerController.h"

namespace {
// InvokeRepeating and CancelInvoke find the timer by this name, so both must use the same one.
constexpr const char* kUpdateFlyingTarget = "UpdateFlyingTargetBlendValues";
constexpr float kFallFade = 0.125f;
constexpr float kLandSpeed = -0.5f;

// These names are also passed to the animator as the states to fade to, so renaming one here means
// renaming it there.
const char* StateName(PlayerAnimationController::PlayerState s) {
  switch (s) {
    case PlayerAnimationController::PlayerState::Running: return "Running";
    case PlayerAnimationController::PlayerState::Shooting: return "Shooting";
    case PlayerAnimationController::PlayerState::Flying: return "Flying";
  }
  return "Running";
}
}  // namespace

void PlayerAnimationController::OnCreate() {
  stageManager.Reset(GameManager::StageManager());
  stageProgressManager.Reset(GameManager::StageProgressManager());
  gameConfig = GameManager::GameConfig();
  if (StageManager* stage = stageManager.Get()) {
    stage->OnLevelEndEvent.AddListener(this, &PlayerAnimationController::OnLevelEnd);
    stage->OnGamePausedEvent.AddListener(this, &PlayerAnimationController::OnGamePaused);
    stage->OnTapDownEvent.AddListener(this, &PlayerAnimationController::OnTapDownEvent);
    stage->OnTapUpEvent.AddListener(this, &PlayerAnimationController::OnTapUp);
    stage->OnTapHoldEvent.AddListener(this, &PlayerAnimationController::OnTapHoldEvent);
  }
  if (StageEventsManager* events = GameManager::StageEventsManager())
    events->OnJumpStartedEvent.AddListener(this, &PlayerAnimationController::OnJumpEvent);
  if (gameConfig) settings = gameConfig->playerAnimationSettings;
  animator.Reset(Object().GetComponent<engine::Animator>());
  if (auto* c = Object().GetComponentInParent<PlayerController>()) {
    playerController.Reset(c);
    player.Reset(c->GetComponent<::Player>());
  }
  // Started last, because the routine reads settings and playerController, which are filled in
  // above.
  runningRoutine_ = StartRoutine(ProcessRunningState());
}

bool PlayerAnimationController::AnimatorEnabled() const {
  const engine::Animator* a = animator.Get();
  return a && a->Enabled();
}

// A request is dropped, not queued, while the animator is missing or disabled, as it is during a
// pause. The new state must be stored before PlayPlayerState runs, since the blend loops test it
// and would end on the old value.
void PlayerAnimationController::UpdatePlayerState(PlayerState newPlayerState) {
  if (!AnimatorEnabled() || newPlayerState == currentPlayerState) return;
  currentPlayerState = newPlayerState;
  if (engine::trace::Enabled())
    engine::trace::Write("state", "PlayerAnimationController.State", engine::trace::Args().Add(StateName(newPlayerState)));
  PlayPlayerState();
  float fade = newPlayerState == PlayerState::Shooting ? settings.shootingTransitionTime : settings.defaultTransitionTime;
  animator->CrossFadeInFixedTime(StateName(newPlayerState), fade);
}

void PlayerAnimationController::StartBlendRoutine(engine::Routine routine) {
  // A state left and re-entered within one frame would otherwise run two blends side by side.
  if (blendRoutine_) StopRoutine(blendRoutine_);
  blendRoutine_ = StartRoutine(std::move(routine));
}

// Running starts no blend; a shooting or flying loop left over from before stops at its next
// check.
void PlayerAnimationController::PlayPlayerState() {
  if (currentPlayerState == PlayerState::Flying) StartBlendRoutine(UpdateFlyingBlendValues());
  else if (currentPlayerState == PlayerState::Shooting) StartBlendRoutine(UpdateShootingBlendValues());
}

void PlayerAnimationController::ProcessFalling() {
  if (engine::Animator* a = animator.Get()) a->CrossFadeInFixedTime("Fall", kFallFade);
}

// The fall flag remembers that the Fall clip was asked for, so it is faded in once per fall and
// not on every frame in the air. On the ground the flag is cleared, ready for the next fall.
engine::Routine PlayerAnimationController::ProcessRunningState() {
  UpdatePlayerState(PlayerState::Running);
  if (!settings.enableFallingAnim) co_return;
  while (currentPlayerState == PlayerState::Running && AnimatorEnabled()) {
    if (PlayerController* c = playerController.Get()) {
      if (c->IsGrounded()) {
        if (fall) {
          fall = false;
          const engine::RigidBody* body = c->RigidBody();
          // The landing clip plays only if the body still moves down faster than 0.5: at -2 it
          // plays, at -0.3 the touch-down is too soft.
          if (body && body->Velocity().y < kLandSpeed) animator->CrossFadeInFixedTime("Land", kFallFade);
        }
      } else if (!fall && c->State() != PlayerController::PlayerStates::Land) {
        // A bounce on touch-down is not a fall: the Fall clip would cut the landing clip whose
        // touch-down moment the landing state waits for.
        fall = true;
        ProcessFalling();
      }
    }
    co_await engine::NextFrame{};
  }
}

engine::Routine PlayerAnimationController::UpdateShootingBlendValues() {
  while (currentPlayerState == PlayerState::Shooting) {
    engine::Vector2 dir;
    if (const StageProgressManager* progress = stageProgressManager.Get()) dir = progress->joystickDirection();
    // Scaled first, then limited to length 1 with the direction kept. With a multiplier of 2,
    // (0.3, 0.4) becomes (0.6, 0.8), while (0.6, 0.8) becomes (1.2, 1.6) and is cut back to (0.6,
    // 0.8).
    dir = engine::Vector2::ClampMagnitude(dir * settings.shootingBlendMult, 1);
    if (engine::Animator* a = animator.Get()) {
      a->SetFloat("Blend_X", dir.x);
      a->SetFloat("Blend_Y", dir.y);
    }
    co_await engine::NextFrame{};
  }
}

engine::Routine PlayerAnimationController::UpdateFlyingBlendValues() {
  if (!player) co_return;
  engine::Vector2 current = targetBlendValues;
  while (currentPlayerState == PlayerState::Flying) {
    // Covers a share of the remaining distance each frame, so the blend slows as it nears the
    // target: speed 5 and a frame of 0.02 seconds close a tenth of the gap.
    current = engine::Vector2::Lerp(current, targetBlendValues, settings.flyingChangingSpeed * engine::Time::DeltaTime());
    if (engine::Animator* a = animator.Get()) {
      a->SetFloat("Velocity_X", current.x);
      a->SetFloat("Velocity_Y", current.y);
    }
    co_await engine::NextFrame{};
  }
}

// Uses the distance moved since the last sample, not a speed, so the result depends on the timer's
// 0.1 seconds: a longer interval would give larger values for the same flight. Movement along z
// drives the horizontal blend and y the vertical one. With a multiplier of 2, moving 0.3 in z and
// 0.1 up gives (0.6, 0.2).
void PlayerAnimationController::UpdateFlyingTargetBlendValues() {
  if (!player) return;
  engine::Vector3 p = GetTransform().Position();
  engine::Vector2 target((p.z - lastPos.z) * settings.flyingBlendMult, (p.y - lastPos.y) * settings.flyingBlendMult);
  targetBlendValues = engine::Vector2::ClampMagnitude(target, 1);
  lastPos = p;
}

void PlayerAnimationController::OnJumpEvent(bool isStarted) {
  isOnSpline = isStarted;
  if (isStarted) {
    UpdatePlayerState(PlayerState::Flying);
    InvokeRepeating(kUpdateFlyingTarget, 0, 0.1f, [this] { UpdateFlyingTargetBlendValues(); });
  } else {
    // The old loop is stopped first, because a jump short enough to end before its next check
    // would leave two running loops side by side.
    if (runningRoutine_) StopRoutine(runningRoutine_);
    runningRoutine_ = StartRoutine(ProcessRunningState());
    CancelInvoke(kUpdateFlyingTarget);
  }
}

void PlayerAnimationController::OnTapDownEvent() {
  if (player && player->CanShoot()) UpdatePlayerState(PlayerState::Shooting);
}

void PlayerAnimationController::OnTapHoldEvent() {
  // A hold follows shooting that is really under way, while a tap down asks only whether it may
  // begin. Repeated hold events cost nothing, as an unchanged state returns early.
  if (player && player->IsShooting()) UpdatePlayerState(PlayerState::Shooting);
}

void PlayerAnimationController::OnTapUp() {
  // Releasing the tap goes back to flight only during a jump.
  if (isOnSpline) UpdatePlayerState(PlayerState::Flying);
}

void PlayerAnimationController::OnGamePaused(bool isPause) {
  const StageManager* stage = stageManager.Get();
  // Once the level has ended, pausing no longer freezes or wakes the animator.
  if (stage && stage->isLevelEnded()) return;
  if (engine::Animator* a = animator.Get()) a->SetEnabled(!isPause);
}

void PlayerAnimationController::OnLevelEnd(bool isVictory) {
  if (!isVictory) return;
  UpdatePlayerState(PlayerState::Flying);
  // The timer has to stop, or its next sample would overwrite the winning pose set below. The
  // flying loop goes on and eases towards that pose.
  CancelInvoke(kUpdateFlyingTarget);
  targetBlendValues = settings.winFlyingBlendValues;
}
