/*
 * Checks how a gradient sorts its keys, samples colour and alpha between them, blended or fixed,
 * and copes with missing or surplus keys. Colour and alpha keys are separate lists with their own
 * times, so a sample joins two independent lookups. The fixture's gradient has red, green and blue
 * at 0, 0.5 and 1, with alpha rising from 0 to 1 over the first quarter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Gradient.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

class GradientTest : public testing::Test {
 protected:
  GradientTest() {
    // Keys given out of order on purpose.
    gradient.SetKeys({{Color::Blue(), 1}, {Color::Red(), 0}, {Color::Green(), 0.5f}}, {{0, 0}, {1, 0.25f}});
  }
  Gradient gradient;
};

TEST_F(GradientTest, BlendInterpolatesColourAndAlphaSeparately) {
  struct Case {
    float t;
    Color expected;
  } cases[] = {
      {-1, {1, 0, 0, 0}},        {0, {1, 0, 0, 0}},     {0.125f, {0.75f, 0.25f, 0, 0.5f}},
      {0.25f, {0.5f, 0.5f, 0, 1}}, {0.5f, {0, 1, 0, 1}}, {0.75f, {0, 0.5f, 0.5f, 1}},
      {1, {0, 0, 1, 1}},         {2, {0, 0, 1, 1}},
  };
  // At 0.125 the colour is a quarter of the way from red to green, while alpha is halfway to its
  // key at 0.25. Times outside the keys take the nearest end.
  for (const Case& c : cases) EXPECT_EQ(gradient.Evaluate(c.t), c.expected) << c.t;
}

// Alpha keys set alone are put in order and clamped as SetKeys does, and leave the colours be.
TEST_F(GradientTest, AlphaKeysAloneAreSetLikeSetKeysDoes) {
  // Each pair is alpha, then time: sorting moves alpha 1 at time -1 to the front and alpha 0.5 at
  // time 1.5 to the end.
  const std::vector<GradientAlphaKey> keys = {{0.5f, 1.5f}, {0.25f, 0.5f}, {1, -1}, {0.75f, 0.5f}};
  Gradient both = gradient;
  both.SetKeys(both.ColorKeys(), keys);
  gradient.SetAlphaKeys(keys);
  ASSERT_EQ(gradient.AlphaKeys().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(gradient.AlphaKeys()[i].time, both.AlphaKeys()[i].time) << i;
    EXPECT_EQ(gradient.AlphaKeys()[i].alpha, both.AlphaKeys()[i].alpha) << i;
  }
  // In time order, the two keys at 0.5 in the order given.
  EXPECT_EQ(gradient.AlphaKeys()[1].alpha, 0.25f);
  EXPECT_EQ(gradient.AlphaKeys()[2].alpha, 0.75f);
  EXPECT_EQ(gradient.Evaluate(0.25f), both.Evaluate(0.25f));
  gradient.SetAlphaKeys({});
  EXPECT_EQ(gradient.Evaluate(0.5f).a, 1) << "no alpha keys: opaque";
  EXPECT_EQ(gradient.Evaluate(0.5f).g, 1) << "the colour keys stay";
}

TEST_F(GradientTest, FixedHoldsEachKeyUpToItsTime) {
  gradient.SetMode(GradientMode::Fixed);
  struct Case {
    float t;
    Color expected;
  } cases[] = {
      {0, {1, 0, 0, 0}}, {0.1f, {0, 1, 0, 1}}, {0.5f, {0, 1, 0, 1}}, {0.51f, {0, 0, 1, 1}}, {1, {0, 0, 1, 1}},
  };
  // Past a key the next one applies at once: 0.1 is already green, 0.5 still is, and 0.51 is blue.
  for (const Case& c : cases) EXPECT_EQ(gradient.Evaluate(c.t), c.expected) << c.t;
}

TEST(GradientDefaultsTest, DefaultAndEmptyAreOpaqueWhite) {
  Gradient g;
  EXPECT_EQ(g.Evaluate(0.3f), Color::White());
  g.SetKeys({}, {});
  EXPECT_EQ(g.Evaluate(0.3f), Color::White());
  g.SetKeys({{Color::Red(), 0.4f}}, {});
  EXPECT_EQ(g.Evaluate(0), Color::Red());
  EXPECT_EQ(g.Evaluate(1), Color::Red());
}

TEST(GradientDefaultsTest, KeepsAtMostEightKeysAndWarns) {
  std::vector<GradientColorKey> keys;
  for (int i = 0; i < 10; ++i) keys.push_back({Color::White() * (i / 9.0f), i / 9.0f});
  std::vector<std::string> warnings;
  bool console = logging::ConsoleEnabled();
  logging::SetConsoleEnabled(false);
  // The listener gets messages with the console off too. It holds a reference to the local list,
  // so it must be removed before the test ends.
  int id = logging::AddListener([&](LogType type, std::string_view m) {
    if (type == LogType::Warning) warnings.emplace_back(m);
  });
  Gradient g;
  g.SetKeys(keys, {{1, 0}});
  logging::RemoveListener(id);
  logging::SetConsoleEnabled(console);
  EXPECT_EQ(g.ColorKeys().size(), 8u);
  EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
}  // namespace engine
