/*
 * Checks rotations: building them from angles, axes and directions, blending between them and
 * reading the angles back. Most tests either rotate a known vector and look at where it lands, or
 * compare whole quaternions. That comparison has a tolerance and treats a quaternion and its
 * negation as equal, so it asks whether two rotations match, not whether their components do.
 * Angles are in degrees.
 */
#include <gtest/gtest.h>

#include "tests/engine/core/MathExpect.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"

namespace engine {
namespace {

using test::ExpectNear;

TEST(MathQuaternionTest, EulerAxesFollowLeftHandedConvention) {
  struct Case {
    Vector3 euler, input, expected;
  } cases[] = {
      {{90, 0, 0}, Vector3::Forward(), Vector3::Down()},  // pitch positive looks down
      {{0, 90, 0}, Vector3::Forward(), Vector3::Right()},  // yaw positive turns right
      {{0, 0, 90}, Vector3::Right(), Vector3::Up()},      // roll positive tips right to up
      {{90, 0, 0}, Vector3::Up(), Vector3::Forward()},
      {{0, -90, 0}, Vector3::Forward(), Vector3::Left()},
  };
  for (const Case& c : cases) {
    // The comparison happens in a shared helper, so a failure would point at the helper's line.
    // The trace adds the angles of the row being tested.
    SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    ExpectNear(Quaternion::Euler(c.euler) * c.input, c.expected);
  }
}

TEST(MathQuaternionTest, EulerAppliesZThenXThenY) {
  Quaternion q = Quaternion::Euler(30, 40, 50);
  // In a product the rightmost factor acts first: roll about Forward, then pitch about Right, then
  // yaw about Up.
  Quaternion byHand = Quaternion::AngleAxis(40, Vector3::Up()) * Quaternion::AngleAxis(30, Vector3::Right()) *
                      Quaternion::AngleAxis(50, Vector3::Forward());
  EXPECT_EQ(q, byHand);
  // Roll then pitch: Right rolls to Up, then pitches to Forward; the final yaw of 90 takes it Right.
  ExpectNear(Quaternion::Euler(90, 90, 90) * Vector3::Right(), Vector3::Right());
  ExpectNear(Quaternion::Euler(90, 0, 90) * Vector3::Right(), Vector3::Forward());
}

// Angles come back in the range from 0 up to 360, so -10 returns as 350 and 370 as 10.
TEST(MathQuaternionTest, EulerAnglesRoundTrip) {
  struct Case {
    Vector3 in, out;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},          {{10, 20, 30}, {10, 20, 30}},     {{-10, -20, -30}, {350, 340, 330}},
      {{45, 180, 0}, {45, 180, 0}},    {{0, 370, 0}, {0, 10, 0}},        {{80, 300, 200}, {80, 300, 200}},
      {{90, 30, 0}, {90, 30, 0}},      {{270, 45, 0}, {270, 45, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    Vector3 e = Quaternion::Euler(c.in).EulerAngles();
    // The tolerance is wider than the helper's default because recovering angles loses precision,
    // most of all near a pitch of 90 or 270. The next check compares the rotations themselves,
    // which holds even where the angles are slightly off.
    ExpectNear(e, c.out, 2e-2f);
    EXPECT_EQ(Quaternion::Euler(e), Quaternion::Euler(c.in));
  }
  // At straight-down pitch roll and yaw are one freedom: the rotation survives, the split may not.
  Quaternion gimbal = Quaternion::Euler(90, 30, 20);
  EXPECT_EQ(Quaternion::Euler(gimbal.EulerAngles()), gimbal);
}

TEST(MathQuaternionTest, LookRotation) {
  // The direction need not have unit length, and equal x and z mean a yaw of 45.
  Quaternion q = Quaternion::LookRotation(Vector3(1, 0, 1));
  ExpectNear(q * Vector3::Forward(), Vector3(1, 0, 1).Normalized());
  ExpectNear(q * Vector3::Up(), Vector3::Up());
  EXPECT_EQ(q, Quaternion::Euler(0, 45, 0));
  // Up parallel to forward still yields a valid rotation along forward.
  ExpectNear(Quaternion::LookRotation(Vector3::Up()) * Vector3::Forward(), Vector3::Up());
  ExpectNear(Quaternion::LookRotation(Vector3::Down(), Vector3::Down()) * Vector3::Forward(), Vector3::Down());
}

// A zero vector has no direction. The caller gets the identity and one warning, so a mistake is
// visible without bad values spreading into later maths.
TEST(MathQuaternionTest, LookRotationOfZeroIsIdentityAndWarns) {
  std::vector<std::string> warnings;
  bool console = logging::ConsoleEnabled();
  logging::SetConsoleEnabled(false);
  int id = logging::AddListener([&](LogType type, std::string_view message) {
    if (type == LogType::Warning) warnings.emplace_back(message);
  });
  Quaternion q = Quaternion::LookRotation(Vector3::Zero());
  logging::RemoveListener(id);
  logging::SetConsoleEnabled(console);
  EXPECT_EQ(q, Quaternion::Identity());
  ASSERT_EQ(warnings.size(), 1u);
  // Looks for the function name alone, which leaves the rest of the message free to change.
  EXPECT_NE(warnings[0].find("LookRotation"), std::string::npos);
}

// The last two rows are opposite directions, where the cross product is zero and many axes would
// do. The test checks where the vector ends up, not which axis was taken. Inputs of differing
// length show that length does not matter.
TEST(MathQuaternionTest, FromToRotation) {
  struct Case {
    Vector3 from, to;
  } cases[] = {
      {Vector3::Forward(), Vector3::Right()}, {Vector3(1, 2, 3), Vector3(-3, 1, 0.5f)},
      {Vector3::Up(), Vector3::Up()},         {Vector3::Forward(), Vector3::Back()},
      {Vector3::Right(), Vector3::Left()},
  };
  for (const Case& c : cases) {
    ExpectNear(Quaternion::FromToRotation(c.from, c.to) * c.from.Normalized(), c.to.Normalized());
  }
}

TEST(MathQuaternionTest, SlerpAndRotateTowards) {
  Quaternion a = Quaternion::Identity();
  Quaternion b = Quaternion::Euler(0, 90, 0);
  // Half of a 90 degree yaw is 45. A factor of 2 is clamped to the end rotation, while the
  // unclamped form continues to 180.
  EXPECT_EQ(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
  EXPECT_EQ(Quaternion::Slerp(a, b, 2), b);
  EXPECT_EQ(Quaternion::SlerpUnclamped(a, b, 2), Quaternion::Euler(0, 180, 0));
  EXPECT_EQ(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
  // Takes the short way even when b's sign is flipped.
  Quaternion flipped(-b.x, -b.y, -b.z, -b.w);
  EXPECT_EQ(Quaternion::Slerp(a, flipped, 0.5f), Quaternion::Euler(0, 45, 0));

  // The last argument is the largest turn in degrees: 30 of the 90 are covered, while 200 is more
  // than needed and stops at the target. Starting on the target is the zero-angle case, which must
  // not divide by that angle.
  EXPECT_EQ(Quaternion::RotateTowards(a, b, 30), Quaternion::Euler(0, 30, 0));
  // Needed beside the check above, because quaternion equality accepts small differences and this
  // limit is tighter.
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::RotateTowards(a, b, 30)), 30, 1e-2f);
  EXPECT_EQ(Quaternion::RotateTowards(a, b, 200), b);
  EXPECT_EQ(Quaternion::RotateTowards(b, b, 5), b);
}

TEST(MathQuaternionTest, InverseAngleAndEquality) {
  Quaternion q = Quaternion::Euler(20, 50, -70);
  EXPECT_EQ(q * q.Inverse(), Quaternion::Identity());
  ExpectNear(q.Inverse() * (q * Vector3(1, 2, 3)), Vector3(1, 2, 3));
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::AngleAxis(70, Vector3(1, 1, 0))), 70, 1e-2f);
  // A zero axis or an all-zero quaternion cannot be normalised by division, so both give the
  // identity.
  EXPECT_EQ(Quaternion::AngleAxis(30, Vector3::Zero()), Quaternion::Identity());
  EXPECT_EQ(Quaternion(0, 0, 0, 0).Normalized(), Quaternion::Identity());
  // -q is the same rotation.
  EXPECT_EQ(q, Quaternion(-q.x, -q.y, -q.z, -q.w));
  // These two lines fix the tolerance of equality: a turn of 0.1 degrees still counts as the same
  // rotation, one of 0.2 does not.
  EXPECT_EQ(Quaternion::Identity(), Quaternion::AngleAxis(0.1f, Vector3::Up()));
  EXPECT_NE(Quaternion::Identity(), Quaternion::AngleAxis(0.2f, Vector3::Up()));
  float degrees;
  Vector3 axis;
  // The axis is given with length 2 and must come back with length 1, without changing the angle.
  Quaternion::AngleAxis(70, Vector3(0, 0, 2)).ToAngleAxis(degrees, axis);
  EXPECT_NEAR(degrees, 70, 1e-3f);
  ExpectNear(axis, Vector3::Forward());
}

}  // namespace
}  // namespace engine
