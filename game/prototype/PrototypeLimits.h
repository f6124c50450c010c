// The ranges the prototype's numbers are held to when they are read: a slip in the data is an
// error naming the field instead of a beam a kilometre long or a spring that runs backwards.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "engine/core/FieldVisitor.h"

namespace prototype {

inline void CheckRange(engine::FieldVisitor& v, std::string_view name, float value, float low, float high) {
  if (!v.IsReading() || (std::isfinite(value) && value >= low && value <= high)) return;
  auto text = [](float f) {
    std::string s = std::to_string(f);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  };
  v.ReportError(name, "must be a number from " + text(low) + " to " + text(high));
}

// Seconds of damping and fades, and lengths in world units.
inline constexpr float kMaxSeconds = 60;
inline constexpr float kMaxLength = 1000;
// Units per second, either way.
inline constexpr float kMaxSpeed = 1000;

}  // namespace prototype
