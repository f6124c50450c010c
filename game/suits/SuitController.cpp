/*
 * Keeps the hero's worn elements in SpawnedElements, one per slot. Dress clones the current suit,
 * hides the bare mesh and then subscribes to the catalogue; from there SuitChangeHandler replaces
 * the elements of the slots a new suit names. Both finish with Refresh, which rebinds the animator
 * and returns the animation to idle.
 */
#include "game/suits/SuitController.h"

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/data/Instantiate.h"
#include "engine/data/RefField.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/player/PlayerController.h"
#include "game/presentation/PlayerAnimation.h"
#include "game/suits/SuitElement.h"
#include "game/suits/SuitLibrary.h"
#include "game/suits/SuitManager.h"
#include "game/suits/SuitSetting.h"

namespace Skyrail::Gameplay {

void SuitController::Visit(engine::FieldVisitor& v) {
  v.Field("baseMesh", baseMesh);
  v.Field("animator", animator);
  v.Field("playerAnimation", playerAnimation);
}

void SuitController::OnFirstFrame() { StartRoutine(Dress()); }

// One frame late: the catalogue loads on the suit manager's first frame.
engine::Routine SuitController::Dress() {
  co_await engine::NextFrame{};
  SuitLibrary* library = SuitManager::Library();
  // Leaving here keeps the bare mesh as it was, so the hero is not left without a body.
  if (!library || !baseMesh) co_return;
  for (const auto& [slot, setting] : library->CurrentSuit())
    if (setting) Spawn(slot, *setting);
  // Only the renderer goes off; later clones still take their bones and parent from this body.
  baseMesh->SetEnabled(false);
  Refresh();
  library->onSuitChange.AddListener(this, &SuitController::SuitChangeHandler);
  subscribed_ = true;
}

// Dress may have stopped early or not yet resumed, and then there is no listener to remove. The
// library is looked up again because it may be gone by now.
void SuitController::OnDestroy() {
  if (!subscribed_) return;
  if (SuitLibrary* library = SuitManager::Library())
    library->onSuitChange.RemoveListener(this, &SuitController::SuitChangeHandler);
}

// Relies on the caller having checked baseMesh. Without a template or an animator nothing is
// cloned and the slot gets no entry.
SuitElement* SuitController::Spawn(SuitSlot slot, SuitSetting& setting) {
  if (!setting.SuitElement() || !animator) return nullptr;
  engine::SceneObject* clone = engine::Instantiate(*setting.SuitElement(), baseMesh->GetTransform().Parent());
  auto* element = clone ? clone->GetComponent<SuitElement>() : nullptr;
  if (!element) return nullptr;
  SpawnedElements[slot] = element;
  element->SetSkeleton(*baseMesh, *animator);
  return element;
}

void SuitController::Refresh() {
  if (playerAnimation && playerAnimation->animator) playerAnimation->animator->Rebind();
  // Calls the state handler directly, as if the controller had announced Idle, after the rebind so
  // that the rebind cannot undo it.
  if (playerAnimation) playerAnimation->PlayerControllerStateHandler(::PlayerController::PlayerStates::Idle);
}

// Slots the new suit does not name keep their element; the worn suit holds only unlocked sets.
void SuitController::SuitChangeHandler(const SuitMap& currentSuit) {
  if (!baseMesh) return;
  for (const auto& [slot, setting] : currentSuit) {
    auto it = SpawnedElements.find(slot);
    if (it != SpawnedElements.end()) {
      // Settings are not compared, so an element present in both suits is also destroyed and
      // cloned afresh. Erasing the entry leaves the slot empty if nothing can be spawned.
      if (it->second) engine::Destroy(it->second->Object());
      SpawnedElements.erase(it);
    }
    if (setting) Spawn(slot, *setting);
  }
  if (engine::trace::Enabled())
    engine::trace::Write("event", "SuitController.SuitChangeHandler", engine::trace::Args().AddRaw(currentSuit.TraceJson()));
  Refresh();
}

}  // namespace Skyrail::Gameplay
