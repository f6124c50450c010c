// Text to vector: "(1.5, -2, 3)" or "1.5, -2, 3", always with '.' as the decimal point.
#pragma once

#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Vector3.h"

namespace TembroLib {

class ConvertLib : public engine::Component {
 public:
  // Parts that do not read as numbers count as 0, and fewer than three parts leave the rest 0
  // (with a warning): the text is the caller's, so this never fails harder.
  static engine::Vector3 StringToVector3(std::string_view text);
};

}  // namespace TembroLib
