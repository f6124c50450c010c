// A button's attention animation: it grows in when enabled, then keeps pulsing; a click squashes it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "engine/tween/Tween.h"

namespace engine {
class RectTransform;
}

class UButtonAnimation : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> buttonTransform;
  float buttonAppearenceDuration = 0.4f;
  engine::Vector3 startScale{1, 1, 1};

  void OnButtonClick();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Sequence sequence_;
};
