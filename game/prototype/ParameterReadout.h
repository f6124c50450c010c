// Shows an animator's float parameters on a label ("Horizontal 0.12   Vertical 0.34"), rewritten
// only when a shown value changes: how the test scenes make a blend's input visible.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Label;
}  // namespace engine

class ParameterReadout : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Label> label;
  std::vector<std::string> parameters;

  void Visit(engine::FieldVisitor& v) override;
  void OnLateFrame() override;

 private:
  std::vector<float> shown_;
};
