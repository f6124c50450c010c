// The phase boss's phase machine alone: a change runs the handler (colliders, timer) and raises
// onPhase once; the current phase again changes nothing; the open Idle after the shield's loss
// holds for the rest of the fight; he dies once.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "game/combat/PhaseBoss.h"
#include "../StageFixture.h"

namespace {

using Phase = PhaseBoss::BossPhase;

struct Duel : StageFixture {
  BossSettings settings;
  engine::SceneObject& root = world.CreateObject("Boss");
  engine::SceneObject& body = world.CreateObject("HitBox");
  engine::SceneObject& shield = world.CreateObject("Shield");
  engine::SceneObject& hips = world.CreateObject("Hips");
  PhaseBoss* boss = nullptr;
  std::vector<Phase> raised;

  Duel() {
    settings.ComputeIds();
    boss = &root.AddComponent<PhaseBoss>();
    boss->settings.Reset(&settings);
    boss->bossCollider.Reset(&body.AddComponent<engine::BoxCollider>());
    boss->shieldCollider.Reset(&shield.AddComponent<engine::BoxCollider>());
    boss->onPhase.AddListener([this](Phase p) { raised.push_back(p); });
    world.Frame(1.0f / 60);
    boss->OnPlayerEnterReactZoneEvent.Invoke(&hips.GetTransform());
  }
  bool BodyOn() const { return boss->bossCollider->Enabled(); }
  bool ShieldOn() const { return boss->shieldCollider->Enabled(); }
};

TEST(PhaseBossTest, SettingTheCurrentPhaseAgainChangesNothing) {
  Duel d;
  d.boss->SetPhase(Phase::Aim);
  ASSERT_EQ(d.raised, std::vector<Phase>{Phase::Aim});
  EXPECT_TRUE(d.BodyOn());
  EXPECT_FALSE(d.ShieldOn());
  for (int i = 0; i < 30; ++i) d.world.Frame(1.0f / 60);
  const float time = d.boss->PhaseTime();
  EXPECT_NEAR(time, 0.5f, 0.02f);
  // A collider switched by hand shows whether the handler ran again.
  d.boss->shieldCollider->SetEnabled(true);
  d.boss->SetPhase(Phase::Aim);
  EXPECT_EQ(d.raised, std::vector<Phase>{Phase::Aim}) << "no second event";
  EXPECT_EQ(d.boss->PhaseTime(), time) << "the timer is not reset";
  EXPECT_TRUE(d.ShieldOn()) << "the handler did not run";
}

TEST(PhaseBossTest, AimAndReflectAlternateAndIdleHoldsOpen) {
  Duel d;
  d.boss->SetPhase(Phase::Aim);
  for (int i = 0; i < 100; ++i) d.world.Frame(1.0f / 60);
  ASSERT_EQ(d.boss->Phase(), Phase::Reflect);
  EXPECT_FALSE(d.BodyOn());
  EXPECT_TRUE(d.ShieldOn());
  d.boss->SetPhase(Phase::Idle);
  EXPECT_TRUE(d.BodyOn());
  EXPECT_TRUE(d.ShieldOn()) << "Idle leaves the shield's collider as it was";
  for (int i = 0; i < 600; ++i) d.world.Frame(1.0f / 60);
  EXPECT_EQ(d.boss->Phase(), Phase::Idle);
  EXPECT_EQ(d.raised, (std::vector<Phase>{Phase::Aim, Phase::Reflect, Phase::Idle}));
}

TEST(PhaseBossTest, TheTargetGoneSendsHimToNone) {
  Duel d;
  d.boss->SetPhase(Phase::Aim);
  engine::Destroy(d.hips);
  d.world.Frame(1.0f / 60);
  d.world.Frame(1.0f / 60);
  EXPECT_EQ(d.boss->Phase(), Phase::None);
}

TEST(PhaseBossTest, HeDiesOnceWhenTwoHitsLandInTheFrameOfHisDeath) {
  // His object goes at the end of the frame; a second physics step's damage before then must not
  // raise the boss's death again.
  Duel d;
  int deaths = 0;
  d.events.OnBossDeadEvent.AddListener([&deaths] { ++deaths; });
  d.boss->ReceivePureDamage(d.settings.MaxHealth);
  d.boss->ReceivePureDamage(1);
  EXPECT_EQ(deaths, 1);
}

}  // namespace
