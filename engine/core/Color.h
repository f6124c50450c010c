// Linear RGBA colours in 0..1 floats (Color) and packed 8-bit colours (Color32) for vertex data and
// textures, with HSV helpers and "#RRGGBB[AA]" parsing for data files.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/MathUtil.h"

namespace engine {

// Holds a colour as four floats for arithmetic and blending. The operators work on alpha as well
// as on the colour channels and clamp nothing, so sums and scaled values may leave 0..1 until
// something such as Color32::FromColor limits them.
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color Blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
  // Slightly warmer than pure yellow, so it does not equal (1, 1, 0).
  static constexpr Color Yellow() { return {1.0f, 0.92f, 0.016f, 1.0f}; }
  static constexpr Color Cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color Magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
  static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  // Alpha is subtracted too: White minus Black has alpha 0.
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
  Color& operator+=(Color o) { return *this = *this + o; }
  Color& operator*=(Color o) { return *this = *this * o; }
  Color& operator*=(float s) { return *this = *this * s; }
  // Equal means a distance below about 0.00001 across all four channels, which absorbs rounding.
  // It is not transitive, so it does not suit keys or hashing.
  bool operator==(Color o) const {
    Color d = *this - o;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
  }
  bool operator!=(Color o) const { return !(*this == o); }

  // t outside 0..1 extrapolates: from 0 to 1 at t = 1.5 a channel gives 1.5.
  static constexpr Color LerpUnclamped(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  static Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Clamp01(t)); }

  // The weights add up to 1, so white stays at 1; alpha plays no part.
  float Grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  float MaxColorComponent() const { return std::max({r, g, b}); }

  // Hue, saturation and value are all 0..1; alpha is left to the caller.
  static void RGBToHSV(Color rgb, float& h, float& s, float& v);
  static Color HSVToRGB(float h, float s, float v);
  // Parses "#RRGGBB" or "#RRGGBBAA" (the '#' is optional); out is untouched on failure.
  static bool FromHex(std::string_view text, Color& out);
};

inline constexpr Color operator*(float s, Color c) { return c * s; }

// Four bytes per colour, opaque by default. Conversion from Color loses precision, while its
// equality is exact, unlike that of Color.
struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;

  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
      : r(r_), g(g_), b(b_), a(a_) {}
  // Each channel clamped to 0..1 and rounded to the nearest step.
  static Color32 FromColor(Color c) {
    // The cast cuts off the fraction, so adding 0.5 first rounds to nearest: 0.5 becomes 127.5,
    // then 128. Clamping first keeps the result within a byte.
    auto q = [](float f) { return static_cast<std::uint8_t>(Clamp01(f) * 255.0f + 0.5f); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
  }
  // Dividing by 255 maps 255 to exactly 1, and FromColor brings each byte back unchanged.
  constexpr Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
  constexpr bool operator==(const Color32&) const = default;
};

}  // namespace engine
