// The slow-motion switch: slow while any holder is in the set, with the physics step scaled alike.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/combat/TimeScaleLocks.h"

namespace {

using engine::Time;

struct Fixture {
  engine::World world;
  engine::SceneObject& zone = world.CreateObject("ReactZone");
  engine::SceneObject& buff = world.CreateObject("TimeBuff");
  TimeScaleLocks locks;
  Fixture() {
    Time::SetFixedDeltaTime(0.02f);
    locks.SetBase(0.02f);
  }
  void ExpectSpeed(float scale, const char* when) const {
    EXPECT_FLOAT_EQ(Time::TimeScale(), scale) << when;
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f * scale) << when;
  }
};

TEST(TimeScaleLocksTest, SlowUntilTheLastHolderLetsGo) {
  Fixture f;
  EXPECT_TRUE(f.locks.Begin(f.zone, 0.4f));
  f.ExpectSpeed(0.4f, "one holder");
  EXPECT_TRUE(f.locks.Begin(f.buff, 0.4f));
  EXPECT_EQ(f.locks.Count(), 2);
  EXPECT_TRUE(f.locks.End(f.zone));
  f.ExpectSpeed(0.4f, "the second still holds");
  EXPECT_TRUE(f.locks.End(f.buff));
  f.ExpectSpeed(1, "the last let go");
  EXPECT_EQ(f.locks.Count(), 0);
}

TEST(TimeScaleLocksTest, AHolderIsHeldOnce) {
  Fixture f;
  f.locks.Begin(f.zone, 0.4f);
  EXPECT_FALSE(f.locks.Begin(f.zone, 0.4f));
  EXPECT_EQ(f.locks.Count(), 1);
  f.locks.End(f.zone);
  f.ExpectSpeed(1, "one end call releases a double lock");
}

TEST(TimeScaleLocksTest, AnEndWithoutALockRestoresNormalSpeed) {
  Fixture f;
  // Something else slowed the game (a pause-resume, a stray setter); an end call always restores.
  Time::SetTimeScale(0.4f);
  Time::SetFixedDeltaTime(0.008f);
  EXPECT_FALSE(f.locks.End(f.zone));
  f.ExpectSpeed(1, "empty set");
  // A holder that never locked leaves the others' lock in place.
  f.locks.Begin(f.buff, 0.4f);
  EXPECT_FALSE(f.locks.End(f.zone));
  f.ExpectSpeed(0.4f, "a stranger's end call");
}

}  // namespace
