/*
 * Swings the pointer by retargeting between the two limit rotations built at creation, and reads
 * the multiplier from whatever angle it holds at that moment. Stopping only disables the
 * component, so the angle stays and can still be read.
 */
#include "game/ui/URVPointer.h"

#include "engine/data/RefField.h"
#include "engine//core/Time.h"
#include "engine/core/Transform.h"

void URVPointer::Visit(engine::FieldVisitor& v) {
  v.Field("minZRot", minZRot);
  v.Field("leftYellowZRot", leftYellowZRot);
  v.Field("leftGreenZRot", leftGreenZRot);
  v.Field("rightGreenZRot", rightGreenZRot);
  v.Field("rightYellowZRot", rightYellowZRot);
  v.Field("maxZRot", maxZRot);
  v.Field("speed", speed);
}

void URVPointer::OnCreate() {
  startRot = engine::Quaternion::Euler(0, 0, minZRot);
  endRot = engine::Quaternion::Euler(0, 0, maxZRot);
  targetRot = endRot;
}

void URVPointer::OnFrame() {
  engine::Transform& t = GetTransform();
  const engine::Quaternion now = t.LocalRotation();
  if (now != targetRot) {
    t.SetLocalRotation(engine::Quaternion::RotateTowards(now, targetRot, speed * engine::Time::DeltaTime()));
  } else {
    targetRot = targetRot == endRot ? startRot : endRot;
  }
}

int URVPointer::XMultiplierAt(float z) const {
  // Euler angles may come as 0 to 360 while the zones are signed: 342 becomes -18, which is not
  // below -18, so with the default limits it scores 4.
  if (z > 180) z -= 360;
  if (z < rightYellowZRot) return 2;
  if (z < rightGreenZRot) return 3;
  if (z < leftGreenZRot) return 4;
  if (z < leftYellowZRot) return 3;
  return 2;
}

int URVPointer::GetXMultiplier() const { return XMultiplierAt(GetTransform().LocalRotation().EulerAngles().z); }

void URVPointer::StopPointer() { SetEnabled(false); }
