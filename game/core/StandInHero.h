// A stand-in for the hero until the player subsystem exists: a body that runs along +z, holds
// slow-motion locks, knows its laser's place, starts at the saved checkpoint after a lost attempt
// and, past `winAtZ`, wins the level. With `autoContinue` it also plays the result screen's part:
// a win credits the level reward (which reloads the play scene), a loss reloads at once.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/StagePlayer.h"

class StandInHero : public engine::Component, public StagePlayer {
 public:
  float speed = 8;
  float winAtZ = 0;  // 0: never
  bool autoContinue = false;
  engine::Ref<engine::Transform> laser;

  int TimeLockCount() const override { return timeLocks_; }
  void UpdateEnergy(float fraction) override { energy_ = fraction; }
  engine::Transform* LaserTransform() override { return laser.Get(); }
  float Energy() const { return energy_; }

  // Adds or drops one slow-motion lock.
  void BeginTimeScale();
  void EndTimeScale();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnFrame() override;

 private:
  void OnLevelEnd(bool victory);
  void OnLevelEndUI(bool win);

  int timeLocks_ = 0;
  float energy_ = 1;
  bool running_ = true;
};
