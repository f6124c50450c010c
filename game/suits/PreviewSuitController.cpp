/*
 * Keeps one clone per suit slot in SpawnedElements and swaps clones as the previewed set changes.
 * FirstDressing shows the worn suit at once, while UpdateSet and AddElement clone hidden and hand
 * the pieces to the arms. An arm's onPlace event returns to ArmPlaceHandler, which has the element
 * reveal what that arm carried. currentSuit must be set before UpdateSet and its map must stay
 * alive while it is used.
 */
#include "game/suits/PreviewSuitController.h"

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/data/Instantiate.h"
#include "engine/data/RefField.h"
#include "engine/physics/Layers.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/suits/SuitArm.h"
#include "game/suits/SuitElement.h"
#include "game/suits/SuitLibrary.h"
#include "game/suits/SuitManager.h"
#include "game/suits/SuitSetting.h"

namespace Skyrail::Gameplay {

void PreviewSuitController::Visit(engine::FieldVisitor& v) {
  v.Field("baseMesh", baseMesh);
  v.Field("animator", animator);
  v.Field("idleState", idleState);
  v.Field("leftArm", leftArm);
  v.Field("rightArm", rightArm);
  v.Field("backArm", backArm);
}

void PreviewSuitController::OnCreate() { StartRoutine(FirstDressing()); }

// One frame late: the catalogue loads on the suit manager's first frame.
engine::Routine PreviewSuitController::FirstDressing() {
  co_await engine::NextFrame{};
  SuitLibrary* library = SuitManager::Library();
  if (!baseMesh || !animator) co_return;
  if (library)
    for (const auto& [slot, setting] : library->CurrentSuit())
      if (setting)
        if (SuitElement* clone = Clone(*setting, false)) SpawnedElements[slot] = clone;
  // Only the renderer is switched off. The bare body still supplies the skeleton and the parent
  // for later clones.
  baseMesh->SetEnabled(false);
  PlayIdle();
  for (auto* arm : {leftArm.Get(), rightArm.Get(), backArm.Get()})
    if (arm) arm->onPlace.AddListener(this, &PreviewSuitController::ArmPlaceHandler);
}

// Callers check baseMesh and animator first, because both are dereferenced here. The clone becomes
// a sibling of the bare body.
SuitElement* PreviewSuitController::Clone(SuitSetting& setting, bool hidden) {
  if (!setting.SuitElement()) return nullptr;
  engine::SceneObject* object = engine::Instantiate(*setting.SuitElement(), baseMesh->GetTransform().Parent());
  auto* element = object ? object->GetComponent<SuitElement>() : nullptr;
  if (!element) return nullptr;
  if (hidden) {
    object->SetLayer(std::max(0, engine::Layers::NameToLayer("Default")));
    element->Hide();
    // An idle arm takes its piece within this call, so the element is already hidden by then.
    SetSuitParts(*element);
  }
  element->SetSkeleton(*baseMesh, *animator);
  return element;
}

void PreviewSuitController::PlayIdle() {
  if (!animator) return;
  animator->Rebind();
  animator->Play(idleState, -1, 0);
}

// Slots the previewed set does not name keep the clone shown before.
void PreviewSuitController::UpdateSet() {
  // Pieces left from the previous preview are dropped first, otherwise they would be placed ahead
  // of this set's own.
  for (auto* arm : {leftArm.Get(), rightArm.Get(), backArm.Get()})
    if (arm) arm->Interrupt();
  if (!baseMesh || !animator || !currentSuit) return;
  for (const auto& [slot, setting] : *currentSuit) {
    if (!setting) continue;
    auto it = SpawnedElements.find(slot);
    if (it != SpawnedElements.end()) {
      SuitElement* shown = it->second.Get();
      // Settings are compared by Guid. If the slot shows A and the set names A, the clone stays
      // and nothing is queued; if it names B, A is destroyed and B is cloned.
      if (shown && shown->Setting() && shown->Setting()->Guid() == setting->Guid()) continue;
      if (shown) engine::Destroy(shown->Object());
      SpawnedElements.erase(it);
    }
    // Tested after the old clone is gone, so a slot whose new element is locked ends up empty.
    if (setting->IsLocked()) continue;
    if (SuitElement* clone = Clone(*setting, true)) SpawnedElements[slot] = clone;
  }
  PlayIdle();
}

// The arms are not interrupted: pieces already queued keep their turn.
void PreviewSuitController::AddElement(SuitSetting& suitSetting) {
  // A locked element returns before the slot is touched, so here the clone on show stays, unlike
  // in UpdateSet.
  if (suitSetting.IsLocked() || !baseMesh || !animator) return;
  auto it = SpawnedElements.find(suitSetting.SuitSlot());
  if (it != SpawnedElements.end()) {
    SuitElement* shown = it->second.Get();
    if (shown && shown->Setting() && shown->Setting()->Guid() == suitSetting.Guid()) return;
    if (shown) engine::Destroy(shown->Object());
    SpawnedElements.erase(it);
  }
  if (SuitElement* clone = Clone(suitSetting, true)) SpawnedElements[suitSetting.SuitSlot()] = clone;
  PlayIdle();
}

// One element can feed up to three arms, each with its own piece, and every piece carries the
// element along so that onPlace can name it.
void PreviewSuitController::SetSuitParts(SuitElement& element) {
  SuitSetting* setting = element.Setting();
  if (!setting) return;
  if (setting->LeftSuitPart() && leftArm) leftArm->AddPart(setting->LeftSuitPart(), &element);
  if (setting->RightSuitPart() && rightArm) rightArm->AddPart(setting->RightSuitPart(), &element);
  if (setting->BackSuitPart() && backArm) backArm->AddPart(setting->BackSuitPart(), &element);
}

void PreviewSuitController::ArmPlaceHandler(SuitArm* arm, SuitElement* suitElement) {
  if (arm && suitElement) suitElement->Show(*arm);
}

}  // namespace Skyrail::Gameplay
