/*
 * Turns measured frame rate into a stored quality level and applies it to the render pipeline.
 * OnFirstFrame restores the level, OnFrame closes a measuring window and may move the level by
 * one, and both pass through ChangeRenderScaleValue, which notifies listeners, stores, applies and
 * pauses. The pause disables the component until the delayed DelayEnabled clears the window and
 * enables it again. renderScaleLevel is the shared state, and callers set it before applying a
 * level.
 */
#include "game/rendering/RenderScaleManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/data/PreferenceStore.h"
#include "engine/data/RefField.h"
#include "engine/render/RenderPipelineAsset.h"
#include "engine/render/RenderSystem.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerAccount.h"
#include "game/rendering/FrameRateWindow.h"

RenderScaleManager::RenderScaleChangedEvent& RenderScaleManager::OnRenderScaleChangedEvent() {
  static RenderScaleChangedEvent event("RenderScaleManager.OnRenderScaleChangedEvent");
  return event;
}

float RenderScaleManager::ScaleOf(int level) {
  switch (level) {
    case 1: return 0.6f;
    case 2: return 0.7f;
    case 3: return 0.8f;
    case 4: return 1.0f;
    default: return 0;
  }
}

const char* RenderScaleManager::LabelOf(int level) {
  switch (level) {
    case 1: return "Low";
    case 2: return "Medium";
    case 3: return "High";
    default: return "Ultra";
  }
}

int RenderScaleManager::StoredLevel() {
  const int stored = engine::PreferenceStore::GetInt(kLevelKey, 0);
  // GetInt's default is also 0, so a missing key and a stored 0 both end here, without a warning.
  if (stored == 0) return kMaxLevel;
  if (stored < kMinLevel || stored > kMaxLevel) {
    engine::LogWarning(std::string("stored ") + kLevelKey + " " + std::to_string(stored) +
                       " is no render-scale level (1 to 4): starting at 4");
    return kMaxLevel;
  }
  return stored;
}

bool RenderScaleManager::RenderScaleEnabled() {
  if (::PlayerAccount* account = GameManager::PlayerAccount()) return account->IsEnabledRenderScale().GetValue();
  BasePlayerAccount::StoredBoolValue flag("IsEnabledRenderScale", true);
  return flag.GetValue();
}

void RenderScaleManager::Visit(engine::FieldVisitor& v) {
  v.Field("renderPipelineAsset", renderPipelineAsset);
  v.Field("updateRate", updateRate);
  // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
  if (v.IsReading() && !(updateRate >= Rendering::FrameRateWindow::kMinUpdateRate &&
                         updateRate <= Rendering::FrameRateWindow::kMaxUpdateRate)) {
    v.ReportError("updateRate", "must be from 0.1 to 10 measurements a second, not " + std::to_string(updateRate));
    updateRate = 1;
  }
}

void RenderScaleManager::OnFirstFrame() {
  if (!RenderScaleEnabled()) {
    // Applies full scale before the object goes; this also writes 4 over whatever level was
    // stored.
    ChangeRenderScaleValue(kMaxLevel);
    engine::trace::Write("event", "RenderScaleManager.Removed", engine::trace::Args().Add("render scale off"));
    engine::Destroy(Object());
    return;
  }
  const int level = StoredLevel();
  renderScaleLevel = level;
  ChangeRenderScaleValue(level);
  SetEnabled(false);
  // With the 0.6 s call of the change still pending, measuring starts at 0.6 s and its window
  // starts again at 1 s.
  Invoke("DelayEnabled", kFirstPause);
}

void RenderScaleManager::OnFrame() {
  // Nothing is decided until Add reports a finished window, so fps is a fresh measurement below.
  if (!Rendering::FrameRateWindow::Add(frameCount, dt, fps, updateRate, engine::Time::UnscaledDeltaTime())) return;
  // Rates from 44 to 59 inclusive change nothing, which keeps the level from swinging. At level 3,
  // 60 fps moves to level 4 and scale 1.0, while 43 fps moves to level 2 and scale 0.7.
  if (fps > kHighFps && renderScaleLevel != kMaxLevel) {
    ChangeRenderScaleValue(++renderScaleLevel);
  } else if (fps < kLowFps && renderScaleLevel != kMinLevel) {
    ChangeRenderScaleValue(--renderScaleLevel);
  }
}

// Does not touch renderScaleLevel: the caller updates that field, and this method carries the
// given level outward.
void RenderScaleManager::ChangeRenderScaleValue(int level) {
  OnRenderScaleChangedEvent().Invoke(level);
  engine::PreferenceStore::SetInt(kLevelKey, level);
  // ScaleOf gives 0 for a level off the table, and that 0 must not reach the pipeline as a scale.
  if (float scale = ScaleOf(level); scale > 0) SetScale(scale);
  SetEnabled(false);
  Invoke("DelayEnabled", kPauseAfterChange);
}

void RenderScaleManager::ChangeScaleLevel(bool ifIncrease) {
  if (ifIncrease) {
    if (renderScaleLevel >= kMaxLevel) return;
    ++renderScaleLevel;
  } else {
    if (renderScaleLevel <= kMinLevel) return;
    --renderScaleLevel;
  }
  ChangeRenderScaleValue(renderScaleLevel);
}

void RenderScaleManager::DelayEnabled() {
  // Frames and time gathered before the pause are dropped, so the next window holds only frames
  // drawn at the new scale.
  frameCount = 0;
  dt = 0;
  SetEnabled(true);
}

void RenderScaleManager::SetScale(float scale) {
  if (engine::RenderPipelineAsset* asset = renderPipelineAsset.Get()) {
    asset->SetRenderScale(scale);
  } else if (engine::RenderSystem* render = engine::RenderSystem::Of(Object().GetWorld())) {
    // No asset named: the world's pipeline itself.
    render->GetPipeline().SetRenderScale(scale);
  }
}
