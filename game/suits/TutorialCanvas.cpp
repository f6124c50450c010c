/*
 * Holds the hero in Idle behind the start screen until a run begins. The first frame starts the
 * prompt's pulse and the Begin routine, which subscribes to the store and then hides the loading
 * screen. A tap and the store's closing event both end in StartRun, which takes the screen down
 * and hands the hero and the play area over to the run.
 */
#include "game/suits/TutorialCanvas.h"

#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/data/RefField.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "game/core/GameCues.h"
#include "game/marketing/AdsManager.h"
#include "game/player/PlayerController.h"
#include "game/suits/Store.h"
#include "game/ui/LoadingCanvas.h"

namespace Skyrail::UI {

void TutorialCanvas::Visit(engine::FieldVisitor& v) {
  v.Field("tapImage", tapImage);
  v.Field("playerController", playerController);
  v.Field("store", store);
  v.Field("canvas", canvas);
  v.Field("canvasGroup", canvasGroup);
  v.Field("frameDelay", frameDelay);
  v.Field("prompt", prompt);
}

void TutorialCanvas::OnCreate() {
  // The play area's taps wait for the run, so the tap that starts it is not also a jump.
  if (tapImage) tapImage->SetRaycastTarget(false);
}

void TutorialCanvas::OnFirstFrame() {
  if (prompt) {
    // Swings between the prompt's own scale and 1.12 times it, 0.55 s each way, without end, so it
    // runs until StartRun kills it.
    pulse_ = engine::Tween::Scale(*prompt, prompt->LocalScale() * 1.12f, 0.55f)
                 .SetLoops(-1, engine::LoopType::Yoyo)
                 .SetEase(engine::Ease::InOutSine)
                 .SetUnscaled();
  }
  StartRoutine(Begin());
}

engine::Routine TutorialCanvas::Begin() {
  if (::PlayerController* hero = playerController.Get()) hero->SetState(PlayerController::PlayerStates::Idle);
  GameCues::Raise("Music", "Menu");
  if (store) store->onState.AddListener(this, &TutorialCanvas::StoreStateHandler);
  // With frameDelay 1 the loading screen goes one frame after the hero and music are set; at 0 it
  // goes without a wait.
  for (int i = 0; i < frameDelay; ++i) co_await engine::NextFrame{};
  if (LoadingCanvas* loading = LoadingCanvas::Instance()) loading->Hide();
}

void TutorialCanvas::OnPointerDown(engine::PointerEventData&) {
  if (interactable) StartRun();
}

void TutorialCanvas::StoreStateHandler(bool state) {
  if (state) {
    // Nothing here sets this back to true, so once the store has opened, its closing starts the
    // run and taps do not.
    interactable = false;
    if (canvasGroup) canvasGroup->SetAlpha(0);
  } else {
    StartRun();
  }
}

void TutorialCanvas::StartRun() {
  started_ = true;
  engine::trace::Write("event", "TutorialCanvas.StartRun");
  // The break between two runs, in which the ads are paced, ends here.
  Module::MarketingSDK::AdsManager::OnRunStarted();
  GameCues::Raise("Music", "Level");
  pulse_.Kill();
  if (canvas) canvas->SetEnabled(false);
  if (::PlayerController* hero = playerController.Get()) {
    hero->SetState(PlayerController::PlayerStates::Run);
    hero->Rebind();
  }
  if (tapImage) tapImage->SetRaycastTarget(true);
}

}  // namespace Skyrail::UI
