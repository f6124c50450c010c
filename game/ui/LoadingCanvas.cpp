/*
 * Keeps a single loading screen alive across scene loads and switches its canvas on and off. The
 * file-level reference is claimed in OnCreate and given up in OnDestroy. The reload event and
 * OnCreate itself both lead to Show, while Hide is left to callers.
 */
#include "game/ui/LoadingCanvas.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/data/RefField.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/core/StageProgressManager.h"

namespace Skyrail::UI {

namespace {
engine::Ref<LoadingCanvas> instance;
}

LoadingCanvas* LoadingCanvas::Instance() { return instance.Get(); }

void LoadingCanvas::Visit(engine::FieldVisitor& v) {
  v.Field("canvas", canvas);
  v.Field("slider", slider);
  v.Field("slideDistance", slideDistance);
}

void LoadingCanvas::OnCreate() {
  // A second copy stops here before it subscribes, so the reload event is not handled twice.
  if (instance.Get() && instance.Get() != this) {
    engine::Destroy(Object());
    return;
  }
  instance.Reset(this);
  engine::DontDestroyOnLoad(Object());
  StageProgressManager::onReload.AddListener(this, &LoadingCanvas::Show);
  Show();
}

void LoadingCanvas::OnDestroy() {
  // A rejected copy is destroyed as well; without this test it would clear the reference to the
  // surviving one.
  if (instance.Get() == this) instance.Reset(nullptr);
}

bool LoadingCanvas::Shown() const { return canvas && canvas->Enabled(); }

void LoadingCanvas::Show() {
  if (canvas) canvas->SetEnabled(true);
  engine::trace::Write("event", "LoadingCanvas.Show");
  // Real time: a load may come while the game is paused or in slow motion.
  if (slider && !slide_.IsActive()) {
    // Starts half the distance to the left: with 300 the dot runs from -150 to 150 in 0.6 seconds
    // and back, until Hide kills the tween.
    slider->SetAnchoredPosition({-slideDistance / 2, slider->AnchoredPosition().y});
    slide_ = engine::Tween::AnchorPosX(*slider, slideDistance / 2, 0.6f)
                 .SetLoops(-1, engine::LoopType::Yoyo)
                 .SetEase(engine::Ease::InOutSine)
                 .SetUnscaled();
  }
}

void LoadingCanvas::Hide() {
  if (canvas) canvas->SetEnabled(false);
  slide_.Kill();
  engine::trace::Write("event", "LoadingCanvas.Hide");
}

}  // namespace Skyrail::UI
