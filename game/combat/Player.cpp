/*
 * Turns taps and stage events into shooting, energy drain and slow motion. OnCreate finds the
 * managers, copies the settings, subscribes and leaves the laser hidden. A tap down or hold leads
 * to StartShooting, which shows the laser and starts the drain routine; a lifted finger, a jump's
 * end, the boss's death, the level's end, lost permission and the routine itself lead back to
 * StopShooting. canShoot_ is the permission, isShooting_ the current state that keeps both calls
 * from repeating. Slow motion runs apart from this, through locks_.
 */
#include "game/combat/Player.h"

#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/data/RefField.h"
#include "game/combat/Laser.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerAccount.h"
#include "game/core/StageManager.h"
#include "game/core/StageProgressManager.h"
#include "game/player/CameraController.h"
#include "game/player/PlayerController.h"

void Player::Visit(engine::FieldVisitor& v) { v.Field("HipsTransform", HipsTransform); }

void Player::OnCreate() {
  stageManager.Reset(GameManager::StageManager());
  stageProgressManager.Reset(GameManager::StageProgressManager());
  gameConfig.Reset(GameManager::GameConfig());
  playerAccount.Reset(GameManager::PlayerAccount());
  if (::GameConfig* config = gameConfig.Get()) settings = config->playerSettings;

  if (::StageEventsManager* events = GameManager::StageEventsManager()) {
    events->OnJumpStartedEvent.AddListener(this, &Player::OnJumpEvent);
    events->OnEnterBossSplineEvent.AddListener(this, &Player::OnEnterBossSpline);
    events->OnBossDeadEvent.AddListener(this, &Player::OnBossDead);
  }
  if (::StageManager* stage = stageManager.Get()) {
    stage->OnLevelEndEvent.AddListener(this, &Player::OnLevelEnd);
    stage->OnTapDownEvent.AddListener(this, &Player::OnTapDown);
    stage->OnTapUpEvent.AddListener(this, &Player::OnTapUp);
    // Holding runs the tap-down handler too, so a finger already down starts the laser once
    // canShoot_ turns true.
    stage->OnTapHoldEvent.AddListener(this, &Player::OnTapDown);
  }
  if (::StageProgressManager* progress = stageProgressManager.Get()) progress->SetPlayer(this);

  if (::Laser* found = GetComponentInChildren<::Laser>(true)) {
    laser.Reset(found);
    found->Object().SetActive(false);
    found->SetLaserDamagePerSecond(settings.damagePerSecond);
  }
  InitStartValues();
  // The base step must be read at normal speed: if slow motion were on, the shortened step would
  // become the normal one.
  fixedDeltaTime = engine::Time::FixedDeltaTime();
  locks_.SetBase(fixedDeltaTime);
  playerController.Reset(GetComponent<::PlayerController>());
}

void Player::OnFirstFrame() {
  if (CameraController* camera = CameraController::Instance())
    if (engine::Transform* hips = HipsTransform.Get()) camera->ActivateCamera(*hips);
  InitPosition();
}

void Player::InitPosition() {
  const engine::Vector3 saved = GameManager::checkpointSavedPos;
  // A zero vector means that no checkpoint is saved; the hero then stays where he stands.
  if (!(saved == engine::Vector3{})) GetTransform().SetPosition(saved);
}

void Player::InitStartValues() {
  canShoot_ = false;
  isShooting_ = false;
  fightingWithBoss_ = false;
  energy_ = 1;
}

engine::Transform* Player::LaserTransform() {
  ::Laser* l = laser.Get();
  return l ? &l->GetTransform() : nullptr;
}

void Player::OnTapDown() {
  const ::StageManager* stage = stageManager.Get();
  if (canShoot_ && !isShooting_ && !(stage && stage->isLevelEnded())) StartRoutine(TryStartShooting());
}

engine::Routine Player::TryStartShooting() {
  StartShooting();
  co_await engine::NextFrame{};
}

void Player::StartShooting() {
  if (!(energy_ > 0) || isShooting_) return;
  // Set before the event, so a listener that calls StartShooting again is turned away.
  isShooting_ = true;
  OnShootingStartedEvent.Invoke(true);
  if (::Laser* l = laser.Get()) l->Object().SetActive(true);
  energyDecreasingCoroutine = StartRoutine(ProcessEnergyDecreasing());
}

// DeltaTime is game time: at scale 0.4 a real second drains 0.4 of the usual amount.
void Player::Drain() { energy_ -= settings.energyDecreasingSpeed * engine::Time::DeltaTime(); }

// The first frame drains without looking at the joystick, so even a short tap costs energy; from
// the next frame on, a stick short of the threshold ends the shooting. The last drain may pass
// zero, as from 0.01 by 0.015 to -0.005, so the tests compare with zero by order, not equality.
engine::Routine Player::ProcessEnergyDecreasing() {
  if (energy_ > 0) {
    Drain();
    co_await engine::NextFrame{};
    for (;;) {
      const ::StageProgressManager* progress = stageProgressManager.Get();
      const engine::Vector2 direction = progress ? progress->joystickDirection() : engine::Vector2{};
      ::PlayerAccount* account = playerAccount.Get();
      const float threshold =
          account ? account->JoystickDistanceToShootThreshold().GetValue() : settings.joystickDistanceToShootThreshold;
      if (direction.Magnitude() < threshold || !(energy_ > 0)) break;
      Drain();
      co_await engine::NextFrame{};
    }
  }
  // Reached only when the routine runs to its end; StopShooting called from elsewhere cancels it
  // first, and no failure is scheduled.
  if (energy_ <= 0 && fightingWithBoss_) {
    // The stage manager's own delayed call, so it runs even if the hero is gone.
    if (::StageManager* stage = stageManager.Get()) stage->Invoke("FailGame", settings.bossKillPlayerDelayOnZeroEnergy);
  }
  StopShooting();
}

void Player::StopShooting() {
  // Keeps the events paired: false is raised only after a true.
  if (!isShooting_) return;
  isShooting_ = false;
  OnShootingStartedEvent.Invoke(false);
  if (::Laser* l = laser.Get()) l->Object().SetActive(false);
  // The routine's last act is this call, so it may be stopping itself here.
  if (IsRunning(energyDecreasingCoroutine)) StopRoutine(energyDecreasingCoroutine);
  energyDecreasingCoroutine = {};
}

void Player::OnTapUp() {
  if (canShoot_) StopShooting();
}

void Player::OnJumpEvent(bool isStarted) {
  // Only the end of a jump matters here; permission to shoot comes through SetShootability.
  if (isStarted) return;
  canShoot_ = false;
  StopShooting();
}

void Player::SetShootability(bool canShoot) {
  const bool wasShooting = isShooting_;
  canShoot_ = canShoot;
  if (wasShooting && !canShoot) StopShooting();
}

void Player::UpdateEnergy(float newEnergy) { energy_ = newEnergy; }

void Player::OnEnterBossSpline() { fightingWithBoss_ = true; }

void Player::OnBossDead() {
  fightingWithBoss_ = false;
  canShoot_ = false;
  StopShooting();
}

void Player::OnLevelEnd(bool) {
  // Normal speed, and no holder left behind: a resume after the end would otherwise bring the slow
  // motion back, and the physics step would stay shortened. A paused game stays paused.
  if (locks_.Clear(Paused()) > 0 && engine::trace::Enabled())
    engine::trace::Write("event", "Player.EndTimeScale", engine::trace::Args().Add("OnLevelEnd").Add(TimeLocks()));
  StopShooting();
}

std::string Player::SenderName(const engine::RefTarget& sender) {
  if (auto* component = dynamic_cast<const engine::Component*>(&sender))
    return component->Attached() ? component->Object().Name() : std::string();
  if (auto* object = dynamic_cast<const engine::SceneObject*>(&sender)) return object->Name();
  return {};
}

bool Player::Paused() const {
  const ::StageManager* stage = stageManager.Get();
  return stage && stage->isGamePaused();
}

void Player::BeginTimeScale(const engine::RefTarget& sender) {
  const float slow = gameConfig ? gameConfig->slowMoveMult : 0.4f;
  // Begin stands first in the condition, so the lock is taken with tracing off too.
  if (locks_.Begin(sender, slow, Paused()) && engine::trace::Enabled())
    engine::trace::Write("event", "Player.BeginTimeScale", engine::trace::Args().Add(SenderName(sender)).Add(TimeLocks()));
}

void Player::EndTimeScale(const engine::RefTarget& sender) {
  if (locks_.End(sender, Paused()) && engine::trace::Enabled())
    engine::trace::Write("event", "Player.EndTimeScale", engine::trace::Args().Add(SenderName(sender)).Add(TimeLocks()));
}
