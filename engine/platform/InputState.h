// The state of the input devices for the current frame: pointer buttons, touches, keys, a gamepad's
// left stick and buttons, and the named axes and buttons built on them. Backends and the script source write it between BeginFrame and EndEvents;
// game code reads it through engine::Input.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/platform/Key.h"

namespace engine {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = -1;
  Vector2 position;       // pixels from the bottom-left corner
  Vector2 deltaPosition;  // movement since the previous frame
  TouchPhase phase = TouchPhase::Canceled;
};

enum class PointerKind : uint8_t { Down, Move, Up };

// The gamepad's left stick, −1..1 with y up; and its buttons by their usual place (A the bottom one,
// B the right one).
enum class GamepadAxis : uint8_t { LeftX, LeftY, Count };
enum class GamepadButton : uint8_t { A, B, X, Y, Back, Start, Count };

// Hears every event written into an input state, before it acts (a recording of the run).
// Releases made by ReleaseAll are not events: they follow from the focus or pause that caused them.
class InputObserver {
 public:
  virtual ~InputObserver() = default;
  virtual void OnPointer(PointerKind kind, float x, float y, int button) = 0;
  virtual void OnTouch(int fingerId, TouchPhase phase, float x, float y) = 0;
  virtual void OnKey(Key key, bool down) = 0;
  virtual void OnText(std::string_view utf8) = 0;
  virtual void OnMousePresent(bool present) = 0;
  virtual void OnTextEventsPresent(bool present) = 0;
  virtual void OnGamepadAxis(GamepadAxis axis, float value) = 0;
  virtual void OnGamepadButton(GamepadButton button, bool down) = 0;
  virtual void OnGamepadReleased() = 0;
};

class InputState {
 public:
  static constexpr int kMouseButtons = 3;  // 0 primary, 1 secondary, 2 middle

  InputState();
  ~InputState();
  InputState(const InputState&) = delete;
  InputState& operator=(const InputState&) = delete;

  // The state engine::Input reads: the last one made current, else a process-wide idle state.
  static InputState& Current();
  void MakeCurrent();

  // --- Writer side, once per frame: BeginFrame, any number of events, EndEvents.
  // Clears this frame's down/up flags; touches that ended go, the others become stationary.
  void BeginFrame();
  // Mouse events; x, y in pixels from the bottom-left corner. A move ignores the button.
  void PointerEvent(PointerKind kind, float x, float y, int button = 0);
  void TouchEvent(int fingerId, TouchPhase phase, float x, float y);
  // Repeated downs of a held key are ignored, so backends may pass key repeat through.
  void KeyEvent(Key key, bool down);
  // A stick position (clamped to −1..1; non-finite values read as 0), and a button press or release.
  // Every connected pad writes the same stick and buttons.
  void GamepadAxisEvent(GamepadAxis axis, float value);
  void GamepadButtonEvent(GamepadButton button, bool down);
  // A pad went away: its stick rests and its buttons are released.
  void GamepadReleased();
  // Typed text (UTF-8) from a device that composes it (SDL text input); text fields read it.
  void TextEvent(std::string_view utf8) {
    if (observer_) observer_->OnText(utf8);
    text_ += utf8;
  }
  // Set by backends that deliver text events; without them text fields type from key presses.
  void SetTextEventsPresent(bool present) {
    if (observer_) observer_->OnTextEventsPresent(present);
    textEventsPresent_ = present;
  }
  bool TextEventsPresent() const { return textEventsPresent_; }
  // A focused text field wants typed text: a backend with an on-screen keyboard shows it meanwhile.
  void SetTextInputWanted(bool wanted) { textInputWanted_ = wanted; }
  bool TextInputWanted() const { return textInputWanted_; }
  // Everything held is released this frame (up flags set, touches canceled, the stick at rest): on
  // focus loss, so that no key stays stuck down while another window had the keyboard.
  void ReleaseAll();
  // Moves the smoothed axes toward their raw values; realDelta in seconds.
  void EndEvents(float realDelta);
  // With a mouse present, touches do not drive the primary pointer (a desktop backend gets
  // touch-made mouse events from the system already). Without one, the first touch is the pointer.
  void SetMousePresent(bool present) {
    if (observer_) observer_->OnMousePresent(present);
    mousePresent_ = present;
  }
  // Null: nobody listens.
  void SetObserver(InputObserver* observer) { observer_ = observer; }
  bool MousePresent() const { return mousePresent_; }

  // --- Reader side.
  bool MouseButton(int button) const;
  bool MouseButtonDown(int button) const;
  bool MouseButtonUp(int button) const;
  Vector2 PointerPosition() const { return pointer_; }
  // Text typed this frame.
  const std::string& Text() const { return text_; }
  Vector2 PointerDelta() const { return pointer_ - pointerAtFrameStart_; }
  int TouchCount() const { return static_cast<int>(touches_.size()); }
  // Out of range gives a canceled touch with finger id -1.
  Touch TouchAt(int index) const;
  bool KeyHeld(Key key) const { return Flag(keyHeld_, key); }
  bool KeyDown(Key key) const { return Flag(keyDown_, key); }
  bool KeyUp(Key key) const { return Flag(keyUp_, key); }
  // Any key or mouse button held / pressed this frame.
  bool AnyKey() const;
  bool AnyKeyDown() const;
  // The stick past its dead zone, rescaled so that it starts from 0 at the edge of the zone.
  float GamepadAxisValue(GamepadAxis axis) const;
  bool GamepadButtonHeld(GamepadButton button) const;
  bool GamepadButtonDown(GamepadButton button) const;
  bool GamepadButtonUp(GamepadButton button) const;
  // Named axes: "Horizontal" (arrows, A/D, the left stick's x), "Vertical" (arrows, W/S, its y);
  // −1..1, the keys or the stick, whichever is pushed further. Unknown names give 0.
  float Axis(std::string_view name) const;
  float AxisRaw(std::string_view name) const;
  // Named buttons: "Cancel" (Escape, the pad's B), "Submit" (Return), "Jump" (Space), "Fire1" (Left
  // Control, mouse 0).
  bool Button(std::string_view name) const;
  bool ButtonDown(std::string_view name) const;
  bool ButtonUp(std::string_view name) const;

 private:
  struct ButtonBits {
    bool held = false, down = false, up = false;
  };
  static bool Flag(const std::array<bool, kKeyCount>& flags, Key key);
  static void Press(ButtonBits& b);
  static void Release(ButtonBits& b);
  void SetKey(Key key, bool down);
  Touch* FindTouch(int fingerId);
  float RawAxis(int axisIndex) const;
  const ButtonBits& Pad(GamepadButton button) const;
  void LetGoOfPad();

  std::array<bool, kKeyCount> keyHeld_{}, keyDown_{}, keyUp_{};
  std::array<ButtonBits, kMouseButtons> mouse_{};
  std::array<ButtonBits, static_cast<size_t>(GamepadButton::Count)> pad_{};
  std::array<float, static_cast<size_t>(GamepadAxis::Count)> stick_{};
  std::vector<Touch> touches_;
  std::vector<float> axisValues_;
  Vector2 pointer_;
  Vector2 pointerAtFrameStart_;
  int primaryTouch_ = -1;  // finger id driving the primary pointer
  bool mousePresent_ = false;
  std::string text_;
  bool textInputWanted_ = false;
  bool textEventsPresent_ = false;
  InputObserver* observer_ = nullptr;
};

}  // namespace engine
