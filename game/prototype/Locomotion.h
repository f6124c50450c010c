// Moves the prototype hero by the direction parameters his Gyrant feeds the animator: along them
// at flySpeed, or against them at attackSpeed while he attacks (the beams' recoil).
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine
class Gyrant;

class Locomotion : public engine::Component {
 public:
  std::string horizontalName = "Horizontal";
  std::string verticalName = "Vertical";
  float flySpeed = 0;
  float attackSpeed = 0;
  int horizontalId = 0;
  int verticalId = 0;
  engine::Ref<engine::Animator> animator;
  engine::Ref<::Gyrant> gyrant;

  // The direction read from the animator this frame: (horizontal, vertical, 0).
  engine::Vector3 Input() const { return input_; }
  engine::Transform* Transform() const { return transform_.Get(); }

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  engine::Vector3 input_{0, 0, 0};
  engine::Ref<engine::Transform> transform_;
};
