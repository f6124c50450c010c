// Dresses the hero in the worn suit: each element is cloned next to the bare body, bound to its
// skeleton, and replaced when the catalogue says the worn suit changed.
#pragma once

#include <map>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/suits/SuitTypes.h"

namespace engine {
class Animator;
class SkinnedMeshRenderer;
}  // namespace engine

namespace Skyrail::Gameplay {

class PlayerAnimation;
class SuitElement;
class SuitMap;
class SuitSetting;

class SuitController : public engine::Component {
 public:
  engine::Ref<engine::SkinnedMeshRenderer> baseMesh;
  engine::Ref<engine::Animator> animator;
  engine::Ref<PlayerAnimation> playerAnimation;
  std::map<SuitSlot, engine::Ref<SuitElement>> SpawnedElements;

  void SuitChangeHandler(const SuitMap& currentSuit);

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  engine::Routine Dress();
  SuitElement* Spawn(SuitSlot slot, SuitSetting& setting);
  void Refresh();
  bool subscribed_ = false;
};

}  // namespace Skyrail::Gameplay
