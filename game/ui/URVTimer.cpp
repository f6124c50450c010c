/*
 * Turns the ring and counts the label down each frame, then hides the label once the count drops
 * below zero; enabling the component restarts the count and shows the label again.
 */
#include "game/ui/URVTimer.h"

#include <cmath>
#include <string>

#include "engine/core/Quaternion.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/RefField.h"
#include "engine/ui/Label.h"

void URVTimer::Visit(engine::FieldVisitor& v) {
  v.Field("circleTransform", circleTransform);
  v.Field("timerText", timerText);
  v.Field("timer", timer);
  v.Field("rotationSpeed", rotationSpeed);
}

void URVTimer::OnEnable() {
  if (timerText) timerText->Object().SetActive(true);
  timer = 8;
}

void URVTimer::OnFrame() {
  const float dt = engine::Time::DeltaTime();
  if (circleTransform) {
    engine::Transform& ring = *circleTransform;
    ring.SetLocalRotation(ring.LocalRotation() * engine::Quaternion::Euler(0, 0, rotationSpeed * dt));
  }
  // With rounding, 8 shows for about the first half second and 0 for the last: 7.6 gives 8, 0.4
  // gives 0.
  if (timer >= 0) {
    // Rounded to a whole number, halves away from zero.
    if (timerText) timerText->SetText(std::to_string(static_cast<long long>(std::round(timer))));
    timer -= dt;
  } else if (timerText) {
    timerText->Object().SetActive(false);
  }
}
