// The result screens of the test scenes (HeroTest): after the level-end interface event a win
// credits the level's money (the reward reloads the play scene) and a loss reloads `scene` at once.
// The play scene has the real screens. Lives in the scene, not on the hero, whose root a ragdoll destroys.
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
