// The level's background picture on one large mesh behind the play plane; the picture drifts
// sideways far slower than the hero advances.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/settings/BGControllerSettings.h"

namespace engine {
class Material;
class Transform;
}  // namespace engine

class BGController : public engine::Component {
 public:
  using BGControllerSettings = GameSettings::BGControllerSettings;

  BGControllerSettings settings;
  engine::Material* bgMaterial = nullptr;  // the renderer's own instance, owned by the renderer
  engine::Ref<engine::Transform> playerTransform;
  float offset = 0;

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnLateFrame() override;

 private:
  engine::Ref<engine::Component> renderer_;
};
