// Shows an object's turn about the screen's normal where the interface lays out rectangles without
// rotation: the children keep their designed places (laid out for no turn) turned about this
// rectangle's pivot by the object's local Z angle. A pointer's needle, a spinner's dot.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

namespace engine {
class RectTransform;
}

class URotatedLayout : public engine::Component {
 public:
  void OnCreate() override;
  void OnLateFrame() override;

 private:
  std::vector<engine::Ref<engine::RectTransform>> children_;
  std::vector<engine::Vector2> designed_;
};
