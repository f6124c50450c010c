// The hero's shooting and energy: while a finger is held during a flight the laser burns and
// energy drains in game time; it stops on lifting the finger, at the end of the flight, on a stun,
// at the boss's death, at the level's end or when the energy runs out (which fails a boss fight).
// It also owns the game's slow-motion switch (TimeScaleLocks) that enemies, bosses and
// explosions hold.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/combat/TimeScaleLocks.h"
#include "game/core/settings/PlayerSettings.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StagePlayer.h"
#include "game/player/PlayerShooting.h"

class StageManager;
class StageProgressManager;
class GameConfig;
class PlayerAccount;
class Laser;
class PlayerController;

class Player : public engine::Component, public StagePlayer, public PlayerShooting {
 public:
  using PlayerSettings = GameSettings::PlayerSettings;

  engine::Ref<::StageManager> stageManager;
  engine::Ref<::StageProgressManager> stageProgressManager;
  engine::Ref<::GameConfig> gameConfig;
  engine::Ref<::PlayerAccount> playerAccount;
  PlayerSettings settings;
  engine::Ref<::Laser> laser;
  engine::Ref<::PlayerController> playerController;
  float fixedDeltaTime = 0.02f;
  engine::RoutineHandle energyDecreasingCoroutine;
  StageEventsManager::BoolEvent OnShootingStartedEvent{"Player.OnShootingStartedEvent"};
  engine::Ref<engine::Transform> HipsTransform;

  bool CanShoot() const override { return canShoot_; }
  float Energy() const { return energy_; }
  bool FightingWithBoss() const { return fightingWithBoss_; }
  bool IsShooting() const override { return isShooting_; }
  ::Laser* Laser() const { return laser.Get(); }
  ::PlayerController* PlayerController() const { return playerController.Get(); }
  int TimeLocks() const { return locks_.Count(); }

  void OnTapDown();
  void OnTapUp();
  void OnJumpEvent(bool isStarted);
  void SetShootability(bool canShoot) override;
  void StartShooting();
  void StopShooting();
  engine::Routine TryStartShooting();
  engine::Routine ProcessEnergyDecreasing();
  void UpdateEnergy(float newEnergy) override;
  void OnEnterBossSpline();
  void OnBossDead();
  void OnLevelEnd(bool isVictory);
  void BeginTimeScale(const engine::RefTarget& sender) override;
  void EndTimeScale(const engine::RefTarget& sender) override;
  void InitStartValues();
  void InitPosition();

  // StagePlayer.
  int TimeLockCount() const override { return TimeLocks(); }
  engine::Transform* LaserTransform() override;

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  void Drain();
  // The tutorial's pause holds the time scale at 0 over any lock change.
  bool Paused() const;
  // Trace lines name the holder by its object.
  static std::string SenderName(const engine::RefTarget& sender);

  TimeScaleLocks locks_;
  bool canShoot_ = false;
  float energy_ = 1;
  bool fightingWithBoss_ = false;
  bool isShooting_ = false;
};
