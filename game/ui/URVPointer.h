// The dial's pointer: it swings about the screen's normal between two limits, first toward the
// upper one, and the angle under it picks the reward multiplier (x4 in the middle, x3 beside it,
// x2 at the edges).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"

class URVPointer : public engine::Component {
 public:
  float minZRot = -80;
  float leftYellowZRot = 50;
  float leftGreenZRot = 18;
  float rightGreenZRot = -18;
  float rightYellowZRot = -50;
  float maxZRot = 80;
  float speed = 100;
  engine::Quaternion startRot;
  engine::Quaternion endRot;
  engine::Quaternion targetRot;

  int GetXMultiplier() const;
  // The multiplier for a local Z angle in degrees, by the dial's zones.
  int XMultiplierAt(float zDegrees) const;
  void StopPointer();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnFrame() override;
};
