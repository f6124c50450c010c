// Enemy mechanics alone: the airship's one-gun-per-hit thresholds and a bullet's flight.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/World.h"
#include "game/combat/Airship.h"
#include "game/combat/AirshipGun.h"
#include "game/combat/Bullet.h"
#include "game/combat/DamageReceiver.h"

namespace {

// The world comes first because root is created from it. `guns` keeps a pointer to each gun made,
// as the airship's own gunsObj shrinks when guns go.
struct Ship {
  engine::World world;
  engine::SceneObject& root = world.CreateObject("Airship");
  Airship* airship = nullptr;
  std::vector<engine::SceneObject*> guns;

  Ship(int gunCount, float hp) {
    for (int i = 0; i < gunCount; ++i) {
      guns.push_back(&world.CreateObject("Gun" + std::to_string(i + 1)));
      guns.back()->GetTransform().SetParent(&root.GetTransform());
    }
    // Built by hand rather than with AddComponent<Airship>(), so that gunsObj is filled before the
    // object takes the component. The object then owns it, and `airship` is only a view.
    airship = new Airship;
    for (auto* gun : guns) airship->gunsObj.emplace_back(gun);
    root.AddComponent(std::unique_ptr<engine::Component>(airship), engine::TraitsOf<Airship>());
    // Without a configuration the block is empty: set what creation takes from it.
    airship->SetHP(hp);
    // The hit points each gun stands for: 90 / 3 = 30. With no guns it is 0, which avoids dividing
    // by zero here.
    airship->oneGunHP = gunCount > 0 ? hp / static_cast<float>(gunCount) : 0;
  }
  int Active() const {
    int n = 0;
    for (auto* gun : guns) n += gun->ActiveSelf();
    return n;
  }
};

TEST(EnemyTest, AnAirshipLosesOneGunPerHitAtItsThresholds) {
  // 90 hit points and three guns: the guns go at 60, 30 and 0.
  struct Step {
    float damage;
    int gunsLeft;
    bool dead;
  };
  // Hit points left after each hit: 61, 60, 30.5, 30, 0. The first and third stop just short of a
  // threshold; the others land exactly on one, which already costs a gun.
  const Step steps[] = {{29, 3, false}, {1, 2, false}, {29.5f, 2, false}, {0.5f, 1, false}, {30, 0, true}};
  Ship s(3, 90);
  for (const Step& step : steps) {
    s.airship->ReceivePureDamage(step.damage);
    EXPECT_EQ(s.Active(), step.gunsLeft) << "after a hit of " << step.damage;
    EXPECT_EQ(static_cast<int>(s.airship->gunsObj.size()), step.gunsLeft);
    EXPECT_EQ(s.airship->IsDead(), step.dead);
  }
}

TEST(EnemyTest, OneHitCrossingSeveralThresholdsTakesOneGun) {
  Ship big(3, 90);
  // Leaves 20 hit points, below both thresholds, yet one gun goes. The hit of 1 after it crosses
  // no new threshold but still collects the gun that is owed.
  big.airship->ReceivePureDamage(70);  // past 60 and 30
  EXPECT_EQ(big.Active(), 2) << "one gun per hit";
  big.airship->ReceivePureDamage(1);
  EXPECT_EQ(big.Active(), 1) << "the next one goes with the next hit";

  Ship full(3, 90);
  full.airship->ReceivePureDamage(90);
  EXPECT_EQ(full.Active(), 2) << "from full to 0: one gun";
  EXPECT_TRUE(full.airship->IsDead());

  Ship bare(0, 3);
  // 3 − 2.5 leaves 0.5, and the next hit brings exactly 0; these values are exact in binary.
  bare.airship->ReceivePureDamage(2.5f);
  EXPECT_FALSE(bare.airship->IsDead()) << "no guns: nothing to blow off, no division by zero";
  bare.airship->ReceivePureDamage(0.5f);
  EXPECT_TRUE(bare.airship->IsDead());
}

TEST(EnemyTest, OnlyAGunStillOnTheAirshipTracksAndFires) {
  Ship s(3, 90);
  std::vector<AirshipGun*> guns;
  std::vector<engine::SceneObject*> flashes;
  for (engine::SceneObject* gun : s.guns) {
    flashes.push_back(&s.world.CreateObject("Flash"));
    flashes.back()->GetTransform().SetParent(&gun->GetTransform());
    // Starts hidden, so a flash found active at the end can only come from its gun firing.
    flashes.back()->SetActive(false);
    auto* g = new AirshipGun;
    g->thisGunBoneTransform.Reset(&gun->GetTransform());
    g->fireFX.Reset(flashes.back());
    gun->AddComponent(std::unique_ptr<engine::Component>(g), engine::TraitsOf<AirshipGun>());
    guns.push_back(g);
  }
  engine::SceneObject& hips = s.world.CreateObject("Hips");
  // The guns stand at the origin with their up axis along y, so its z is 0; turning towards z =
  // −10 makes it negative.
  hips.GetTransform().SetPosition({0, 5, -10});
  s.guns[0]->SetActive(false);  // blown off before the hero was noticed
  s.airship->OnPlayerEnterReactZoneEvent.Invoke(&hips.GetTransform());
  EXPECT_FALSE(guns[0]->target) << "a blown-off gun does not start tracking";
  EXPECT_TRUE(guns[1]->target && guns[2]->target);
  s.world.Frame(1.0f / 60);
  EXPECT_LT(s.guns[1]->GetTransform().Up().z, -0.1f) << "a tracking gun turns its barrel (y) towards the hips, behind and above";
  EXPECT_NEAR(s.guns[0]->GetTransform().Up().z, 0, 1e-5f) << "the blown-off one does not";
  s.guns[1]->SetActive(false);  // blown off after noticing him
  s.airship->KillPlayer();
  EXPECT_FALSE(flashes[0]->ActiveSelf());
  EXPECT_FALSE(flashes[1]->ActiveSelf()) << "a gun no longer on the airship does not fire";
  EXPECT_TRUE(flashes[2]->ActiveSelf()) << "the one left fires";
}

TEST(EnemyTest, ABulletFliesInScaledTimeAndLivesItsLifetime) {
  engine::World world;
  world.GetTime().timeScale = 0.4f;
  engine::SceneObject& object = world.CreateObject("Bullet");
  object.AddComponent<Bullet>();
  // 1000 units per second of game time, 0.6 s of it: 1.5 s of real time at 0.4, 90 frames.
  for (int i = 0; i < 30; ++i) world.Frame(1.0f / 60);
  EXPECT_NEAR(object.GetTransform().Position().z, 1000 * 0.4f * 30 / 60, 0.01f) << "0.4 × 1000 units a second";
  // Tests false once the object is destroyed, whereas the plain reference `object` would dangle.
  engine::Ref<engine::SceneObject> bullet(&object);
  // 88 frames so far make 88 / 60 × 0.4 ≈ 0.587 s of game time, and the four below reach 0.613 s.
  // The checks stand either side of frame 90, so rounding in the summed time cannot flip them.
  for (int i = 0; i < 58; ++i) world.Frame(1.0f / 60);
  EXPECT_TRUE(bullet) << "alive just before 0.6 s of game time";
  for (int i = 0; i < 4; ++i) world.Frame(1.0f / 60);
  EXPECT_FALSE(bullet) << "gone after it";
}

}  // namespace
