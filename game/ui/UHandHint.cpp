/*
 * Restarts an endless back-and-forth tween from the hand's resting place on each enable and kills
 * it on disable.
 */
#include "game/ui/UHandHint.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

void UHandHint::Visit(engine::FieldVisitor& v) {
  v.Field("move", move);
  v.Field("moveTime", moveTime);
}

void UHandHint::OnEnable() {
  auto* rect = Object().GetComponent<engine::RectTransform>();
  if (!rect) return;
  // The resting place is taken on the first enable only. A later one may find the hand halfway
  // through a move, and reading it then would shift the whole path.
  if (!hasRest_) {
    rest_ = rect->AnchoredPosition();
    hasRest_ = true;
  }
  rect->SetAnchoredPosition(rest_);
  tween_ = engine::Tween::AnchorPos(*rect, rest_ + move, moveTime)
               .SetLoops(-1, engine::LoopType::Yoyo)
               .SetEase(engine::Ease::InOutSine)
               .SetUnscaled();
}

void UHandHint::OnDisable() { tween_.Kill(); }
