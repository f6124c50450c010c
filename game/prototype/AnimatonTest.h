// Tries out an animation blend: plays the state named `state` on its first frame, and Apply() (for a
// designer's binding, a button or a clip event; no code calls it) moves the two named parameters
// toward 0.5 with damping.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
}

class AnimatonTest : public engine::Component {
 public:
  float dampTime = 0.125f;
  engine::Ref<engine::Animator> animator;
  std::string state;
  std::string vertical;
  std::string horizontal;

  void Apply();

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;
};
