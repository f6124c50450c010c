// The level label: the player's level counter plus one, which keeps growing when the level list loops.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Label;
}

class ULevelNumber : public engine::Component {
 public:
  engine::Ref<engine::Label> txt;

  void OnCreate() override;
};
