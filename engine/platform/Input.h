// Input as game code reads it: the primary pointer (the mouse, or the first touch where there is no
// mouse), mouse buttons, touches, keys, the gamepad and the named axes and buttons. Screen
// coordinates are pixels from the bottom-left corner. Reads the current InputState, which the
// application fills each frame.
#pragma once

#include <string_view>

#include "engine/core/Vector2.h"
#include "engine/platform/InputState.h"
#include "engine/platform/Key.h"

namespace engine {

class Input {
 public:
  // The primary pointer: pressed this frame, held, released this frame.
  static bool PointerDown() { return State().MouseButtonDown(0); }
  static bool PointerHeld() { return State().MouseButton(0); }
  static bool PointerUp() { return State().MouseButtonUp(0); }
  static Vector2 PointerPosition() { return State().PointerPosition(); }
  static Vector2 PointerDelta() { return State().PointerDelta(); }
  static Vector2 MousePosition() { return State().PointerPosition(); }
  static bool MousePresent() { return State().MousePresent(); }

  // Buttons 0 (primary), 1 (secondary), 2 (middle).
  static bool GetMouseButton(int button) { return State().MouseButton(button); }
  static bool GetMouseButtonDown(int button) { return State().MouseButtonDown(button); }
  static bool GetMouseButtonUp(int button) { return State().MouseButtonUp(button); }

  static int TouchCount() { return State().TouchCount(); }
  static Touch GetTouch(int index) { return State().TouchAt(index); }

  static bool GetKey(Key key) { return State().KeyHeld(key); }
  static bool GetKeyDown(Key key) { return State().KeyDown(key); }
  static bool GetKeyUp(Key key) { return State().KeyUp(key); }
  static bool AnyKey() { return State().AnyKey(); }
  static bool AnyKeyDown() { return State().AnyKeyDown(); }

  static float GetGamepadAxis(GamepadAxis axis) { return State().GamepadAxisValue(axis); }
  static bool GetGamepadButton(GamepadButton button) { return State().GamepadButtonHeld(button); }
  static bool GetGamepadButtonDown(GamepadButton button) { return State().GamepadButtonDown(button); }
  static bool GetGamepadButtonUp(GamepadButton button) { return State().GamepadButtonUp(button); }

  // "Horizontal", "Vertical": smoothed toward the keys within about a third of a second (Raw: −1, 0
  // or 1), or the gamepad's left stick as it stands, whichever is pushed further.
  static float GetAxis(std::string_view name) { return State().Axis(name); }
  static float GetAxisRaw(std::string_view name) { return State().AxisRaw(name); }
  // "Cancel" (Escape, the pad's B), "Submit", "Jump", "Fire1".
  static bool GetButton(std::string_view name) { return State().Button(name); }
  static bool GetButtonDown(std::string_view name) { return State().ButtonDown(name); }
  static bool GetButtonUp(std::string_view name) { return State().ButtonUp(name); }

  static InputState& State() { return InputState::Current(); }
};

}  // namespace engine
