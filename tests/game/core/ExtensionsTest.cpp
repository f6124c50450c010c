// The shared helpers: money text, Roman numerals, text to vector, and the value tween's calls.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/ProceduralTexture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/ConvertLib.h"
#include "game/core/Extensions.h"

namespace {

// The suffix is picked from the value itself, before rounding to one decimal: 999999 is still
// below a million, so it is divided by 1000 and 999.999 prints as 1000.0K, not as 1.0M. Values
// under 1000, negative ones included, stay plain digits.
TEST(ExtensionsTest, MoneyText) {
  const struct {
    int value;
    const char* text;
  } cases[] = {{0, "0"},           {999, "999"},          {1000, "1.0K"},         {1540, "1.5K"},
               {999999, "1000.0K"}, {1234567, "1.2M"},    {999999999, "1000.0M"}, {1000000000, "1.0B"},
               {-5000, "-5000"},   {2147483647, "2.1B"},   {-2147483647 - 1, "-2147483648"}};
  for (const auto& c : cases) EXPECT_EQ(Extensions::GetConvertedValue(c.value), c.text) << c.value;
}

// Numerals exist for 1 to 3999; 1994 is M, CM, XC and IV in turn. Zero gives an empty text, while
// numbers outside the range on either side give the text 0.
TEST(ExtensionsTest, RomanNumerals) {
  const struct {
    int number;
    const char* text;
  } cases[] = {{1994, "MCMXCIV"}, {4, "IV"}, {9, "IX"}, {3999, "MMMCMXCIX"}, {1, "I"},
               {0, ""},           {4000, "0"}, {-1, "0"}};
  for (const auto& c : cases) EXPECT_EQ(Extensions::ToRoman(c.number), c.text) << c.number;
}

// The brackets are optional and a fourth number is ignored. A missing or unreadable component
// becomes 0 by itself and the others keep their places, so (a, 2, 3) still yields 2 and 3 in y and
// z.
TEST(ExtensionsTest, TextToVector) {
  engine::logging::SetConsoleEnabled(false);
  const struct {
    const char* text;
    engine::Vector3 value;
  } cases[] = {{"(1.5, -2, 3)", {1.5f, -2, 3}}, {"1.5, -2, 3", {1.5f, -2, 3}}, {"(0,0,0)", {0, 0, 0}},
               {"(1e2, .5, -0.25)", {100, 0.5f, -0.25f}}, {"(1, 2, 3, 4)", {1, 2, 3}},
               // The caller's mistakes give zeros, never a crash.
               {"(1, 2)", {1, 2, 0}}, {"(a, 2, 3)", {0, 2, 3}}, {"", {0, 0, 0}}};
  for (const auto& c : cases) {
    const engine::Vector3 v = TembroLib::ConvertLib::StringToVector3(c.text);
    EXPECT_FLOAT_EQ(v.x, c.value.x) << c.text;
    EXPECT_FLOAT_EQ(v.y, c.value.y) << c.text;
    EXPECT_FLOAT_EQ(v.z, c.value.z) << c.text;
  }
  engine::logging::SetConsoleEnabled(true);
}

// An empty component, there only to own the tweens: a tween lives as long as the component it is
// started on.
struct Host : engine::Component {};

TEST(ExtensionsTest, TweenCallsStartAtOnceAndEndOnce) {
  const struct {
    float time;
    float delay;
  } cases[] = {{0.5f, 0}, {0.5f, 0.2f}, {0, 0}};
  for (const auto& c : cases) {
    engine::World world;
    world.MakeCurrent();
    Host& host = world.CreateObject("Host").AddComponent<Host>();
    std::vector<float> calls;
    Extensions::Tween(host, c.time, 10.0f, 20.0f, [&](float v) { calls.push_back(v); }, c.delay);
    // Without a delay the first call is made inside Tween itself, before any frame has run.
    EXPECT_EQ(calls.empty(), c.delay > 0) << "a delayed tween waits";
    // Sixty frames are 6 s, far beyond the longest row's 0.7 s, so a repeated end call would have
    // time to show.
    for (int i = 0; i < 60; ++i) world.Frame(0.1f);
    ASSERT_FALSE(calls.empty());
    if (c.time > 0) {
      EXPECT_FLOAT_EQ(calls.front(), 10.0f) << "start first";
    }
    EXPECT_FLOAT_EQ(calls.back(), 20.0f);
    // The count compares floats exactly, so the last call must pass the end value itself and no
    // earlier step may reach it.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), 20.0f), 1) << "end once, time " << c.time;
    for (size_t i = 1; i < calls.size(); ++i) EXPECT_GE(calls[i], calls[i - 1]) << "rising";
    // 0.5 s at 0.1 s a frame: start, four steps, end.
    if (c.time > 0) {
      // The calls carry about 10, 12, 14, 16, 18 and 20.
      EXPECT_EQ(calls.size(), 6u);
    }
  }
}

TEST(ExtensionsTest, TweenStopsWithItsComponent) {
  engine::World world;
  world.MakeCurrent();
  engine::SceneObject& object = world.CreateObject("Host");
  Host& host = object.AddComponent<Host>();
  int calls = 0;
  Extensions::Tween(host, 1.0f, 0, 1, [&](float) { ++calls; });
  world.Frame(0.1f);
  engine::Destroy(object);
  world.Frame(0.1f);  // the object goes at the end of this frame
  // Destruction is deferred, so the frame just run may still have called the tween; the count is
  // taken after it. About 0.8 s of the tween were left then, and the 2 s that follow would reveal
  // one that lived on.
  const int before = calls;
  for (int i = 0; i < 20; ++i) world.Frame(0.1f);
  EXPECT_EQ(calls, before) << "no calls after the component is gone";
}

// The texture is 300 by 100, an aspect of 3, and the rectangle starts at 100 by 50. Keeping the
// height gives a width of 50 × 3 = 150; keeping the width gives a height of 100 / 3. Only the
// image is passed in, and the rectangle resized is the one on its object.
TEST(ExtensionsTest, FitTextureKeepsOneSideAndTheTexturesAspect) {
  const struct {
    bool keepHeight;
    engine::Vector2 size;
  } cases[] = {{true, {150, 50}}, {false, {100, 100.0f / 3.0f}}};
  for (const auto& c : cases) {
    engine::World world;
    world.MakeCurrent();
    engine::SceneObject& object = world.CreateObject("Picture");
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.SetSizeDelta({100, 50});
    auto& image = object.AddComponent<engine::RawImage>();
    engine::ProceduralTexture wide;
    wide.width = 300;
    wide.height = 100;
    Extensions::SetAndFitTexture(&image, wide.Generate(), c.keepHeight);
    EXPECT_NE(image.GetTexture(), nullptr);
    EXPECT_FLOAT_EQ(rect.SizeDelta().x, c.size.x) << c.keepHeight;
    EXPECT_FLOAT_EQ(rect.SizeDelta().y, c.size.y) << c.keepHeight;
  }
  Extensions::SetAndFitTexture(nullptr, nullptr, true);  // no image: nothing happens
}

}  // namespace
