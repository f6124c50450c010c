// A stand-in for the screens around a run until the start and result screens exist: the run
// starts `startDelay` after the first frame (the start screen's tap), and after the level-end
// interface event a win credits the reward (which reloads the play scene) and a loss reloads the
// scene at once.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class PlayerController;

class StandInScreens : public engine::Component {
 public:
  engine::Ref<PlayerController> playerController;
  float startDelay = 0.5f;
  bool autoContinue = true;

  // The target of the delayed call "StartRun".
  void StartRun();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  void OnLevelEndUI(bool win);
};
