// The waiting spinner shown while no video is ready: a turning ring and a countdown from 8 that
// disappears at zero (the ring keeps turning); it starts again each time the spinner is shown.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Label;
class Transform;
}  // namespace engine

class URVTimer : public engine::Component {
 public:
  engine::Ref<engine::Transform> circleTransform;
  engine::Ref<engine::Label> timerText;
  float timer = 8;
  float rotationSpeed = 100;

  void Visit(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnFrame() override;
};
