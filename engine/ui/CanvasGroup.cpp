/*
 * Combines alpha, interactivity and touch blocking by walking from an object towards the root and
 * folding in the enabled groups it meets. The walk ends after the first object with an enabled
 * group that ignores its parents. Changes to the blocking or ignore flags also call
 * TouchInterface, which alpha changes do not.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/LayoutClock.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void CanvasGroup::SetAlpha(float a) {
  // std::clamp would let NaN through, and it would then spread through every product in Of.
  if (std::isnan(a)) return;
  alpha_ = std::clamp(a, 0.0f, 1.0f);
}

void CanvasGroup::SetBlocksRaycasts(bool on) {
  blocksRaycasts_ = on;
  TouchInterface();
}

void CanvasGroup::SetIgnoreParentGroups(bool on) {
  ignoreParentGroups_ = on;
  TouchInterface();
}

CanvasGroup::Effect CanvasGroup::Of(const SceneObject& object) {
  Effect e;
  auto apply = [&](CanvasGroup& g) {
    if (!g.Enabled()) return false;
    e.alpha *= g.alpha_;
    e.interactable = e.interactable && g.interactable_;
    e.blocksRaycasts = e.blocksRaycasts && g.blocksRaycasts_;
    return g.ignoreParentGroups_;
  };
  // Interface objects: up the rect transforms, which keep their groups at hand.
  if (const RectTransform* rt = object.GetComponent<RectTransform>()) {
    for (; rt; rt = rt->ParentRect()) {
      bool stop = false;
      // apply stands left of the || so that a group after a stopping one on the same object still
      // counts.
      for (const Ref<CanvasGroup>& g : rt->GetParts().groups)
        if (g) stop = apply(*g) || stop;
      if (stop) break;
    }
    return e;
  }
  for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
    bool stop = false;
    for (CanvasGroup* g : t->Object().GetComponents<CanvasGroup>()) stop = apply(*g) || stop;
    if (stop) break;
  }
  return e;
}

void CanvasGroup::Visit(FieldVisitor& v) {
  v.Field("alpha", alpha_);
  v.Field("interactable", interactable_);
  v.Field("blocksRaycasts", blocksRaycasts_);
  v.Field("ignoreParentGroups", ignoreParentGroups_);
  if (v.IsReading()) TouchInterface();
  // Negated so that NaN fails too; a bad value such as 1.5 becomes 1.
  if (v.IsReading() && !(alpha_ >= 0 && alpha_ <= 1)) {
    v.ReportError("alpha", "must be between 0 and 1");
    alpha_ = 1;
  }
}

}  // namespace engine
