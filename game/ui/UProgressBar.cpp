/*
 * Measures the hero's way along world z and shows it as a fraction from 0 to 1. OnFirstFrame takes
 * the range from the level's origin to the end of the finish path, and OnLateFrame does nothing
 * unless that range is usable. Both go through Show, which stores the value that the next frame
 * takes as its lower bound.
 */
#include "game/ui/UProgressBar.h"

#include <algorithm>

#include "engine/camera/SmoothPath.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/data/RefField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/StageProgressManager.h"

namespace {
// Depth first, by name: the level's paths sit at its top, but a designer may group them.
engine::SceneObject* FindNamed(engine::Transform& root, std::string_view name) {
  // A child is tested before its own subtree and the first match wins; the root itself is not
  // tested.
  for (engine::Transform* child : root.Children()) {
    if (child->Object().Name() == name) return &child->Object();
    if (engine::SceneObject* found = FindNamed(*child, name)) return found;
  }
  return nullptr;
}
}  // namespace

void UProgressBar::Visit(engine::FieldVisitor& v) {
  v.Field("slider", slider);
  v.Field("marker", marker);
  v.Field("finishName", finishName);
}

void UProgressBar::OnFirstFrame() {
  ::Level* level = GameManager::level();
  if (!level) return;
  engine::SceneObject* finish = FindNamed(level->GetTransform(), finishName);
  auto* path = finish ? finish->GetComponent<engine::SmoothPath>() : nullptr;
  if (!path) return;
  startZ_ = level->GetTransform().Position().z;
  endZ_ = path->EvaluatePosition(path->Length()).z;
  // An empty or backward range leaves this false, which also keeps OnLateFrame from dividing by
  // zero. With a start of 10 and an end of 210, a hero at 60 shows 0.25.
  found_ = endZ_ > startZ_;
  Show(0);
}

void UProgressBar::OnLateFrame() {
  if (!found_) return;
  ::StageProgressManager* progress = GameManager::StageProgressManager();
  StagePlayer* player = progress ? progress->Player() : nullptr;
  engine::Transform* hero = player ? player->LaserTransform() : nullptr;
  if (!hero) return;
  // Never back: a fall or a ragdoll's bounce does not undo the way come.
  Show(std::max(progress_, std::clamp((hero->Position().z - startZ_) / (endZ_ - startZ_), 0.0f, 1.0f)));
}

void UProgressBar::Show(float value) {
  progress_ = value;
  if (engine::Slider* s = slider.Get()) s->SetValueWithoutNotify(value);
  if (engine::RectTransform* m = marker.Get()) {
    // Both anchors get the same x, so the marker sits at that fraction of its parent's width.
    m->SetAnchorMin({value, m->AnchorMin().y});
    m->SetAnchorMax({value, m->AnchorMax().y});
  }
  // The small addition keeps a product just under a whole number from being cut down: 2.99999
  // counts as 3. Since tenths_ starts at -1, the first call traces 0.
  const int tenths = static_cast<int>(value * 10 + 1e-4f);
  if (tenths != tenths_) {
    tenths_ = tenths;
    engine::trace::Write("event", "UProgressBar.Progress", engine::trace::Args().Add(tenths));
  }
}
