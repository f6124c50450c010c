// The side-view camera's block of the game configuration (game/player's CameraController).
#pragma once

#include <string>

#include "engine/core/FieldVisitor.h"

namespace GameSettings {

struct CameraSettings {
  float slowMoveZoomValue = 5;
  float slowMoveZoomTime = 1;
  float victoryStartTimeForNewPos = 15;
  float victoryDecreaseSpeed = 12;
  // The framing of flights (0 leaves the running view): at least this wide at the hero, in metres,
  // whatever the screen's shape; looking this far ahead along the route; blended in and out over
  // this many seconds of real time.
  float flightViewWidth = 0;
  float flightLookAhead = 0;
  float flightBlendTime = 0.6f;
  // After the hero is killed the camera draws back, over this many real seconds, until his killer
  // is in the picture with him, this many metres clear of the edges (0: it stays).
  float causeViewTime = 0.35f;
  float causeViewMargin = 0;
  void Visit(engine::FieldVisitor& v) {
    v.Field("slowMoveZoomValue", slowMoveZoomValue);
    v.Field("slowMoveZoomTime", slowMoveZoomTime);
    v.Field("victoryStartTimeForNewPos", victoryStartTimeForNewPos);
    v.Field("victoryDecreaseSpeed", victoryDecreaseSpeed);
    v.Field("flightViewWidth", flightViewWidth);
    v.Field("flightLookAhead", flightLookAhead);
    v.Field("flightBlendTime", flightBlendTime);
    v.Field("causeViewTime", causeViewTime);
    v.Field("causeViewMargin", causeViewMargin);
    if (!v.IsReading()) return;
    // Past these the camera would leave the level behind or never arrive.
    auto limit = [&v](const char* name, float value, float lo, float hi) {
      if (!(value >= lo && value <= hi))
        v.ReportError(name, "must be from " + std::to_string(static_cast<int>(lo)) + " to " +
                                std::to_string(static_cast<int>(hi)));
    };
    limit("flightViewWidth", flightViewWidth, 0, 100);
    limit("flightLookAhead", flightLookAhead, -20, 20);
    limit("flightBlendTime", flightBlendTime, 0, 10);
    limit("causeViewTime", causeViewTime, 0, 10);
    limit("causeViewMargin", causeViewMargin, 0, 20);
  }
};

}  // namespace GameSettings
