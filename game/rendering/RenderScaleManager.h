// Keeps the frame rate up on weak phones: measures the frame rate once a window (1 s) and steps the
// pipeline's render scale (the 3D image's resolution; the interface stays sharp) one level down
// below 44 frames a second and one up above 59, between the four levels below. The level is stored
// ("renderScaleLevel"; 0 or absent is level 4), so the next scene and the next run start where this
// one ended. With the account's IsEnabledRenderScale off the scale is pinned to 1 and the manager
// removes its object. After every change measuring pauses 0.6 s (the frames right after a change do
// not count), so the level moves at most one step about every 1.6 s.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class RenderPipelineAsset;
}

class RenderScaleManager : public engine::Component {
 public:
  using RenderScaleChangedEvent = engine::Event<int>;

  static constexpr const char* kLevelKey = "renderScaleLevel";
  static constexpr int kMinLevel = 1;
  static constexpr int kMaxLevel = 4;
  static constexpr float kLowFps = 44;
  static constexpr float kHighFps = 59;
  static constexpr float kPauseAfterChange = 0.6f;
  static constexpr float kFirstPause = 1.0f;

  // Raised with the new level on every change (made on first use, shared by every manager).
  static RenderScaleChangedEvent& OnRenderScaleChangedEvent();
  // The level table: scale 0.6, 0.7, 0.8, 1.0 and "Low", "Medium", "High", "Ultra". Outside 1 to 4
  // the scale is 0 (none) and the label "Ultra".
  static float ScaleOf(int level);
  static const char* LabelOf(int level);
  // The stored level as Start reads it: 0 or absent is 4; a value no level has is 4 too, with a
  // warning (a damaged store must not send the level off the table).
  static int StoredLevel();
  // The account's IsEnabledRenderScale (on when there is no account yet).
  static bool RenderScaleEnabled();

  engine::Ref<engine::RenderPipelineAsset> renderPipelineAsset;
  int frameCount = 0;
  double dt = 0;
  float fps = 0;
  float updateRate = 1;
  int renderScaleLevel = kMaxLevel;

  // Raises the event, stores the level, sets the pipeline's scale by the table (outside 1 to 4 it
  // stays), then pauses measuring for 0.6 s.
  void ChangeRenderScaleValue(int renderScaleLevel);
  // One level up (below 4) or down (above 1) and applied; beyond the ends nothing happens.
  void ChangeScaleLevel(bool ifIncrease);
  // The delayed call "DelayEnabled": a fresh window, and measuring again.
  void DelayEnabled();

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  void SetScale(float scale);
};
