/*
 * Records the children's designed positions once and, every late frame, places them turned by the
 * current angle.
 */
#include "game/ui/URotatedLayout.h"

#include <cmath>
#include <numbers>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

void URotatedLayout::OnCreate() {
  for (engine::Transform* child : GetTransform().Children()) {
    if (auto* rect = child->Object().GetComponent<engine::RectTransform>()) {
      children_.emplace_back(rect);
      designed_.push_back(rect->AnchoredPosition());
    }
  }
  OnLateFrame();
}

void URotatedLayout::OnLateFrame() {
  const float z = GetTransform().LocalRotation().EulerAngles().z * std::numbers::pi_v<float> / 180;
  const float c = std::cos(z), s = std::sin(z);
  for (size_t i = 0; i < children_.size(); ++i) {
    if (!children_[i]) continue;
    const engine::Vector2 p = designed_[i];
    // Always computed from the designed place, so rounding does not build up over frames. At 90
    // degrees (0, 10) goes to (-10, 0).
    children_[i]->SetAnchoredPosition({p.x * c - p.y * s, p.x * s + p.y * c});
  }
}
