/*
 * Puts a short-lived mark on the HUD where a matching "Destroyed" cue happened. The listener is
 * added on the first frame and removed in OnDestroy by its stored id. OnCue filters the cue,
 * projects its world position to the screen, clones the popup there and starts the tweens. No
 * handle to the clone is kept; a delayed Destroy removes it.
 */
#include "game/ui/UKillConfirm.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Instantiate.h"
#include "engine/data/RefField.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/core/SceneCamera.h"

void UKillConfirm::Visit(engine::FieldVisitor& v) {
  v.Field("popup", popup);
  v.Field("subjects", subjects);
  v.Field("height", height);
  v.Field("rise", rise);
  v.Field("duration", duration);
  // Written as a negated range so that NaN fails too.
  if (v.IsReading() && !(duration > 0 && duration <= 5)) v.ReportError("duration", "must be above 0 and at most 5 seconds");
}

void UKillConfirm::OnFirstFrame() {
  listener_ = GameCues::OnCue().AddListener(*this, [this](const GameCue& cue) { OnCue(cue); });
}

// The listener captures this, so it must not outlive the component.
void UKillConfirm::OnDestroy() { GameCues::OnCue().RemoveListener(listener_); }

void UKillConfirm::OnCue(const GameCue& cue) {
  // The listener stays registered while the component is disabled, so the active state has to be
  // tested for each cue.
  if (cue.name != "Destroyed" || !cue.hasPosition || !popup || !IsActiveAndEnabled()) return;
  if (std::find(subjects.begin(), subjects.end(), cue.subject) == subjects.end()) return;
  engine::Camera* camera = SceneCamera::Get();
  if (!camera) return;
  const engine::Vector3 screen = camera->WorldToScreenPoint(cue.position + engine::Vector3{0, height, 0});
  if (screen.z <= 0) return;  // behind the camera
  engine::SceneObject* mark = engine::Instantiate(*popup, &GetTransform());
  auto* rect = mark ? mark->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return;
  // The template is kept inactive, so its clone must be switched on.
  mark->SetActive(true);
  const engine::Vector2 at = rect->AnchoredPositionAt({screen.x, screen.y});
  rect->SetAnchoredPosition(at);
  engine::trace::Write("event", "UKillConfirm.Show",
                       engine::trace::Args().Add(std::string(cue.subject)).Add(screen.x).Add(screen.y));
  engine::Transform& t = mark->GetTransform();
  t.SetLocalScale({0.4f, 0.4f, 0.4f});
  // With the default 0.8 seconds the mark grows from 0.4 to full size in 0.16, rises for the whole
  // 0.8 and fades over the last 0.4.
  engine::Tween::Scale(t, 1.0f, duration * 0.2f).SetEase(engine::Ease::OutBack).SetUnscaled();
  engine::Tween::AnchorPosY(*rect, at.y + rise, duration).SetEase(engine::Ease::OutCubic).SetUnscaled();
  if (auto* group = mark->GetComponent<engine::CanvasGroup>())
    engine::Tween::Fade(*group, 0, duration * 0.5f).SetDelay(duration * 0.5f).SetUnscaled();
  engine::Destroy(*mark, duration);
}
