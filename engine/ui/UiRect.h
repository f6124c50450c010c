// An axis-aligned rectangle in screen pixels from the bottom-left corner (or in reference units).
#pragma once

#include <algorithm>

#include "engine/core/Vector2.h"

namespace engine {

// Stores one corner and a size and derives the far edges when asked, so changing x or y moves the
// whole rectangle.
struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;

  float XMax() const { return x + width; }
  float YMax() const { return y + height; }
  Vector2 Min() const { return {x, y}; }
  Vector2 Max() const { return {x + width, y + height}; }
  Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vector2 Size() const { return {width, height}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  // Rectangles that do not overlap give a size of zero, not a negative one: x 0 to 10 against x 20
  // to 30 yields x0 = 20, x1 = 10 and width 0.
  static UiRect Intersect(const UiRect& a, const UiRect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  bool operator==(const UiRect&) const = default;
};

}  // namespace engine
