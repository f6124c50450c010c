// A stand-in for the hero's shooting component and for the screens around a run, until the
// combat, start-screen and result-screen subsystems exist. It registers the hero with the stage
// progress manager, points the camera at the hips, places the hero at the saved checkpoint after a
// lost attempt, starts the run after `startDelay` (the start screen's tap), lets the finger "shoot"
// while shooting is allowed, and after the level-end interface event credits the reward (a win) or
// reloads the scene (a loss).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/StagePlayer.h"
#include "game/player/CombatSeam.h"

class PlayerController;

class StandInPlayer : public engine::Component, public StagePlayer, public PlayerShootingSeam {
 public:
  engine::Ref<PlayerController> playerController;
  engine::Ref<engine::Transform> hips;
  engine::Ref<engine::Transform> laser;
  float startDelay = 0.5f;
  bool autoContinue = true;

  int TimeLockCount() const override { return 0; }
  void UpdateEnergy(float fraction) override { energy_ = fraction; }
  engine::Transform* LaserTransform() override { return laser.Get(); }

  bool CanShoot() const override { return canShoot_; }
  bool IsShooting() const override { return shooting_; }
  void SetShootability(bool canShoot) override;

  // The target of the delayed call "StartRun".
  void StartRun();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  void OnTapDown();
  void OnTapHold();
  void OnTapUp();
  void OnJumpStarted(bool started);
  void OnLevelEndUI(bool win);

  float energy_ = 1;
  bool canShoot_ = false;
  bool shooting_ = false;
};
