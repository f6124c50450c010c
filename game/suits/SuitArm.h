// One of the store stage's three arms: it carries a piece of a newly shown element to the preview
// body with a placing clip whose events call Place (the piece touches the body) and Done (the end).
// Pieces that arrive while it is busy wait their turn.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/data/RefField.h"
#include "engine/data/Template.h"
#include "game/suits/SuitArmSide.h"
#include "game/suits/SuitPart.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

namespace Skyrail::Gameplay {

class SuitElement;

class SuitArm : public engine::Component {
 public:
  using Arm = SuitArmSide;

  struct AnimationPair {
    SuitPart::AnimationSlot animationSlot = SuitPart::AnimationSlot::Chest;
    std::string state = "State";
    int id = 0;  // not serialised
    void Visit(engine::FieldVisitor& v);
  };
  struct CallbackPair {
    engine::TemplateRef suitPart;
    engine::Ref<SuitElement> suitElement;
  };

  engine::Event<> onDone;
  engine::Event<SuitArm*, SuitElement*> onPlace;
  std::vector<AnimationPair> pairs;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Transform> anchor;
  Arm suitArm = Arm::Left;
  engine::Ref<engine::SceneObject> suitPart;
  engine::Ref<SuitElement> suitElement;
  std::deque<CallbackPair> parts;
  std::map<SuitPart::AnimationSlot, AnimationPair> cachedPairs;

  Arm SuitArmType() const { return suitArm; }
  bool Carrying() const { return static_cast<bool>(suitPart); }

  void AddPart(const engine::TemplateRef& part, SuitElement* element);
  void Interrupt();
  void Place();
  void Done();
  void ClearPart();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
};

}  // namespace Skyrail::Gameplay
