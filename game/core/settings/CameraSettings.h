// The side-view camera's block of the game configuration (game/player's CameraController).
#pragma once

#include "engine/core/FieldVisitor.h"

namespace GameSettings {

struct CameraSettings {
  float slowMoveZoomValue = 5;
  float slowMoveZoomTime = 1;
  float victoryStartTimeForNewPos = 15;
  float victoryDecreaseSpeed = 12;
  void Visit(engine::FieldVisitor& v) {
    v.Field("slowMoveZoomValue", slowMoveZoomValue);
    v.Field("slowMoveZoomTime", slowMoveZoomTime);
    v.Field("victoryStartTimeForNewPos", victoryStartTimeForNewPos);
    v.Field("victoryDecreaseSpeed", victoryDecreaseSpeed);
  }
};

}  // namespace GameSettings
