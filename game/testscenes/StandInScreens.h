// A stand-in for the start screen on test scenes that have none: the run starts `startDelay` after
// the first frame, as if the start screen had been tapped. The play scene uses the real start screen.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class PlayerController;

class StandInScreens : public engine::Component {
 public:
  engine::Ref<PlayerController> playerController;
  float startDelay = 0.5f;

  // The target of the delayed call "StartRun".
  void StartRun();

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;
};
