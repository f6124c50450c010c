// The in-level tutorial's block of the game configuration (game/ui's UTutorial).
#pragma once

#include "engine/core/FieldVisitor.h"

namespace GameSettings {

struct TutorialSettings {
  float delayBeforeJumpTutorial = 0.16f;
  float disableOnShootDelay = 1.2f;
  void Visit(engine::FieldVisitor& v) {
    v.Field("delayBeforeJumpTutorial", delayBeforeJumpTutorial);
    v.Field("disableOnShootDelay", disableOnShootDelay);
  }
};

}  // namespace GameSettings
