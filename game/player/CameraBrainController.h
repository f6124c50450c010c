// Gives other components the scene camera (the tap input projects the laser's place with it).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
}

namespace Skyrail::Gameplay {

class CameraBrainController : public engine::Component {
 public:
  static CameraBrainController* Instance() { return instance_.Get(); }

  engine::Ref<engine::Camera> camera;
  engine::Camera* Camera() const { return camera.Get(); }

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<CameraBrainController> instance_;
};

}  // namespace Skyrail::Gameplay
