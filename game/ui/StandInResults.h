// A stand-in for the result screens until they exist: after the level-end interface event a win
// credits the level's money (the reward reloads the play scene for the next level) and a loss
// reloads `scene` ("MainScene") at once. Lives in the scene, not on the hero, whose root a ragdoll destroys.
#pragma once

#include <string>

#include "engine/core/Component.h"

class StandInResults : public engine::Component {
 public:
  std::string scene = "MainScene";

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;

 private:
  void OnLevelEndUI(bool win);
};
