// A world with its tween system, stepped in whole frames of a chosen length.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"

namespace engine::test {

class TweenTest : public ::testing::Test {
 protected:
  World world;
  TweenSystem& tweens = world.System<TweenSystem>();

  // Runs frames of dt seconds (real time) until `seconds` have passed.
  void Run(float seconds, float dt = 0.01f) {
    int frames = static_cast<int>(seconds / dt + 0.5f);
    for (int i = 0; i < frames; ++i) world.Frame(dt);
  }
  Transform& MakeTransform(const char* name = "thing") { return world.CreateObject(name).GetTransform(); }
};

}  // namespace engine::test
