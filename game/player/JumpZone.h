// A trigger volume that launches the hero into a flight along its path: at once on entry, or on
// the first tap while he is inside. Leaving a tap zone without a tap loses the level.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/JumpSettings.h"

class StageManager;
namespace engine {
class SmoothPath;
}

class JumpZone : public engine::Component {
 public:
  using JumpSettings = ::JumpSettings;

  engine::Ref<::StageManager> stageManager;
  bool isActivated = false;
  JumpSettings jumpSettings;

  void OnTapDown();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  void Listen(bool on);
  bool listening_ = false;
  // The same data reference read as a smooth path, so a path object without one is a load error.
  engine::Ref<engine::SmoothPath> pathCheck_;
};
