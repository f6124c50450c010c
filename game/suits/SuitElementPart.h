// A sub-piece of a suit element that one store arm places; hidden until that arm's place event.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/suits/SuitArmSide.h"

namespace engine {
class MeshRenderer;
class SkinnedMeshRenderer;
}  // namespace engine

namespace Skyrail::Gameplay {

class SuitElementPart : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SkinnedMeshRenderer>> renderers;
  std::vector<engine::Ref<engine::MeshRenderer>> meshRenderers;
  SuitArmSide arm = SuitArmSide::Left;
  // Run-time: true once the piece has been shown.
  bool Active = false;

  SuitArmSide SuitArm() const { return arm; }
  void Show(SuitArmSide suitArm);

  void Visit(engine::FieldVisitor& v) override;
};

}  // namespace Skyrail::Gameplay
