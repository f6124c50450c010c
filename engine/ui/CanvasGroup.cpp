#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void CanvasGroup::SetAlpha(float a) {
  if (std::isnan(a)) return;
  alpha_ = std::clamp(a, 0.0f, 1.0f);
}

CanvasGroup::Effect CanvasGroup::Of(const SceneObject& object) {
  Effect e;
  for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
    bool stop = false;
    // Interface objects keep their groups at hand in their rect transform.
    std::vector<CanvasGroup*> groups;
    if (RectTransform* rt = t->Object().GetComponent<RectTransform>()) {
      for (const Ref<CanvasGroup>& g : rt->GetParts().groups)
        if (g) groups.push_back(g.Get());
    } else {
      groups = t->Object().GetComponents<CanvasGroup>();
    }
    for (CanvasGroup* g : groups) {
      if (!g->Enabled()) continue;
      e.alpha *= g->alpha_;
      e.interactable = e.interactable && g->interactable_;
      e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts_;
      stop = stop || g->ignoreParentGroups_;
    }
    if (stop) break;
  }
  return e;
}

void CanvasGroup::Visit(FieldVisitor& v) {
  v.Field("alpha", alpha_);
  v.Field("interactable", interactable_);
  v.Field("blocksRaycasts", blocksRaycasts_);
  v.Field("ignoreParentGroups", ignoreParentGroups_);
  if (v.IsReading() && !(alpha_ >= 0 && alpha_ <= 1)) {
    v.ReportError("alpha", "must be between 0 and 1");
    alpha_ = 1;
  }
}

}  // namespace engine
