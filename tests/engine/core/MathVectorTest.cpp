/*
 * Checks the two-, three- and four-component vectors against results that can be worked out by
 * hand. The tests share no state: they build literal vectors, apply an operation and compare.
 * Whole vectors are compared through their own operator==, which accepts a tiny distance, so the
 * equality test underpins the exact-looking expectations elsewhere; lengths and angles that may
 * round get an explicit tolerance.
 */
#include <gtest/gtest.h>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {
namespace {

TEST(MathVectorTest, NormalisesToZeroBelowThreshold) {
  struct Case {
    Vector3 v;
    bool unit;
  } cases[] = {
      {{3, 0, 4}, true}, {{2e-5f, 0, 0}, true}, {{9e-6f, 0, 0}, false}, {{0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    // A vector too short to have a reliable direction must become zero, not NaN or a unit vector.
    // The cases bracket the limit: 2e-5 still normalises, 9e-6 does not.
    float expected = c.unit ? 1.0f : 0.0f;
    EXPECT_NEAR(c.v.Normalized().Magnitude(), expected, 1e-5f) << c.v.x;
    // y is 0 in all the cases, so dropping it keeps the length: (3, 0, 4) becomes (3, 4), still 5
    // long, and the same expectation holds.
    EXPECT_NEAR(Vector2(c.v.x, c.v.z).Normalized().Magnitude(), expected, 1e-5f) << c.v.x;
    EXPECT_NEAR(Vector4(c.v, 0).Normalized().Magnitude(), expected, 1e-5f) << c.v.x;
  }
  Vector3 v(0, 0, 2);
  v.Normalize();
  EXPECT_EQ(v, Vector3::Forward());
}

TEST(MathVectorTest, EqualityUsesSquaredDistance) {
  // 1e-10 squared distance is a distance of 1e-5.
  EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000009f));
  // 2e-5 apart gives a squared distance of 4e-10, above the limit; the 9e-6 above gives 8.1e-11,
  // below it.
  EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.00002f));
  EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1, 2, 3.00002f));
  EXPECT_TRUE(Vector2(1, 2) == Vector2(1.000009f, 2));
  EXPECT_FALSE(Vector4(1, 2, 3, 4) == Vector4(1, 2, 3, 4.00002f));
}

TEST(MathVectorTest, LeftHandedAxes) {
  EXPECT_EQ(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
  EXPECT_EQ(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
  EXPECT_EQ(Vector3::Cross(Vector3::Forward(), Vector3::Right()), Vector3::Up());
  EXPECT_EQ(-Vector3::Forward(), Vector3::Back());
  EXPECT_EQ(Vector3::Left() + Vector3::Right() + Vector3::Up() + Vector3::Down(), Vector3::Zero());
}

TEST(MathVectorTest, Angles) {
  EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), Vector3::Right()), 90, 1e-4f);
  EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), Vector3(0, 1, 1)), 45, 1e-4f);
  // The tolerance is wider here because an arc cosine is steep near -1, where a tiny rounding
  // error grows.
  EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), Vector3::Back()), 180, 1e-3f);
  EXPECT_EQ(Vector3::Angle(Vector3::Zero(), Vector3::Up()), 0);
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90, 1e-4f);
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Left(), Vector3::Up()), -90, 1e-4f);
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::Right(), Vector2::Up()), 90, 1e-4f);
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::Up(), Vector2::Right()), -90, 1e-4f);
}

TEST(MathVectorTest, ProjectionReflectionAndClamping) {
  Vector3 v(2, 3, 4);
  // The length of the target must not matter: the dot product is 15, and 15 / 25 * 5 gives 3.
  EXPECT_EQ(Vector3::Project(v, Vector3(0, 5, 0)), Vector3(0, 3, 0));
  EXPECT_EQ(Vector3::Project(v, Vector3::Zero()), Vector3::Zero());
  EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::Up()), Vector3(2, 0, 4));
  EXPECT_EQ(Vector3::Reflect(Vector3(1, -1, 0), Vector3::Up()), Vector3(1, 1, 0));
  EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 0, 10), 2), Vector3(0, 0, 2));
  EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 0, 1), 2), Vector3(0, 0, 1));
  EXPECT_EQ(Vector2::Reflect(Vector2(1, -1), Vector2::Up()), Vector2(1, 1));
}

TEST(MathVectorTest, MoveTowardsAndLerp) {
  EXPECT_EQ(Vector3::MoveTowards(Vector3::Zero(), Vector3(0, 0, 10), 3), Vector3(0, 0, 3));
  EXPECT_EQ(Vector3::MoveTowards(Vector3::Zero(), Vector3(0, 0, 1), 3), Vector3(0, 0, 1));
  // The distance is 5, so a step of 2.5 goes halfway.
  EXPECT_EQ(Vector2::MoveTowards(Vector2::Zero(), Vector2(3, 4), 2.5f), Vector2(1.5f, 2));
  EXPECT_EQ(Vector3::Lerp(Vector3::Zero(), Vector3::One(), 2), Vector3::One());
  EXPECT_EQ(Vector3::LerpUnclamped(Vector3::Zero(), Vector3::One(), 2), Vector3(2, 2, 2));
  EXPECT_EQ(Vector3::Scale(Vector3(1, 2, 3), Vector3(2, 3, 4)), Vector3(2, 6, 12));
  EXPECT_EQ(Vector3::Min(Vector3(1, 5, 3), Vector3(2, 3, 4)), Vector3(1, 3, 3));
  EXPECT_EQ(Vector3::Max(Vector3(1, 5, 3), Vector3(2, 3, 4)), Vector3(2, 5, 4));
  EXPECT_EQ(Vector3(Vector2(1, 2), 3).XY(), Vector2(1, 2));
}

}  // namespace
}  // namespace engine
