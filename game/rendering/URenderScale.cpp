/*
 * Mirrors the current render-scale level as text. OnFirstFrame subscribes to the manager's change
 * event and then fills the label from the stored level, so it shows a level even if no change
 * follows. Later changes arrive through UpdateRenderScaleText.
 */
#include "game/rendering/URenderScale.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/data/PreferenceStore.h"
#include "engine/platform/Application.h"
#include "engine/ui/Label.h"
#include "game/rendering/RenderScaleManager.h"

void URenderScale::OnCreate() {
  if (engine::Application::IsDebugBuild()) return;
  engine::trace::Write("event", "URenderScale.Removed", engine::trace::Args().Add("release build"));
  engine::Destroy(Object());
}

void URenderScale::OnFirstFrame() {
  if (!RenderScaleManager::RenderScaleEnabled()) {
    engine::trace::Write("event", "URenderScale.Removed", engine::trace::Args().Add("render scale off"));
    engine::Destroy(Object());
    return;
  }
  text.Reset(Object().GetComponent<engine::Label>());
  RenderScaleManager::OnRenderScaleChangedEvent().AddListener(this, &URenderScale::UpdateRenderScaleText);
  // Reads the store directly: 0 becomes level 4, and a value off the table gets the label "Ultra",
  // the same name as level 4.
  const int stored = engine::PreferenceStore::GetInt(RenderScaleManager::kLevelKey, 0);
  UpdateRenderScaleText(stored == 0 ? RenderScaleManager::kMaxLevel : stored);
}

void URenderScale::UpdateRenderScaleText(int renderScaleLevel) {
  const std::string shown = std::string("RS: ") + RenderScaleManager::LabelOf(renderScaleLevel);
  engine::Label* label = text.Get();
  // An unchanged text is skipped, so the trace records only real changes.
  if (!label || label->Text() == shown) return;
  label->SetText(shown);
  engine::trace::Write("state", "URenderScale.Text", engine::trace::Args().Add(shown));
}
