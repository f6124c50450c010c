// A trigger volume that saves where a lost attempt restarts. It arms 0.2 s after the level is made;
// a hero already inside by then is an attempt restarting here, and the zone only shows its reached
// look.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

class CheckpointZone : public engine::Component {
 public:
  bool canBeActivated = false;
  engine::Ref<engine::SceneObject> defaultObj;
  engine::Ref<engine::SceneObject> savedObj;
  engine::Ref<engine::SceneObject> particleObj;

  void CanBeActivated() { canBeActivated = true; }
  void ActivateCheckpoint(engine::Transform& playerTransform);
  void InitSavedCheckpoint();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;
};
