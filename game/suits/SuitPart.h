// On the root of a carried-piece template: which placing clip a store arm plays to carry it.
#pragma once

#include "engine/core/Component.h"

namespace Skyrail::Gameplay {

class SuitPart : public engine::Component {
 public:
  enum class AnimationSlot { Chest = 0, LeftArm = 1, LeftLeg = 2, RightArm = 3, RightLeg = 4, Head = 5 };

  AnimationSlot animationSlot = AnimationSlot::Chest;
  AnimationSlot Slot() const { return animationSlot; }

  void Visit(engine::FieldVisitor& v) override { v.Field("animationSlot", animationSlot); }
};

}  // namespace Skyrail::Gameplay

SKYRAIL_ENUM(Skyrail::Gameplay::SuitPart::AnimationSlot, Chest, LeftArm, LeftLeg, RightArm, RightLeg, Head);
