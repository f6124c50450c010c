// Dresses the store's preview body: first in the worn suit, then in whichever set the store shows.
// New elements are cloned hidden and become visible piece by piece as the arms place them.
#pragma once

#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/suits/SuitTypes.h"

namespace engine {
class Animator;
class SkinnedMeshRenderer;
}  // namespace engine

namespace Skyrail::Gameplay {

class SuitArm;
class SuitElement;
class SuitSetting;

class PreviewSuitController : public engine::Component {
 public:
  using ElementMap = std::map<SuitSlot, engine::Ref<SuitSetting>>;

  engine::Ref<engine::SkinnedMeshRenderer> baseMesh;
  engine::Ref<engine::Animator> animator;
  std::string idleState = "Idle";
  engine::Ref<SuitArm> leftArm;
  engine::Ref<SuitArm> rightArm;
  engine::Ref<SuitArm> backArm;
  // The previewed set's own element map (not a copy), so lock changes show through.
  const ElementMap* currentSuit = nullptr;
  std::map<SuitSlot, engine::Ref<SuitElement>> SpawnedElements;

  void UpdateSet();
  void AddElement(SuitSetting& suitSetting);
  void SetSuitParts(SuitElement& element);
  void ArmPlaceHandler(SuitArm* arm, SuitElement* suitElement);

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;

 private:
  engine::Routine FirstDressing();
  SuitElement* Clone(SuitSetting& setting, bool hidden);
  void PlayIdle();
};

}  // namespace Skyrail::Gameplay
