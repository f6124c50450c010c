// The hero's shooting against real stage managers: running dry in a boss fight fails the level once,
// after its delay; outside a boss fight it only stops the beam.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/combat/Player.h"
#include "game/core/CoreTypes.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerAccount.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"
#include "game/core/StageProgressManager.h"

namespace {

// "FailGame" is a delayed call by name: the stage manager's type must be registered.
struct Registered {
  Registered() { RegisterCoreTypes(); }
};

struct Stage {
  Registered registered;
  engine::World world;
  GameManager& game = world.CreateObject("GameManager").AddComponent<GameManager>();
  engine::SceneObject& managers = world.CreateObject("Managers");
  StageManager& stage = managers.AddComponent<StageManager>();
  StageEventsManager& events = managers.AddComponent<StageEventsManager>();
  StageProgressManager& progress = managers.AddComponent<StageProgressManager>();
  Player* player = nullptr;
  int fails = 0;

  Stage() {
    engine::logging::SetConsoleEnabled(false);
    game.stageManager.Reset(&stage);
    game.stageEventsManager.Reset(&events);
    game.stageProgressManager.Reset(&progress);
    player = &world.CreateObject("Hero").AddComponent<Player>();
    stage.OnLevelEndEvent.AddListener([this](bool win) { fails += win ? 0 : 1; });
    progress.SetJoystickDirection({1, 0});  // a finger to the hero's right
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0f / 60);
  }
};

TEST(PlayerTest, RunningDryInABossFightFailsTheLevelOnceAfterItsDelay) {
  Stage s;
  s.events.OnEnterBossSplineEvent.Invoke();
  s.player->SetShootability(true);
  s.player->UpdateEnergy(0.05f);  // 0.1 s of firing
  s.stage.OnTapDownEvent.Invoke();
  EXPECT_TRUE(s.player->IsShooting());
  s.Frames(10);
  EXPECT_FALSE(s.player->IsShooting()) << "the energy ran out";
  EXPECT_LE(s.player->Energy(), 0);
  s.stage.OnTapDownEvent.Invoke();  // a held finger cannot restart an empty beam
  EXPECT_FALSE(s.player->IsShooting());
  s.Frames(50);
  EXPECT_EQ(s.fails, 0) << "not before bossKillPlayerDelayOnZeroEnergy (1 s)";
  s.Frames(15);
  EXPECT_EQ(s.fails, 1);
  EXPECT_TRUE(s.stage.isGameFailure());
  s.Frames(120);
  EXPECT_EQ(s.fails, 1) << "once";
}

TEST(PlayerTest, RunningDryOutsideABossFightOnlyStopsTheBeam) {
  Stage s;
  s.player->SetShootability(true);
  s.player->UpdateEnergy(0.05f);
  s.stage.OnTapDownEvent.Invoke();
  s.Frames(200);
  EXPECT_FALSE(s.player->IsShooting());
  EXPECT_EQ(s.fails, 0);
  EXPECT_FALSE(s.stage.isLevelEnded());
  // A checkpoint's refill lets a held finger fire again on its next hold event.
  s.player->UpdateEnergy(1);
  s.stage.OnTapHoldEvent.Invoke();
  EXPECT_TRUE(s.player->IsShooting());
}

}  // namespace
