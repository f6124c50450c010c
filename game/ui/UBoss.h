// The boss fight's interface: a health bar that empties as the boss burns, and an announcer banner
// that slides in, shakes and slides out in real time (the fight itself runs in slow motion). Both
// appear when the hero enters the boss path and go when the boss dies; a boss path without a boss
// leaves them hidden.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace engine {
class SceneObject;
class Slider;
}  // namespace engine
class Boss;

class UBoss : public engine::Component {
 public:
  // Not data: every banner punches the same.
  struct UBossSettings {
    float rotationAngle = 30;     // degrees about the screen's z axis
    float rotationDuration = 0.3f;
    int vibrato = 8;
    float elasticity = 1;
  };
  static constexpr float kOffscreenX = 2000;

  engine::Ref<engine::SceneObject> announcerObj;
  engine::Ref<engine::SceneObject> bossBarObj;
  engine::Ref<engine::Slider> bossBarSlider;
  UBossSettings settings;
  engine::Ref<Boss> boss;
  float maxBossHP = 0;

  void ActivateBossUI();
  void DeactivateBossUI();
  void PlayAnnouncer();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnFrame() override;

 private:
  engine::Sequence announcer_;
  bool shown_ = false;
};
