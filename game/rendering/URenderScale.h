// A debug label of the render-scale level: "RS: " and the level's name, updated on every change.
// It removes its object when the render scale is switched off, and in release builds.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Label;
}

class URenderScale : public engine::Component {
 public:
  engine::Ref<engine::Label> text;

  // Listener of RenderScaleManager::OnRenderScaleChangedEvent.
  void UpdateRenderScaleText(int renderScaleLevel);

  void OnCreate() override;
  void OnFirstFrame() override;
};
