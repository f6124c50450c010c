// A trigger volume without behaviour; slow motion comes from the locks of the hero's player.
#pragma once

#include "engine/core/Component.h"

class SlowMoveZone : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider&) override {}
  void OnTriggerExit(engine::Collider&) override {}
};
