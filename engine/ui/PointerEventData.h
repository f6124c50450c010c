// What a pointer handler is told: which pointer, where it is, how far it moved, where it went down,
// and the objects it pressed and drags.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Vector2.h"

namespace engine {

struct PointerEventData {
  // -1: the mouse (or the primary pointer of a script); 0 and up: touch finger ids.
  int pointerId = -1;
  Vector2 position;       // screen pixels from the bottom-left corner
  Vector2 delta;          // since the previous frame
  Vector2 pressPosition;  // where the pointer went down
  bool dragging = false;
  bool eligibleForClick = false;
  // Controls that follow the finger at once (sliders, joysticks) turn the drag threshold off.
  bool useDragThreshold = true;
  int clickCount = 0;
  Ref<SceneObject> hovered;      // the object under the pointer (the topmost raycast target)
  Ref<SceneObject> pointerPress; // the object that took the pointer-down
  Ref<SceneObject> pointerDrag;  // the object that takes the drags
};

}  // namespace engine
