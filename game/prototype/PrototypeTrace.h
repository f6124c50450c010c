// Vectors as JSON lists for the prototype's trace lines, in the trace's own number format.
#pragma once

#include <string>

#include "engine/core/Trace.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace prototype {

inline std::string Json(const engine::Vector3& v) {
  return "[" + engine::trace::Args().Add(v.x).Add(v.y).Add(v.z).Json() + "]";
}

inline std::string Json(const engine::Vector4& v) {
  return "[" + engine::trace::Args().Add(v.x).Add(v.y).Add(v.z).Add(v.w).Json() + "]";
}

}  // namespace prototype
