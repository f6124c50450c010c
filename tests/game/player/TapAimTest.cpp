// The tap input aims from the laser's screen point as the camera brain's camera sees it, even when
// another camera is the one tagged main; with no camera brain there is no aim.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/PointerEventData.h"
#include "game/core/StagePlayer.h"
#include "game/core/TapManager.h"
#include "game/player/CameraBrainController.h"
#include "tests/game/StageFixture.h"

namespace {

// A RefTarget, as the hero component is, so the stage progress manager can hold it.
struct Hero : engine::RefTarget, StagePlayer {
  engine::Transform* laser = nullptr;
  int TimeLockCount() const override { return 0; }
  void BeginTimeScale(const engine::RefTarget&) override {}
  void EndTimeScale(const engine::RefTarget&) override {}
  void UpdateEnergy(float) override {}
  engine::Transform* LaserTransform() override { return laser; }
};

engine::Camera& MakeCamera(engine::World& world, const char* name, engine::Vector3 at) {
  engine::SceneObject& o = world.CreateObject(name);
  o.GetTransform().SetPosition(at);
  return o.AddComponent<engine::Camera>();
}

engine::Vector2 AimAt(StageFixture& stage, TapManager& taps, engine::Vector2 point) {
  engine::PointerEventData e;
  e.position = point;
  stage.progress.SetJoystickDirection({});
  taps.OnPointerDown(e);
  taps.OnPointerUp(e);
  return stage.progress.joystickDirection();
}

TEST(TapAimTest, TheAimIsMeasuredWithTheCameraBrainsCamera) {
  StageFixture stage;
  Hero hero;
  engine::SceneObject& laser = stage.world.CreateObject("Laser");
  laser.GetTransform().SetPosition({0, 0, 10});
  hero.laser = &laser.GetTransform();
  stage.progress.SetPlayer(&hero);
  // Both look along +z; the main one sees the laser at the screen's centre, the brain's one left of it.
  engine::Camera& tagged = MakeCamera(stage.world, "Main Camera", {0, 0, 0});
  tagged.Object().SetTag("MainCamera");
  engine::Camera& brainCamera = MakeCamera(stage.world, "Scene Camera", {3, 0, 0});
  engine::SceneObject& brainObject = stage.world.CreateObject("Brain");
  brainObject.SetActive(false);
  auto& brain = brainObject.AddComponent<Skyrail::Gameplay::CameraBrainController>();
  brain.camera.Reset(&brainCamera);
  auto& taps = stage.world.CreateObject("Taps").AddComponent<TapManager>();
  ASSERT_EQ(engine::Camera::Main(), &tagged);

  EXPECT_EQ(AimAt(stage, taps, {100, 100}), (engine::Vector2{0, 0})) << "no camera brain yet: no aim";
  brainObject.SetActive(true);
  const engine::Vector3 seen = brainCamera.WorldToScreenPoint(laser.GetTransform().Position());
  const engine::Vector3 byMain = tagged.WorldToScreenPoint(laser.GetTransform().Position());
  ASSERT_GT(std::abs(seen.x - byMain.x), 50) << "the two cameras see the laser apart";
  // A press straight above the laser's point as the brain's camera sees it: the aim is straight up.
  const engine::Vector2 aim = AimAt(stage, taps, {seen.x, seen.y + 80});
  EXPECT_NEAR(aim.x, 0, 1e-5f);
  EXPECT_NEAR(aim.y, 1, 1e-5f);
  EXPECT_EQ(AimAt(stage, taps, {seen.x, seen.y}), (engine::Vector2{0, 0})) << "on the laser: the zero aim";

  engine::Destroy(brainObject);
  stage.world.Frame(1.0f / 60);
  EXPECT_EQ(AimAt(stage, taps, {seen.x, seen.y + 80}), (engine::Vector2{0, 0})) << "the brain gone: no aim";
}

}  // namespace
