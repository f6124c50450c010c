// The camera the play scene is seen through, for game flow code that projects onto the screen (the
// tap input's aim). The camera brain (game/player) publishes its designer-set camera here when it
// becomes the live instance and takes it back when it goes; null while there is none.
#pragma once

#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

class SceneCamera {
 public:
  static engine::Camera* Get() { return camera_.Get(); }
  static void Publish(engine::Camera* camera) { camera_.Reset(camera); }

 private:
  static inline engine::Ref<engine::Camera> camera_;
};
