// The hero's shooting against real stage managers: running dry in a boss fight fails the level once,
// after its delay; outside a boss fight it only stops the beam.
#include <gtest/gtest.h>

#include "../StageFixture.h"
#include "game/combat/Player.h"
#include "game/core/PlayerAccount.h"

namespace {

struct Stage : StageFixture {
  Player* player = nullptr;

  Stage() {
    player = &world.CreateObject("Hero").AddComponent<Player>();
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
