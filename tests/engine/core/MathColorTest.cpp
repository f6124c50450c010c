/*
 * Checks colour parsing, conversion to and from hue, saturation and value, arithmetic, and packing
 * into bytes. Most cases come from tables of exact inputs and results. Float colours may leave the
 * 0 to 1 range during arithmetic; packing brings them back into it.
 */
#include <gtest/gtest.h>

#include "engine/core/Color.h"

namespace engine {
namespace {

TEST(MathColorTest, FromHex) {
  struct Case {
    const char* text;
    bool ok;
    Color expected;
  } cases[] = {
      {"#FF0000", true, Color::Red()},
      {"00ff00", true, Color::Green()},
      {"#0000FF80", true, {0, 0, 1, 128 / 255.0f}},
      {"#336699", true, {0.2f, 0.4f, 0.6f, 1}},
      {"#FFF", false, {}},
      {"#GG0000", false, {}},
      {"#FF00001", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    // Starts as a colour that no row expects, so a rejected text can be seen to leave the output
    // untouched.
    Color out = Color::Magenta();
    EXPECT_EQ(Color::FromHex(c.text, out), c.ok) << c.text;
    EXPECT_EQ(out, c.ok ? c.expected : Color::Magenta()) << c.text;
  }
}

// Greys have no hue, so hue and saturation are reported as 0. For (0.5, 0.25, 0.25) saturation is
// (0.5 - 0.25) / 0.5 = 0.5.
TEST(MathColorTest, HSVRoundTrip) {
  struct Case {
    Color rgb;
    float h, s, v;
  } cases[] = {
      {Color::Red(), 0, 1, 1},           {Color::Green(), 1 / 3.0f, 1, 1}, {Color::Blue(), 2 / 3.0f, 1, 1},
      {{1, 0, 1}, 5 / 6.0f, 1, 1},       {Color::Gray(), 0, 0, 0.5f},      {Color::Black(), 0, 0, 0},
      {{0.5f, 0.25f, 0.25f}, 0, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    float h, s, v;
    Color::RGBToHSV(c.rgb, h, s, v);
    EXPECT_NEAR(h, c.h, 1e-5f);
    EXPECT_NEAR(s, c.s, 1e-5f);
    EXPECT_NEAR(v, c.v, 1e-5f);
    EXPECT_EQ(Color::HSVToRGB(h, s, v), c.rgb);
  }
  EXPECT_EQ(Color::HSVToRGB(1, 1, 1), Color::Red());  // hue wraps
}

// Lerp clamps its factor, so 3 acts as 1. Addition does not clamp and includes alpha, hence 2.
TEST(MathColorTest, ArithmeticAndPacking) {
  EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 3), Color::White());
  EXPECT_EQ(Color::Red() * Color::Gray(), Color(0.5f, 0, 0, 1));
  EXPECT_EQ(Color::Red() + Color::Blue(), Color(1, 0, 1, 2));
  // Packing clamps and then rounds: 0.5 * 255 = 127.5 becomes 128, -1 becomes 0 and 2 becomes 255.
  EXPECT_EQ(Color32::FromColor({1, 0.5f, -1, 2}), Color32(255, 128, 0, 255));
  EXPECT_EQ(Color32(255, 0, 51, 0).ToColor(), Color(1, 0, 0.2f, 0));
}

}  // namespace
}  // namespace engine
