// The hero's health: damage and death events, clamping, death once, and the stun hand-over.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"
#include "game/player/Health.h"
#include "game/player/PlayerController.h"

namespace {

using Skyrail::Gameplay::Health;
using S = PlayerController::PlayerStates;

// Members are initialised in the order they are declared, so the world has to come before the
// objects made in it, and the hero before its components.
struct Fixture {
  // The arguments of one event, copied so that a test can check them after the call.
  struct Damage {
    float prev, current, delta;
    engine::SceneObject* sender;
  };
  struct Death {
    float damage;
    engine::SceneObject* sender;
  };
  engine::World world;
  engine::SceneObject& hero = world.CreateObject("Hero");
  engine::SceneObject& enemy = world.CreateObject("Soldier");
  PlayerController& controller = hero.AddComponent<PlayerController>();
  Health& health = hero.AddComponent<Health>();
  std::vector<Damage> damages;
  std::vector<Death> deaths;
  // The listeners store the address of this fixture, so it must stay where it was built; the tests
  // keep it as a local.
  Fixture() {
    health.onDamage.AddListener([this](float p, float c, float d, engine::SceneObject* s) { damages.push_back({p, c, d, s}); });
    health.onDeath.AddListener([this](float d, engine::SceneObject* s) { deaths.push_back({d, s}); });
  }
};

TEST(HealthTest, DamageThenDeathOnce) {
  Fixture f;
  EXPECT_FLOAT_EQ(f.health.CurrentHealth(), 100) << "a health without its asset starts at the defaults";
  f.health.TakeDamage(30, &f.enemy);
  ASSERT_EQ(f.damages.size(), 1u);
  EXPECT_FLOAT_EQ(f.damages[0].prev, 100);
  EXPECT_FLOAT_EQ(f.damages[0].current, 70);
  // The change is signed: negative for damage, positive for healing.
  EXPECT_FLOAT_EQ(f.damages[0].delta, -30);
  EXPECT_EQ(f.damages[0].sender, &f.enemy);
  EXPECT_TRUE(f.deaths.empty());

  f.health.TakeDamage(100, &f.enemy);
  ASSERT_EQ(f.damages.size(), 2u);
  EXPECT_FLOAT_EQ(f.damages[1].current, 0) << "clamped at zero";
  // The change really applied, not the 100 asked for: 70 were left, so 0 - 70 = -70.
  EXPECT_FLOAT_EQ(f.damages[1].delta, -70);
  ASSERT_EQ(f.deaths.size(), 1u);
  // The death event carries the same applied change as the damage event of the final hit.
  EXPECT_FLOAT_EQ(f.deaths[0].damage, -70);
  EXPECT_EQ(f.deaths[0].sender, &f.enemy);

  // Dead is final: neither more damage nor healing changes anything or raises anything.
  f.health.TakeDamage(10, &f.enemy);
  // Negative damage is healing; here it would bring the hero back to 50 if death did not end it.
  f.health.TakeDamage(-50, &f.enemy);
  EXPECT_EQ(f.damages.size(), 2u);
  EXPECT_EQ(f.deaths.size(), 1u);
  EXPECT_FLOAT_EQ(f.health.CurrentHealth(), 0);
}

TEST(HealthTest, NoChangeRaisesNothingAndHealingStopsAtTheMaximum) {
  Fixture f;
  // A null sender is accepted. A change of zero raises no event.
  f.health.TakeDamage(0, nullptr);
  f.health.TakeDamage(-20, nullptr);  // already full
  EXPECT_TRUE(f.damages.empty());
  f.health.TakeDamage(10, nullptr);
  // From 90, healing by 50 would reach 140; it stops at 100, so the event reports a change of 10.
  f.health.TakeDamage(-50, nullptr);
  ASSERT_EQ(f.damages.size(), 2u);
  EXPECT_FLOAT_EQ(f.damages[1].current, 100);
  EXPECT_FLOAT_EQ(f.damages[1].delta, 10);
  EXPECT_TRUE(f.deaths.empty());
}

TEST(HealthTest, StunPutsTheControllerInItsStunState) {
  Fixture f;
  // The link to the controller is set by hand here, although both components sit on the same
  // object.
  f.health.playerController.Reset(&f.controller);
  f.health.Stun();
  EXPECT_EQ(f.controller.State(), S::Stun);
  // Leaves the stun state first, so that a second stun getting through would be visible in the
  // last check.
  f.controller.SetState(S::Run);
  f.health.playerController.Reset();
  f.health.Stun();  // without a controller: nothing
  EXPECT_EQ(f.controller.State(), S::Run);
}

}  // namespace
