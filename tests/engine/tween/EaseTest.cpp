// The easing set: exact end points for every ease, and the shape in between where it is known.
#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

using namespace engine;

namespace {

constexpr Ease kAll[] = {
    Ease::Linear,    Ease::InSine,     Ease::OutSine,     Ease::InOutSine,    Ease::InQuad,    Ease::OutQuad,
    Ease::InOutQuad, Ease::InCubic,    Ease::OutCubic,    Ease::InOutCubic,   Ease::InQuart,   Ease::OutQuart,
    Ease::InOutQuart, Ease::InExpo,    Ease::OutExpo,     Ease::InOutExpo,    Ease::InBack,    Ease::OutBack,
    Ease::InOutBack, Ease::InElastic,  Ease::OutElastic,  Ease::InOutElastic, Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce,
};

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOne) {
  for (Ease e : kAll) {
    SCOPED_TRACE(EaseName(e));
    EXPECT_EQ(EvaluateEase(e, 0.0f), 0.0f);
    EXPECT_EQ(EvaluateEase(e, 1.0f), 1.0f);
    // Outside 0..1 the ease holds its ends.
    EXPECT_EQ(EvaluateEase(e, -0.5f), 0.0f);
    EXPECT_EQ(EvaluateEase(e, 2.0f), 1.0f);
    // Close to the ends it is close to them (no jump at either end).
    EXPECT_NEAR(EvaluateEase(e, 1e-4f), 0.0f, 0.01f);
    EXPECT_NEAR(EvaluateEase(e, 1.0f - 1e-4f), 1.0f, 0.01f);
  }
}

TEST(Ease, ShapesBetweenTheEnds) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},      {Ease::InQuad, 0.5f, 0.25f},      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InCubic, 0.5f, 0.125f},   {Ease::OutCubic, 0.5f, 0.875f},   {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuart, 0.5f, 0.9375f}, {Ease::InSine, 0.5f, 0.29289f},   {Ease::OutSine, 0.5f, 0.70711f},
      {Ease::InExpo, 0.5f, 0.03125f},  {Ease::OutExpo, 0.5f, 0.96875f},  {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
      // Every in-out ease is half way at half time.
      {Ease::InOutSine, 0.5f, 0.5f},   {Ease::InOutQuad, 0.5f, 0.5f},    {Ease::InOutCubic, 0.5f, 0.5f},
      {Ease::InOutQuart, 0.5f, 0.5f},  {Ease::InOutExpo, 0.5f, 0.5f},    {Ease::InOutBack, 0.5f, 0.5f},
      {Ease::InOutElastic, 0.5f, 0.5f}, {Ease::InOutBounce, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EaseName(c.ease));
    EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-4f);
  }
  // Back pulls below the start first and overshoots past the end late; elastic overshoots too.
  EXPECT_LT(EvaluateEase(Ease::InBack, 0.3f), 0.0f);
  EXPECT_GT(EvaluateEase(Ease::OutBack, 0.7f), 1.0f);
  EXPECT_GT(EvaluateEase(Ease::OutElastic, 0.15f), 1.0f);
  // In and out are mirror images.
  for (float t : {0.2f, 0.6f}) {
    EXPECT_NEAR(EvaluateEase(Ease::InBounce, t), 1.0f - EvaluateEase(Ease::OutBounce, 1.0f - t), 1e-5f);
    EXPECT_NEAR(EvaluateEase(Ease::InElastic, t), 1.0f - EvaluateEase(Ease::OutElastic, 1.0f - t), 1e-5f);
  }
}

}  // namespace
