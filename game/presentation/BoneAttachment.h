// Moves its object under a bone of the rig when it wakes, keeping its local placement: a template
// instance cannot take new children below its root, and a thruster must ride on the hand it fires from.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

class BoneAttachment : public engine::Component {
 public:
  engine::Ref<engine::Transform> bone;

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
};
