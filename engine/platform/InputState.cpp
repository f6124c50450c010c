/*
 * Turns device events into per-frame input state and answers queries about it. Events set held
 * flags along with one-frame down and up flags, and a touch can also drive mouse button 0 and the
 * pointer. The writer calls BeginFrame first, because it wipes the one-frame flags, and EndEvents
 * last, because it smooths the axes from the keys held by then. Named axes and buttons are looked
 * up in two constant tables and combine keys, mouse and pad at query time. A single process-wide
 * slot says which state is current.
 */
#include "engine/platform/InputState.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"

namespace engine {
namespace {

struct AxisDef {
  std::string_view name;
  Key negative, positive, altNegative, altPositive;
  GamepadAxis stick;
  // Units per second toward the raw value, and back to rest; snapping jumps to 0 on a reversal so
  // that turning around does not drift through the old direction first.
  float sensitivity = 3.0f;
  float gravity = 3.0f;
  bool snap = true;
};

// Initialisers follow the field order, negative key before positive, so Left and Down come first.
// The row position is also the index into axisValues_.
constexpr AxisDef kAxes[] = {
    {"Horizontal", Key::LeftArrow, Key::RightArrow, Key::A, Key::D, GamepadAxis::LeftX},
    {"Vertical", Key::DownArrow, Key::UpArrow, Key::S, Key::W, GamepadAxis::LeftY},
};

// A worn stick rests a little off centre; inside this it reads as 0.
constexpr float kStickDeadZone = 0.19f;

// Has to lie outside the enum's range: 0 would mean GamepadButton::A.
constexpr int kNoPadButton = -1;

struct ButtonDef {
  std::string_view name;
  Key key, altKey;
  int mouseButton;
  int padButton;
};

// Mouse button 0 is also pressed by the primary touch, so Fire1 answers to a finger when no mouse
// is present.
constexpr ButtonDef kButtons[] = {
    {"Cancel", Key::Escape, Key::None, -1, static_cast<int>(GamepadButton::B)},
    {"Submit", Key::Return, Key::None, -1, kNoPadButton},
    {"Jump", Key::Space, Key::None, -1, kNoPadButton},
    {"Fire1", Key::LeftControl, Key::None, 0, kNoPadButton},
};

// Whichever source is pushed further wins, so a resting stick never hides the keys.
float Stronger(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

// Returns a reference to the pointer itself, so callers can both read and reassign the slot.
InputState*& CurrentSlot() {
  static InputState* current = nullptr;
  return current;
}

// A misspelt axis name would otherwise fail silently every frame; say so once per name.
void WarnUnknown(std::string_view what, std::string_view name) {
  static std::set<std::string, std::less<>> warned;
  // The kind is part of the key, so an axis and a button with the same unknown name each get their
  // own warning.
  std::string key = std::string(what) + ":" + std::string(name);
  if (warned.insert(key).second) {
    LogWarning("Input: unknown " + std::string(what) + " '" + std::string(name) + "'");
  }
}

int AxisIndex(std::string_view name) {
  for (size_t i = 0; i < std::size(kAxes); ++i) {
    if (kAxes[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

const ButtonDef* FindButton(std::string_view name) {
  for (const ButtonDef& b : kButtons) {
    if (b.name == name) return &b;
  }
  return nullptr;
}

}  // namespace

InputState::InputState() : axisValues_(std::size(kAxes), 0.0f) {}

// Clears the slot only if it points here, so destroying another state leaves the current one in
// place and Current() never follows a dangling pointer.
InputState::~InputState() {
  if (CurrentSlot() == this) CurrentSlot() = nullptr;
}

InputState& InputState::Current() {
  if (InputState* s = CurrentSlot()) return *s;
  static InputState idle;
  return idle;
}

void InputState::MakeCurrent() { CurrentSlot() = this; }

// Held flags survive, since only a release event ends them. An ended or canceled touch is dropped
// here, one frame late, so that readers had a frame to see its final phase.
void InputState::BeginFrame() {
  text_.clear();
  keyDown_.fill(false);
  keyUp_.fill(false);
  for (ButtonBits& b : mouse_) b.down = b.up = false;
  for (ButtonBits& b : pad_) b.down = b.up = false;
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vector2::Zero();
  }
  // PointerDelta() measures from this point, so several moves in one frame add up.
  pointerAtFrameStart_ = pointer_;
}

// Neither this nor Release clears the opposite flag, so a press and release within one frame leave
// held false but both down and up true, and a quick tap is not lost.
void InputState::Press(ButtonBits& b) {
  if (b.held) return;
  b.held = true;
  b.down = true;
}

void InputState::Release(ButtonBits& b) {
  if (!b.held) return;
  b.held = false;
  b.up = true;
}

void InputState::PointerEvent(PointerKind kind, float x, float y, int button) {
  // The observer hears the event before any check, so even one with an out-of-range button is
  // passed on.
  if (observer_) observer_->OnPointer(kind, x, y, button);
  pointer_ = {x, y};
  // The position has already been taken, so an event with an unknown button still moves the
  // pointer.
  if (kind == PointerKind::Move || button < 0 || button >= kMouseButtons) return;
  if (kind == PointerKind::Down) {
    Press(mouse_[button]);
  } else {
    Release(mouse_[button]);
  }
}

// The pointer is valid only until touches_ grows or BeginFrame erases from it; use it at once.
Touch* InputState::FindTouch(int fingerId) {
  for (Touch& t : touches_) {
    if (t.fingerId == fingerId) return &t;
  }
  return nullptr;
}

void InputState::TouchEvent(int fingerId, TouchPhase phase, float x, float y) {
  if (observer_) observer_->OnTouch(fingerId, phase, x, y);
  Vector2 position{x, y};
  Touch* touch = FindTouch(fingerId);
  if (phase == TouchPhase::Began) {
    if (touch) {
      // A finger that begins again without having ended: the backend lost its end, start over.
      touch->position = position;
      touch->deltaPosition = Vector2::Zero();
      touch->phase = TouchPhase::Began;
    } else {
      touches_.push_back({fingerId, position, Vector2::Zero(), TouchPhase::Began});
    }
    // Only a finger that begins while no other is primary takes the pointer. When the primary
    // lifts, fingers already down do not inherit it.
    if (!mousePresent_ && primaryTouch_ < 0) {
      primaryTouch_ = fingerId;
      pointer_ = position;
      Press(mouse_[0]);
    }
    return;
  }
  if (!touch) return;  // moves and ends of a finger we never saw begin carry nothing to act on
  // Accumulates over the frame: x going from 10 to 14 and then to 19 gives a delta of 9.
  touch->deltaPosition += position - touch->position;
  touch->position = position;
  // An end overrides Began, so a tap within one frame shows only its end in the touch list, while
  // mouse button 0 still reports down if the finger was primary.
  if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) {
    touch->phase = phase;
  } else if (touch->phase != TouchPhase::Began) {
    // Began stays visible for the whole frame the finger came down in.
    touch->phase = phase == TouchPhase::Moved || touch->phase == TouchPhase::Moved ? TouchPhase::Moved
                                                                                    : TouchPhase::Stationary;
  }
  if (fingerId == primaryTouch_) {
    pointer_ = position;
    if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) {
      Release(mouse_[0]);
      primaryTouch_ = -1;
    }
  }
}

void InputState::KeyEvent(Key key, bool down) {
  if (observer_) observer_->OnKey(key, down);
  SetKey(key, down);
}

// Kept apart from KeyEvent so that ReleaseAll can change keys without the observer hearing it.
void InputState::SetKey(Key key, bool down) {
  auto i = static_cast<size_t>(key);
  if (key == Key::None || i >= keyHeld_.size()) return;
  if (down && !keyHeld_[i]) {
    keyHeld_[i] = true;
    keyDown_[i] = true;
  } else if (!down && keyHeld_[i]) {
    keyHeld_[i] = false;
    keyUp_[i] = true;
  }
}

void InputState::GamepadAxisEvent(GamepadAxis axis, float value) {
  auto i = static_cast<size_t>(axis);
  if (i >= stick_.size()) return;
  // The finite check is needed because clamp would let NaN through. The observer gets this cleaned
  // value, not the raw one.
  const float v = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
  if (observer_) observer_->OnGamepadAxis(axis, v);
  stick_[i] = v;
}

void InputState::GamepadButtonEvent(GamepadButton button, bool down) {
  auto i = static_cast<size_t>(button);
  if (i >= pad_.size()) return;
  if (observer_) observer_->OnGamepadButton(button, down);
  down ? Press(pad_[i]) : Release(pad_[i]);
}

void InputState::GamepadReleased() {
  if (observer_) observer_->OnGamepadReleased();
  LetGoOfPad();
}

void InputState::LetGoOfPad() {
  stick_.fill(0.0f);
  for (ButtonBits& b : pad_) Release(b);
}

void InputState::ReleaseAll() {
  // Starts at 1 to skip Key::None. Only keys that were held get an up flag.
  for (int k = 1; k < kKeyCount; ++k) SetKey(static_cast<Key>(k), false);
  for (ButtonBits& b : mouse_) Release(b);
  LetGoOfPad();
  for (Touch& t : touches_) {
    if (t.phase != TouchPhase::Ended) t.phase = TouchPhase::Canceled;
  }
  primaryTouch_ = -1;
}

// Both keys of one direction still count once, and opposite directions cancel to 0. The index is
// not checked, so it must come from kAxes.
float InputState::RawAxis(int axisIndex) const {
  const AxisDef& a = kAxes[axisIndex];
  float v = 0;
  if (KeyHeld(a.positive) || KeyHeld(a.altPositive)) v += 1;
  if (KeyHeld(a.negative) || KeyHeld(a.altNegative)) v -= 1;
  return v;
}

void InputState::EndEvents(float realDelta) {
  // A negative delta would push the values away from their targets.
  realDelta = std::max(realDelta, 0.0f);
  for (size_t i = 0; i < std::size(kAxes); ++i) {
    const AxisDef& a = kAxes[i];
    float raw = RawAxis(static_cast<int>(i));
    float& value = axisValues_[i];
    // With the value at -0.6 and the raw value at 1, a 0.1 s frame first resets to 0, then moves
    // by 3 * 0.1 to 0.3. Letting go (raw 0) is left to gravity.
    if (a.snap && raw != 0 && value != 0 && (raw > 0) != (value > 0)) value = 0;
    value = raw != 0 ? MoveTowards(value, raw, a.sensitivity * realDelta)
                     : MoveTowards(value, 0.0f, a.gravity * realDelta);
  }
}

bool InputState::Flag(const std::array<bool, kKeyCount>& flags, Key key) {
  auto i = static_cast<size_t>(key);
  return key != Key::None && i < flags.size() && flags[i];
}

bool InputState::MouseButton(int button) const {
  return button >= 0 && button < kMouseButtons && mouse_[button].held;
}
bool InputState::MouseButtonDown(int button) const {
  return button >= 0 && button < kMouseButtons && mouse_[button].down;
}
bool InputState::MouseButtonUp(int button) const {
  return button >= 0 && button < kMouseButtons && mouse_[button].up;
}

float InputState::GamepadAxisValue(GamepadAxis axis) const {
  auto i = static_cast<size_t>(axis);
  if (i >= stick_.size()) return 0;
  const float v = stick_[i];
  // Without the rescaling the output would jump at the edge of the zone. A stick at 0.595 is 0.405
  // past it, and 0.405 / 0.81 gives 0.5; full deflection still reaches 1.
  const float past = std::fabs(v) - kStickDeadZone;
  if (past <= 0) return 0;
  return std::copysign(std::min(past / (1.0f - kStickDeadZone), 1.0f), v);
}

const InputState::ButtonBits& InputState::Pad(GamepadButton button) const {
  // The function returns a reference, so an out-of-range button needs a lasting all-false entry to
  // refer to.
  static const ButtonBits none;
  auto i = static_cast<size_t>(button);
  return i < pad_.size() ? pad_[i] : none;
}

bool InputState::GamepadButtonHeld(GamepadButton button) const { return Pad(button).held; }
bool InputState::GamepadButtonDown(GamepadButton button) const { return Pad(button).down; }
bool InputState::GamepadButtonUp(GamepadButton button) const { return Pad(button).up; }

Touch InputState::TouchAt(int index) const {
  if (index < 0 || index >= TouchCount()) return Touch{};
  return touches_[index];
}

bool InputState::AnyKey() const {
  return std::ranges::any_of(keyHeld_, [](bool b) { return b; }) ||
         std::ranges::any_of(mouse_, [](const ButtonBits& b) { return b.held; });
}

bool InputState::AnyKeyDown() const {
  return std::ranges::any_of(keyDown_, [](bool b) { return b; }) ||
         std::ranges::any_of(mouse_, [](const ButtonBits& b) { return b.down; });
}

float InputState::Axis(std::string_view name) const {
  int i = AxisIndex(name);
  if (i < 0) {
    WarnUnknown("axis", name);
    return 0;
  }
  // Only the key part is smoothed; the stick acts at once, here as in AxisRaw.
  return Stronger(axisValues_[i], GamepadAxisValue(kAxes[i].stick));
}

float InputState::AxisRaw(std::string_view name) const {
  int i = AxisIndex(name);
  if (i < 0) {
    WarnUnknown("axis", name);
    return 0;
  }
  return Stronger(RawAxis(i), GamepadAxisValue(kAxes[i].stick));
}

bool InputState::Button(std::string_view name) const {
  const ButtonDef* b = FindButton(name);
  if (!b) {
    WarnUnknown("button", name);
    return false;
  }
  // Unused key slots hold Key::None, which always reads as not held, so they need no check here.
  return KeyHeld(b->key) || KeyHeld(b->altKey) || (b->mouseButton >= 0 && MouseButton(b->mouseButton)) ||
         (b->padButton != kNoPadButton && GamepadButtonHeld(static_cast<GamepadButton>(b->padButton)));
}

// True when any one source went down this frame, so clicking mouse 0 while Left Control is held
// reports Fire1 down again.
bool InputState::ButtonDown(std::string_view name) const {
  const ButtonDef* b = FindButton(name);
  if (!b) {
    WarnUnknown("button", name);
    return false;
  }
  return KeyDown(b->key) || KeyDown(b->altKey) || (b->mouseButton >= 0 && MouseButtonDown(b->mouseButton)) ||
         (b->padButton != kNoPadButton && GamepadButtonDown(static_cast<GamepadButton>(b->padButton)));
}

// Likewise true as soon as one source is released, even if another still holds the button.
bool InputState::ButtonUp(std::string_view name) const {
  const ButtonDef* b = FindButton(name);
  if (!b) {
    WarnUnknown("button", name);
    return false;
  }
  return KeyUp(b->key) || KeyUp(b->altKey) || (b->mouseButton >= 0 && MouseButtonUp(b->mouseButton)) ||
         (b->padButton != kNoPadButton && GamepadButtonUp(static_cast<GamepadButton>(b->padButton)));
}

}  // namespace engine
