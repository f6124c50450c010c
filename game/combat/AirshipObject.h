// A part of an airship that falls as wreckage when the airship dies: it leaves the airship,
// accelerates downwards and is gone once it touches the ground or the hero.
#pragma once

#include "engine/core/Component.h"

class AirshipObject : public engine::Component {
 public:
  float fallingSpeedPerSecond = 9.81f;
  bool activatedDeath = false;
  bool isDeadCollided = false;

  void ActivateDestroying();
  engine::Routine ProcessFalling();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;
};
