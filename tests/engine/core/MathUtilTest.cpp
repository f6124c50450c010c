/*
 * Checks the scalar helpers for angles, wrapping and interpolation, then the damping functions
 * that ease a value towards a target. The helpers are compared with tables of known results. The
 * damping tests run many small steps, because the velocity passed by reference carries the state
 * from one call to the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/Vector3.h"

namespace engine {
namespace {

// Half turns come out as +180, even when the target is -180. Whole turns drop out: from 720 to 30
// is -690, and adding two turns gives 30.
TEST(MathUtilTest, DeltaAngleWrapsToShortestSignedTurn) {
  struct Case {
    float current, target, expected;
  } cases[] = {
      {0, 90, 90},    {0, 270, -90},   {350, 10, 20},   {10, 350, -20},  {0, 180, 180},
      {0, -180, 180}, {720, 30, 30},   {-30, 30, 60},   {0, 540, 180},   {90, 90, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(DeltaAngle(c.current, c.target), c.expected, 1e-4f) << c.current << " -> " << c.target;
  }
}

// PingPong climbs for one length and falls for the next: at 2.5 with length 2 it is 0.5 past the
// peak, so 1.5. Repeat wraps negatives upwards, so -0.5 gives 1.5.
TEST(MathUtilTest, RepeatAndPingPong) {
  struct Case {
    float t, length, repeat, pingPong;
  } cases[] = {
      {0.5f, 2, 0.5f, 0.5f}, {2.5f, 2, 0.5f, 1.5f}, {-0.5f, 2, 1.5f, 0.5f}, {4, 2, 0, 0}, {3, 2, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Repeat(c.t, c.length), c.repeat, 1e-5f) << c.t;
    EXPECT_NEAR(PingPong(c.t, c.length), c.pingPong, 1e-5f) << c.t;
  }
}

TEST(MathUtilTest, InterpolationHelpers) {
  EXPECT_EQ(Lerp(2, 4, 1.5f), 4);
  EXPECT_EQ(LerpUnclamped(2, 4, 1.5f), 5);
  EXPECT_EQ(InverseLerp(2, 4, 3), 0.5f);
  // An empty range would divide by zero; the result is 0.
  EXPECT_EQ(InverseLerp(2, 2, 3), 0);
  EXPECT_EQ(MoveTowards(0, 10, 3), 3);
  EXPECT_EQ(MoveTowards(0, -1, 3), -1);
  // Across the 0/360 seam the short way round, landing exactly on the target when in reach.
  EXPECT_NEAR(MoveTowardsAngle(350, 20, 15), 365, 1e-4f);
  EXPECT_EQ(MoveTowardsAngle(350, 20, 40), 20);
  EXPECT_NEAR(LerpAngle(350, 10, 0.5f), 360, 1e-4f);
  EXPECT_EQ(Sign(0), 1);
  EXPECT_EQ(Sign(-2), -1);
  EXPECT_TRUE(Approximately(1.0f, 1.0f + 5e-7f));
  // The tolerance grows with the values: 0.5 is close enough at a million, while 0.00001 is too
  // far from 0.
  EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_FALSE(Approximately(0.0f, 1e-5f));
}

TEST(MathUtilTest, SmoothDampConvergesWithoutOvershoot) {
  // The steps run from far below the smooth time of 0.3 to more than three times it, since a large
  // step is where a damped spring could overshoot.
  for (float dt : {1.0f / 120, 1.0f / 30, 0.25f, 1.0f}) {
    float value = 0, velocity = 0;
    float previous = value;
    for (int i = 0; i < 2000; ++i) {
      value = SmoothDamp(value, 10, velocity, 0.3f, kInfinity, dt);
      ASSERT_LE(value, 10.0f) << "dt " << dt;
      ASSERT_GE(value, previous) << "dt " << dt;
      previous = value;
    }
    EXPECT_NEAR(value, 10, 1e-3f) << "dt " << dt;
  }
  // A critically damped spring from rest leaves (1 + 2) / e^2 of the gap after smoothTime; the speed
  // limit stretches that.
  float value = 0, velocity = 0;
  // Thirty steps of 0.01 make exactly one smooth time, after which about 5.94 of the 10 is
  // covered.
  for (int i = 0; i < 30; ++i) value = SmoothDamp(value, 10, velocity, 0.3f, kInfinity, 0.01f);
  EXPECT_NEAR(value, 10 * (1 - 3 * std::exp(-2.0f)), 0.05f);
  value = 0, velocity = 0;
  for (int i = 0; i < 30; ++i) value = SmoothDamp(value, 10, velocity, 0.3f, 5, 0.01f);
  // At a speed limit of 5, a time of 0.3 allows at most 1.5.
  EXPECT_LE(value, 1.5f + 1e-4f);
  // A zero time step changes nothing.
  EXPECT_EQ(SmoothDamp(3, 10, velocity, 0.3f, kInfinity, 0), 3);
}

TEST(MathUtilTest, SmoothDampAngleTakesTheShortWay) {
  float angle = 350, velocity = 0;
  for (int i = 0; i < 500; ++i) angle = SmoothDampAngle(angle, 10, velocity, 0.2f, kInfinity, 0.02f);
  // The angle passes 360 and is not wrapped back, so it settles at 370, not 10.
  EXPECT_NEAR(angle, 370, 1e-2f);
}

TEST(MathUtilTest, VectorSmoothDampStopsAtTarget) {
  Vector3 position = Vector3::Zero(), velocity = Vector3::Zero();
  Vector3 target(3, -4, 0);
  for (int i = 0; i < 1000; ++i) {
    position = Vector3::SmoothDamp(position, target, velocity, 0.2f, kInfinity, 0.05f);
    // The target is 5 from the start, by the 3-4-5 triangle, so a greater distance would mean
    // overshoot.
    ASSERT_LE(Vector3::Distance(Vector3::Zero(), position), 5.0f + 1e-4f);
  }
  EXPECT_EQ(position, target);
}

}  // namespace
}  // namespace engine
