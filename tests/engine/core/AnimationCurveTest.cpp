/*
 * Checks how a curve is evaluated and how its keys are kept. Evaluation is compared with values
 * worked out by hand, including times outside the keys and curves with one key or none. Editing
 * goes through calls that return the key's new index, or -1 when its time is taken.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/AnimationCurve.h"

namespace engine {
namespace {

TEST(AnimationCurveTest, HermiteValuesAtKeysAndBetween) {
  struct Case {
    const char* name;
    AnimationCurve curve;
    float t, expected;
  } cases[] = {
      {"linear at start", AnimationCurve::Linear(0, 0, 2, 4), 0, 0},
      {"linear midpoint", AnimationCurve::Linear(0, 0, 2, 4), 1, 2},
      {"linear quarter", AnimationCurve::Linear(0, 0, 2, 4), 0.5f, 1},
      {"ease midpoint", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
      // Flat tangents: smoothstep 3s^2 - 2s^3 at s = 0.25.
      {"ease quarter", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
      {"ease at end key", AnimationCurve::EaseInOut(1, 2, 3, 6), 3, 6},
      // Tangent 4 leaving (0,0) and 0 arriving at (1,1): h10 * 4 + h01 at s = 0.5.
      {"tangents", AnimationCurve({{0, 0, 0, 4}, {1, 1, 0, 0}}), 0.5f, 1.0f},
      {"before first key", AnimationCurve::Linear(1, 5, 2, 7), -3, 5},
      {"after last key", AnimationCurve::Linear(1, 5, 2, 7), 9, 7},
      {"constant", AnimationCurve::Constant(0, 1, 3), 0.7f, 3},
      {"single key", AnimationCurve({{2, 9}}), 0, 9},
      {"empty", AnimationCurve(), 0.5f, 0},
      {"step", AnimationCurve({{0, 1, 0, std::numeric_limits<float>::infinity()}, {1, 2}}), 0.99f, 1},
  };
  // In the "step" case an infinite outgoing tangent holds the first key's value until the next
  // key, so 0.99 still gives 1 and not nearly 2.
  for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f) << c.name;
}

TEST(AnimationCurveTest, KeysStaySortedAndUnique) {
  // The keys are sorted by time, and of two keys at the same time the first one given stays: 10,
  // not 99.
  AnimationCurve curve({{2, 20}, {0, 0}, {1, 10}, {1, 99}});
  ASSERT_EQ(curve.Length(), 3);
  EXPECT_EQ(curve.Keys()[1].value, 10);
  EXPECT_EQ(curve.AddKey(Keyframe(1, 5)), -1);
  EXPECT_EQ(curve.AddKey(Keyframe(0.5f, 5)), 1);
  EXPECT_EQ(curve.Keys()[1].time, 0.5f);
  // The keys are at 0, 0.5, 1 and 2. Moving the second to time 3 puts it last, at index 3.
  EXPECT_EQ(curve.MoveKey(1, Keyframe(3, 30)), 3);
  EXPECT_EQ(curve.Keys().back().value, 30);
  EXPECT_EQ(curve.MoveKey(3, Keyframe(0, 1)), -1);  // time taken: the key stays where it was
  EXPECT_EQ(curve.Keys().back().value, 30);
  curve.RemoveKey(0);
  // There is no key 7, so this changes nothing and three of the four keys are left.
  curve.RemoveKey(7);
  EXPECT_EQ(curve.Length(), 3);
  EXPECT_EQ(curve.Keys().front().time, 1);
}

TEST(AnimationCurveTest, AddKeyByValueGivesSmoothTangents) {
  AnimationCurve curve;
  curve.AddKey(0, 0);
  curve.AddKey(2, 2);
  int middle = curve.AddKey(1, 5);
  ASSERT_EQ(middle, 1);
  // Neighbours (0,0) and (2,2): a slope of 1 through the middle key.
  EXPECT_EQ(curve.Keys()[1].inTangent, 1);
  EXPECT_EQ(curve.Keys()[1].outTangent, 1);
  EXPECT_EQ(curve.Evaluate(1), 5);
}

}  // namespace
}  // namespace engine
