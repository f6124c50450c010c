// The level background scroller's block of the game configuration (game/combat's BGController).
#pragma once

#include "engine/core/FieldVisitor.h"

namespace GameSettings {

struct BGControllerSettings {
  float speedPerPlayerMovement = 3;
  void Visit(engine::FieldVisitor& v) { v.Field("speedPerPlayerMovement", speedPerPlayerMovement); }
};

}  // namespace GameSettings
