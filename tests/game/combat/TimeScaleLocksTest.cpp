// The slow-motion switch: slow while any holder is in the set, with the physics step scaled alike;
// a paused game stays paused whatever the locks do, and its resume picks the speed from them.
#include <gtest/gtest.h>

#include "../StageFixture.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/combat/Player.h"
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
  EXPECT_TRUE(f.locks.Begin(f.zone, 0.4f, false));
  f.ExpectSpeed(0.4f, "one holder");
  EXPECT_TRUE(f.locks.Begin(f.buff, 0.4f, false));
  EXPECT_EQ(f.locks.Count(), 2);
  EXPECT_TRUE(f.locks.End(f.zone, false));
  f.ExpectSpeed(0.4f, "the second still holds");
  EXPECT_TRUE(f.locks.End(f.buff, false));
  f.ExpectSpeed(1, "the last let go");
  EXPECT_EQ(f.locks.Count(), 0);
}

TEST(TimeScaleLocksTest, AHolderIsHeldOnce) {
  Fixture f;
  f.locks.Begin(f.zone, 0.4f, false);
  EXPECT_FALSE(f.locks.Begin(f.zone, 0.4f, false));
  EXPECT_EQ(f.locks.Count(), 1);
  f.locks.End(f.zone, false);
  f.ExpectSpeed(1, "one end call releases a double lock");
}

TEST(TimeScaleLocksTest, AnEndWithoutALockRestoresNormalSpeed) {
  Fixture f;
  // Something else slowed the game (a pause-resume, a stray setter); an end call always restores.
  Time::SetTimeScale(0.4f);
  Time::SetFixedDeltaTime(0.008f);
  EXPECT_FALSE(f.locks.End(f.zone, false));
  f.ExpectSpeed(1, "empty set");
  // A holder that never locked leaves the others' lock in place.
  f.locks.Begin(f.buff, 0.4f, false);
  EXPECT_FALSE(f.locks.End(f.zone, false));
  f.ExpectSpeed(0.4f, "a stranger's end call");
}

// The hero's locks against a real stage manager's pause (the tap-to-jump tutorial's): a lock that
// ends, begins or is cleared at the level's end while paused leaves the game paused; the resume is
// slow while a lock remains, else normal.
TEST(TimeScaleLocksTest, APausedGameStaysPausedAndResumesAtTheLocksSpeed) {
  struct Case {
    const char* name;
    std::vector<const char*> before, during;  // lock changes before and during the pause
    float resumed;                            // the time scale after the resume
  };
  const Case cases[] = {
      {"the last lock ends", {"+buff"}, {"-buff"}, 1},
      {"one of two ends", {"+buff", "+zone"}, {"-buff"}, 0.4f},
      {"a lock begins", {}, {"+zone"}, 0.4f},
      {"a stranger's end", {}, {"-zone"}, 1},
      {"the level ends", {"+buff"}, {"end"}, 1},
      {"no lock at all", {}, {}, 1},
      {"a lock held throughout", {"+zone"}, {}, 0.4f},
  };
  for (const Case& c : cases) {
    StageFixture s;
    Time::SetTimeScale(1);
    Time::SetFixedDeltaTime(0.02f);
    Player& player = s.world.CreateObject("Hero").AddComponent<Player>();
    engine::SceneObject& buff = s.world.CreateObject("TimeBuff");
    engine::SceneObject& zone = s.world.CreateObject("ReactZone");
    auto apply = [&](const std::vector<const char*>& changes) {
      for (std::string change : changes) {
        if (change == "end") s.stage.FailGame();
        else {
          engine::SceneObject& holder = change.substr(1) == "buff" ? buff : zone;
          change[0] == '+' ? player.BeginTimeScale(holder) : player.EndTimeScale(holder);
        }
      }
    };
    apply(c.before);
    s.stage.PauseGame();
    apply(c.during);
    EXPECT_EQ(Time::TimeScale(), 0.0f) << c.name << ": still paused";
    s.world.Frame(1.0f / 60);
    EXPECT_EQ(Time::TimeScale(), 0.0f) << c.name << ": a frame later";
    s.stage.UnPauseGame();
    EXPECT_FLOAT_EQ(Time::TimeScale(), c.resumed) << c.name << ": resumed";
    const float step = player.TimeLocks() > 0 ? 0.02f * 0.4f : 0.02f;
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), step) << c.name << ": the step follows the locks";
  }
  Time::SetTimeScale(1);
  Time::SetFixedDeltaTime(0.02f);
}

}  // namespace
