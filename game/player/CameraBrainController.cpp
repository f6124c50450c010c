/*
 * The first instance created registers itself and publishes its camera through SceneCamera; a
 * later duplicate destroys its own object, and because it never registered, its OnDestroy leaves
 * the published camera alone.
 */
#include "game/player/CameraBrainController.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/RefField.h"
#include "engine/render/Camera.h"
#include "game/core/SceneCamera.h"

namespace Skyrail::Gameplay {

void CameraBrainController::Visit(engine::FieldVisitor& v) { v.Field("camera", camera); }

void CameraBrainController::OnCreate() {
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(Object());
    return;
  }
  instance_.Reset(this);
  SceneCamera::Publish(camera.Get());
}

void CameraBrainController::OnDestroy() {
  if (instance_.Get() != this) return;
  instance_.Reset();
  SceneCamera::Publish(nullptr);
}

}  // namespace Skyrail::Gameplay
