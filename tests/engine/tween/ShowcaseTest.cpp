// The demo's showcases bring a tween system to a world that has none; it stays with the world.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenShowcase.h"
#include "engine/tween/TweenSystem.h"

using namespace engine;

namespace {

TEST(TweenShowcase, BringsTheWorldATweenSystem) {
  World world;
  ASSERT_EQ(TweenSystem::Current(), nullptr);
  SceneObject& a = world.CreateObject("a");
  SceneObject& b = world.CreateObject("b");
  a.AddComponent<TweenShowcase>().kind = TweenShowcaseKind::Bob;
  b.AddComponent<TweenShowcase>().kind = TweenShowcaseKind::Pulse;
  TweenSystem* shared = TweenSystem::Current();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(TweenSystem::Of(world), shared);
  for (int i = 0; i < 10; ++i) world.Frame(0.05f);
  EXPECT_GT(a.GetTransform().LocalPosition().y, 0.1f);
  EXPECT_EQ(shared->ActiveCount(), 2);
  Destroy(a);
  world.Frame(0.05f);  // a goes at the end of this frame, its tween in the next step
  world.Frame(0.05f);
  EXPECT_EQ(shared->ActiveCount(), 1);
  Destroy(b);
  world.Frame(0.05f);
  world.Frame(0.05f);
  EXPECT_EQ(TweenSystem::Current(), shared);  // the world's, not the showcases'
  EXPECT_EQ(shared->ActiveCount(), 0);
}

TEST(TweenShowcase, UsesTheWorldsOwnSystemWhenThereIsOne) {
  World world;
  TweenSystem& tweens = world.System<TweenSystem>();
  world.CreateObject("a").AddComponent<TweenShowcase>().kind = TweenShowcaseKind::Spin;
  world.Frame(0.05f);
  world.Frame(0.05f);
  EXPECT_EQ(TweenSystem::Current(), &tweens);
  EXPECT_EQ(tweens.ActiveCount(), 1);
}

}  // namespace
