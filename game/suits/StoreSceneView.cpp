#include "game/suits/StoreSceneView.h"

#include "engine/anim/Animator.h"
#include "engine/camera/TimelinePlayer.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Trace.h"
#include "engine/data/RefField.h"
#include "engine/render/ParticleSystem.h"
#include "game/suits/PreviewSuitController.h"
#include "game/suits/Store.h"
#include "game/suits/SuitSet.h"
#include "game/suits/SuitSetting.h"

namespace Skyrail::Gameplay {

void StoreSceneView::Visit(engine::FieldVisitor& v) {
  v.Field("storeCamera", storeCamera);
  v.Field("store", store);
  v.Field("suitController", suitController);
  v.Field("playableDirector", playableDirector);
  v.Field("suitChangePoof", suitChangePoof);
}

void StoreSceneView::OnCreate() {
  if (store) store->onState.AddListener(this, &StoreSceneView::StoreStateHandler);
  if (storeCamera) storeCamera->SetEnabled(false);
  SetStageAnimating(store && store->IsOpen());
}

void StoreSceneView::PreviewSet(SuitSet& set) {
  // Choosing the set already on show restarts neither dressing nor particles, so a refresh of that
  // set has to go through UpdateSet.
  if (suitSet && suitSet->Guid() == set.Guid()) return;
  suitSet.Reset(&set);
  if (engine::trace::Enabled())
    engine::trace::Write("event", "StoreSceneView.PreviewSet", engine::trace::Args().Add(set.Guid()).Add(set.IsLocked()));
  if (suitController) {
    // Must precede UpdateSet, which reads the set through this pointer and does not dress the body
    // while it is null.
    suitController->currentSuit = &set.SuitElements();
    suitController->UpdateSet();
  }
  for (auto& poof : suitChangePoof)
    if (poof) poof->Play(true);
}

void StoreSceneView::UpdateSet() {
  if (suitController) suitController->UpdateSet();
}

void StoreSceneView::AddElement(SuitSetting& suitSetting) {
  if (suitController) suitController->AddElement(suitSetting);
}

void StoreSceneView::StoreStateHandler(bool state) {
  if (storeCamera) storeCamera->SetEnabled(state);
  SetStageAnimating(state);
}

// The stage stands far off to the side, seen only through the store's camera: while the store is
// closed its arms and preview hold their pose instead of animating every frame of a level.
void StoreSceneView::SetStageAnimating(bool on) {
  for (engine::Animator* a : Object().GetComponentsInChildren<engine::Animator>(true)) a->SetEnabled(on);
}

// Back to the sequence's first frame, held.
void StoreSceneView::DirectorDone() {
  if (!playableDirector) return;
  playableDirector->SetTime(0);
  // Follows SetTime so that the sequence is evaluated at time 0, not where it ended.
  playableDirector->Evaluate();
  playableDirector->Stop();
}

}  // namespace Skyrail::Gameplay
