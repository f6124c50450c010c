// The input state across frames: flags live for one frame, touches age, the first touch drives the
// primary pointer, and the named axes and buttons follow their keys and the gamepad.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Input.h"

using namespace engine;

namespace {

// Drives an `InputState` with hand-made events and checks what the static `Input` calls report.
// The fixture makes its own state the current one, so events go in through the member and answers
// come out through `Input`. Events are sent inside `Frame`, which opens the frame, runs them and
// closes it with a chosen time step; the checks come after it, before the next frame clears the
// one-frame flags. The time step matters to the smoothed axes, which move by an amount
// proportional to it. The last test needs no state and checks key names alone.
class InputStateTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each starts with an untouched state, and
  // that state must be made current again before `Input` is read.
  void SetUp() override { input.MakeCurrent(); }
  // One frame of events, as the application runs it.
  template <class F>
  void Frame(F events, float delta = 1.0f / 60.0f) {
    // The order matters: starting the frame drops the previous frame's down and up flags, the
    // events set new ones, and closing it takes the time step that moves the smoothed axes.
    input.BeginFrame();
    events();
    input.EndEvents(delta);
  }
  InputState input;
};

// Holds the three answers for one frame, so that a single comparison covers them all and a flag
// that is set when it should not be is caught as well as a missing one.
struct Flags {
  bool down, held, up;
  bool operator==(const Flags&) const = default;
};

// Pointer and key go through the same four frames, press, hold, release and rest, and must give
// the same flags in each.
TEST_F(InputStateTest, PointerAndKeyFlagsLastOneFrame) {
  Flags pointer[4], key[4];
  // Has to run after `Frame` returns and before the next one begins, since down and up last for
  // just that span.
  auto sample = [&](int i) {
    pointer[i] = {Input::PointerDown(), Input::PointerHeld(), Input::PointerUp()};
    key[i] = {Input::GetKeyDown(Key::Z), Input::GetKey(Key::Z), Input::GetKeyUp(Key::Z)};
  };
  Frame([&] {
    input.PointerEvent(PointerKind::Down, 10, 20);
    input.KeyEvent(Key::Z, true);
  });
  sample(0);
  Frame([&] {
    input.PointerEvent(PointerKind::Move, 30, 40);
    input.KeyEvent(Key::Z, true);  // key repeat: no second down
  });
  sample(1);
  Frame([&] {
    input.PointerEvent(PointerKind::Up, 30, 40);
    input.KeyEvent(Key::Z, false);
  });
  sample(2);
  Frame([] {});
  sample(3);
  // One row per frame, in the order down, held, up. Held is already true in the frame of the press
  // and already false in the frame of the release.
  const Flags expected[4] = {{true, true, false}, {false, true, false}, {false, false, true}, {false, false, false}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pointer[i], expected[i]) << "pointer, frame " << i;
    EXPECT_EQ(key[i], expected[i]) << "key, frame " << i;
  }
  EXPECT_EQ(Input::PointerPosition(), Vector2(30, 40));
}

// A quick tap can begin and end between two frames. Both edges must still be seen, though held is
// false by the time the frame is read; code that polls held alone would miss the tap.
TEST_F(InputStateTest, PressAndReleaseInOneFrameShowBoth) {
  Frame([&] {
    input.PointerEvent(PointerKind::Down, 1, 1, 1);
    input.PointerEvent(PointerKind::Up, 1, 1, 1);
    input.KeyEvent(Key::Space, true);
    input.KeyEvent(Key::Space, false);
  });
  EXPECT_TRUE(Input::GetMouseButtonDown(1) && Input::GetMouseButtonUp(1) && !Input::GetMouseButton(1));
  EXPECT_FALSE(Input::PointerDown());  // button 1 is not the primary pointer
  EXPECT_TRUE(Input::GetButtonDown("Jump") && Input::GetButtonUp("Jump") && !Input::GetButton("Jump"));
  EXPECT_TRUE(Input::AnyKeyDown());
  EXPECT_FALSE(Input::AnyKey());
}

// Finger 7 lands first and becomes the pointer, and finger 8 stays a plain touch even after 7 has
// gone.
TEST_F(InputStateTest, TouchesAgeAndTheFirstDrivesThePointer) {
  Frame([&] {
    input.TouchEvent(7, TouchPhase::Began, 100, 200);
    input.TouchEvent(8, TouchPhase::Began, 300, 400);
  });
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(Input::PointerDown());
  EXPECT_EQ(Input::PointerPosition(), Vector2(100, 200));  // the second finger does not steal it

  // Finger 7 goes from (100, 200) to (110, 190), a delta of (10, -10), which the pointer repeats.
  // Finger 8 has no event in this frame, so its phase changes from Began to Stationary by itself.
  Frame([&] { input.TouchEvent(7, TouchPhase::Moved, 110, 190); });
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, -10));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::PointerDelta(), Vector2(10, -10));
  EXPECT_TRUE(Input::PointerHeld() && !Input::PointerDown());

  // An ended touch stays in the list for this one frame, so that its Ended phase can be read.
  Frame([&] { input.TouchEvent(7, TouchPhase::Ended, 120, 190); });
  EXPECT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(Input::PointerUp());

  Frame([] {});
  ASSERT_EQ(Input::TouchCount(), 1);  // an ended touch is gone the frame after
  EXPECT_EQ(Input::GetTouch(0).fingerId, 8);
  // An index past the end is allowed and gives a touch whose finger id is -1.
  EXPECT_EQ(Input::GetTouch(5).fingerId, -1);
  EXPECT_FALSE(Input::PointerHeld());  // finger 8 began while 7 was the pointer: it stays a plain touch
}

// Once a mouse is present, touches are still listed but no longer drive the pointer.
TEST_F(InputStateTest, WithAMouseTouchesLeaveThePointerAlone) {
  input.SetMousePresent(true);
  Frame([&] { input.TouchEvent(1, TouchPhase::Began, 5, 5); });
  EXPECT_EQ(Input::TouchCount(), 1);
  EXPECT_FALSE(Input::PointerDown());
}

TEST_F(InputStateTest, ReleaseAllLetsGoOfEverything) {
  Frame([&] {
    input.KeyEvent(Key::LeftArrow, true);
    input.TouchEvent(1, TouchPhase::Began, 5, 5);
  });
  // Letting go counts as events of a frame, so the release flags show in that frame. The touch is
  // reported as Canceled, not Ended, which lets a caller tell an interrupted gesture from a
  // finished one.
  Frame([&] { input.ReleaseAll(); });
  EXPECT_TRUE(Input::GetKeyUp(Key::LeftArrow));
  EXPECT_TRUE(Input::PointerUp());
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
}

// The smoothed axis moves 3 units a second: 0.1 s brings it from 0 to 0.3, and a further 0.5 s
// would add 1.5 but stops at 1.
TEST_F(InputStateTest, AxesSmoothTowardTheirKeysAndSnapOnReversal) {
  Frame([&] { input.KeyEvent(Key::D, true); }, 0.1f);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-5f);
  Frame([] {}, 0.5f);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);

  // Reversing jumps through zero at once instead of drifting back through the old direction.
  Frame([&] {
    input.KeyEvent(Key::D, false);
    input.KeyEvent(Key::LeftArrow, true);
  }, 0.1f);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
  // From 1 the axis first drops to 0 and then moves 0.1 * 3 towards the new key, giving -0.3.
  // Without the jump it would be at 0.7, still pointing the old way.
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-5f);

  // Opposite keys cancel; with nothing held the axis falls back to rest.
  Frame([&] { input.KeyEvent(Key::RightArrow, true); }, 0.05f);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
  // Left and right together ask for 0, so the axis returns at the same rate: -0.3 + 0.05 * 3 =
  // -0.15. There is no jump here, because the target is rest and not the opposite side.
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.15f, 1e-5f);

  Frame([&] { input.KeyEvent(Key::W, true); }, 1.0f);
  EXPECT_EQ(Input::GetAxis("Vertical"), 1.0f);
  // A time step of 0 shows the jump on its own: the axis goes from 1 to 0 at once and has no time
  // to move on towards -1.
  Frame([&] { input.KeyEvent(Key::DownArrow, true); input.KeyEvent(Key::W, false); }, 0.0f);
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), -1.0f);
  EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
}

TEST_F(InputStateTest, KeyCombinationsGiveTheRawAxes) {
  struct Case {
    std::vector<Key> held;
    float horizontal, vertical;
  } cases[] = {
      {{Key::W}, 0, 1},
      {{Key::S}, 0, -1},
      {{Key::A}, -1, 0},
      {{Key::D}, 1, 0},
      {{Key::UpArrow}, 0, 1},
      {{Key::DownArrow}, 0, -1},
      {{Key::LeftArrow}, -1, 0},
      {{Key::RightArrow}, 1, 0},
      {{Key::W, Key::D}, 1, 1},
      {{Key::UpArrow, Key::LeftArrow}, -1, 1},
      {{Key::S, Key::RightArrow}, 1, -1},
      {{Key::W, Key::UpArrow}, 0, 1},          // two keys of one direction are still 1
      {{Key::A, Key::D}, 0, 0},                // opposites cancel
      {{Key::LeftArrow, Key::D}, 0, 0},        // across the two sets too
      {{Key::W, Key::DownArrow, Key::A}, -1, 0},
      {{Key::A, Key::LeftArrow, Key::D}, 0, 0},
  };
  for (const Case& c : cases) {
    std::string keys;
    // Names the held keys in the failure message, since the rows are otherwise hard to tell apart.
    for (Key k : c.held) keys += std::string(KeyName(k)) + " ";
    Frame([&] { for (Key k : c.held) input.KeyEvent(k, true); }, 1.0f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), c.horizontal) << keys;
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), c.vertical) << keys;
    // A second is long enough for the smoothed value to arrive.
    EXPECT_EQ(Input::GetAxis("Horizontal"), c.horizontal) << keys;
    EXPECT_EQ(Input::GetAxis("Vertical"), c.vertical) << keys;
    // Clears the keys for the next row. The full second also lets the smoothed axes come back to
    // 0, so no row starts from the values of the one before.
    Frame([&] { input.ReleaseAll(); }, 1.0f);
  }
}

TEST_F(InputStateTest, TheGamepadStickAndBDriveTheAxesAndCancel) {
  // Past the dead zone the stick is rescaled from 0; inside it, it rests.
  struct Case {
    float x, y, horizontal, vertical;
  } cases[] = {
      {0, 0, 0, 0}, {0.1f, -0.15f, 0, 0}, {0.19f, 0.19f, 0, 0}, {1, 0, 1, 0}, {0, -1, 0, -1},
      {0.595f, 0, 0.5f, 0}, {-2, 7, -1, 1}, {std::nanf(""), 0.5f, 0, 0.3827f},
  };
  for (const Case& c : cases) {
    // These frames use the short default time step, yet the smoothed axis must match the stick at
    // once: stick input is not eased in as keys are.
    Frame([&] {
      input.GamepadAxisEvent(GamepadAxis::LeftX, c.x);
      input.GamepadAxisEvent(GamepadAxis::LeftY, c.y);
    });
    EXPECT_NEAR(Input::GetAxis("Horizontal"), c.horizontal, 1e-4f) << c.x << ", " << c.y;
    EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), c.horizontal, 1e-4f) << c.x << ", " << c.y;
    EXPECT_NEAR(Input::GetAxis("Vertical"), c.vertical, 1e-4f) << c.x << ", " << c.y;
  }

  // Keys and stick together: the one pushed further wins, so a resting stick hides no key.
  Frame([&] {
    input.GamepadAxisEvent(GamepadAxis::LeftX, 0);
    input.GamepadAxisEvent(GamepadAxis::LeftY, 0.595f);
    input.KeyEvent(Key::A, true);
    input.KeyEvent(Key::S, true);
  }, 1.0f);
  EXPECT_EQ(Input::GetAxis("Horizontal"), -1.0f);
  EXPECT_EQ(Input::GetAxis("Vertical"), -1.0f);
  // With S released, the stick that was pushed to 0.5 all along shows through again.
  Frame([&] { input.KeyEvent(Key::S, false); }, 1.0f);
  EXPECT_NEAR(Input::GetAxis("Vertical"), 0.5f, 1e-4f);

  Frame([&] { input.GamepadButtonEvent(GamepadButton::B, true); });
  EXPECT_TRUE(Input::GetButtonDown("Cancel") && Input::GetButton("Cancel"));
  EXPECT_FALSE(Input::GetButtonDown("Submit"));
  Frame([&] { input.GamepadButtonEvent(GamepadButton::A, true); });
  // A is pressed while B is still down. Cancel stays held, but its down flag belongs to the
  // earlier frame alone.
  EXPECT_TRUE(Input::GetButton("Cancel") && !Input::GetButtonDown("Cancel"));
  EXPECT_TRUE(Input::GetGamepadButtonDown(GamepadButton::A));
  Frame([&] { input.GamepadButtonEvent(GamepadButton::B, false); });
  EXPECT_TRUE(Input::GetButtonUp("Cancel") && !Input::GetButton("Cancel"));

  // A pad that goes away lets go of everything it held.
  Frame([&] {
    input.KeyEvent(Key::A, false);
    input.GamepadAxisEvent(GamepadAxis::LeftX, 1);
    input.GamepadButtonEvent(GamepadButton::B, true);
  });
  // B, the stick and A, which has been held since an earlier frame, are all dropped without events
  // of their own. Key A was released beforehand, because it would otherwise hold the horizontal
  // axis at -1.
  Frame([&] { input.GamepadReleased(); });
  EXPECT_TRUE(Input::GetButtonUp("Cancel"));
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
  EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::A));
}

// An unknown name is answered with 0 or false and a warning, not a failure.
TEST_F(InputStateTest, NamedButtonsAndUnknownNames) {
  Frame([&] { input.KeyEvent(Key::Escape, true); });
  EXPECT_TRUE(Input::GetButtonDown("Cancel") && Input::GetButton("Cancel"));
  Frame([] {});
  EXPECT_TRUE(Input::GetButton("Cancel") && !Input::GetButtonDown("Cancel"));

  int warnings = 0;
  // The listener counts warnings in a local variable by reference, so it has to be removed before
  // the test ends. The console is switched off meanwhile to keep the expected warnings out of the
  // test output.
  int id = logging::AddListener([&](LogType type, std::string_view) { warnings += type == LogType::Warning; });
  logging::SetConsoleEnabled(false);
  EXPECT_EQ(Input::GetAxis("Horizonal"), 0.0f);
  EXPECT_EQ(Input::GetAxis("Horizonal"), 0.0f);
  EXPECT_FALSE(Input::GetButton("Fire9"));
  logging::SetConsoleEnabled(true);
  logging::RemoveListener(id);
  // Three calls give two warnings: "Horizonal" is asked for twice but reported once, and "Fire9"
  // adds the second. Without this limit, a misspelt name read in each frame would flood the log.
  EXPECT_EQ(warnings, 2);  // once per misspelt name
}

TEST(KeyNames, RoundTripAndAliases) {
  // Starts at 1, so the key with value 0 is left out. Any key added below `kKeyCount` is covered
  // by the loop and must have a name that leads back to it.
  for (int k = 1; k < kKeyCount; ++k) {
    auto key = static_cast<Key>(k);
    EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
  }
  // Lower case is accepted, and several names may lead to one key. A name that matches nothing,
  // the empty one included, gives no key.
  EXPECT_EQ(KeyFromName("z"), Key::Z);
  EXPECT_EQ(KeyFromName("Alpha5"), Key::Alpha5);
  EXPECT_EQ(KeyFromName("enter"), Key::Return);
  EXPECT_EQ(KeyFromName("f12"), Key::F12);
  EXPECT_EQ(KeyFromName("Left"), Key::LeftArrow);
  EXPECT_FALSE(KeyFromName("F13"));
  EXPECT_FALSE(KeyFromName(""));
}

}  // namespace
