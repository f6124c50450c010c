// The root component of every level template: its background picture and its reward. A level
// makes itself the current one when it wakes, and its sky picture lights the world (the sky ambient).
#pragma once

#include <string>

#include "engine/core/Component.h"

class Level : public engine::Component {
 public:
  std::string levelBG;  // texture path
  int money = 100;

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
};
