// The window backend's devices: the same pointer, touch and key input, scripted for a headless run
// and sent as SDL events, leaves the same input state; a gamepad's stick and buttons reach the named
// axes and buttons; window events become pause, focus and quit.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

// Has to come before the GL header, which declares functions such as glClear only when this is
// defined. ClearTo calls them directly.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/platform/InputScript.h"
#include "engine/platform/KeyMap.h"
#include "engine/platform/SdlBackend.h"

using namespace engine;

namespace {

// One device event, as a person makes it: mouse (button 0/1), touch (finger >= 0) or key.
struct Step {
  // Counted from 1, like the frames of a script and the loops below.
  int frame;
  // A KeyPress carries no key of its own: both converters below turn it into Z.
  enum Kind { Mouse, Touch, KeyPress } kind;
  const char* action;  // "down", "move", "up"
  // These are drawable pixels, the unit a script uses. PushSdlEvents converts them to window
  // points or fractions.
  float x, y;          // pixels from the bottom-left corner
  int button = 0;      // mouse button, or finger id
};

// Points lie on a 540 by 960 drawable. The press in frame 2 has no move before it, so the pointer
// position must come from the button event itself. In frame 3 the second button goes down while
// the first is still held.
const std::vector<Step> kMouseAndKeys = {
    {1, Step::Mouse, "move", 10, 20},
    {2, Step::Mouse, "down", 100, 200},
    {2, Step::KeyPress, "down", 0, 0},
    {3, Step::Mouse, "move", 150, 260},
    {3, Step::Mouse, "down", 150, 260, 1},
    {4, Step::Mouse, "up", 150, 260},
    {4, Step::Mouse, "up", 150, 260, 1},
    {4, Step::KeyPress, "up", 0, 0},
    {5, Step::Mouse, "move", 538, 2},
};

// The second finger lands while the first is moving and stays after the first has lifted, so ids
// must stay with their finger when the number of touches changes.
const std::vector<Step> kTouches = {
    {1, Step::Touch, "down", 270, 480, 0},
    {2, Step::Touch, "down", 54, 96, 1},
    {2, Step::Touch, "move", 135, 720, 0},
    {3, Step::Touch, "up", 135, 720, 0},
    {4, Step::Touch, "up", 54, 96, 1},
};

// One more than the last step's frame, 5, so the final snapshot shows a frame without any events.
constexpr int kFrames = 6;

// Writes the steps as the JSON array InputScript::Parse reads. Coordinates go out unchanged, as
// pixels from the bottom-left.
std::string ScriptText(const std::vector<Step>& steps) {
  std::string text = "[";
  for (const Step& s : steps) {
    char entry[160];
    if (s.kind == Step::KeyPress) {
      std::snprintf(entry, sizeof entry, R"({"frame":%d,"key":"Z","state":"%s"},)", s.frame, s.action);
    } else if (s.kind == Step::Touch) {
      std::snprintf(entry, sizeof entry, R"({"frame":%d,"pointer":"%s","touch":%d,"x":%g,"y":%g},)", s.frame,
                    s.action, s.button, s.x, s.y);
    } else if (std::string(s.action) == "move") {
      std::snprintf(entry, sizeof entry, R"({"frame":%d,"pointer":"move","x":%g,"y":%g},)", s.frame, s.x, s.y);
    } else {
      std::snprintf(entry, sizeof entry, R"({"frame":%d,"pointer":"%s","button":%d,"x":%g,"y":%g},)", s.frame,
                    s.action, s.button, s.x, s.y);
    }
    text += entry;
  }
  // Each entry ends in a comma, and the last one becomes the closing bracket. This needs at least
  // one step: with none, the opening bracket itself would be overwritten.
  text.back() = ']';
  return text;
}

// The SDL events a person's devices would make for the steps of one frame, on a window of the given
// geometry (points top-down, touches as fractions of the window).
void PushSdlEvents(const std::vector<Step>& steps, int frame, const SdlBackend::Geometry& g) {
  // Window points per drawable pixel: 270 / 540 = 0.5 on the high-DPI geometry used below.
  const float sx = static_cast<float>(g.windowWidth) / g.drawableWidth;
  const float sy = static_cast<float>(g.windowHeight) / g.drawableHeight;
  for (const Step& s : steps) {
    if (s.frame != frame) continue;
    SDL_Event e{};
    std::string action = s.action;
    if (s.kind == Step::KeyPress) {
      e.type = action == "down" ? SDL_KEYDOWN : SDL_KEYUP;
      // Both codes are filled in because KeyMap::FromSdl takes the two together.
      e.key.keysym.sym = SDLK_z;
      e.key.keysym.scancode = SDL_SCANCODE_Z;
    } else if (s.kind == Step::Touch) {
      e.type = action == "down" ? SDL_FINGERDOWN : action == "move" ? SDL_FINGERMOTION : SDL_FINGERUP;
      // Fingers 0 and 1 become 1000 and 1077, and the backend has to number them 0 and 1 again for
      // the snapshots to match.
      e.tfinger.fingerId = 1000 + 77 * s.button;  // SDL's ids are not the game's
      e.tfinger.x = s.x / g.drawableWidth;
      // SDL measures touches from the top: pixel (54, 96) of 540 by 960 becomes (0.1, 0.9).
      e.tfinger.y = 1.0f - s.y / g.drawableHeight;
    } else if (action == "move") {
      e.type = SDL_MOUSEMOTION;
      // SDL mouse positions are whole points. At two pixels per point (100, 200) becomes (50, 380)
      // and converts back exactly, but an odd pixel would not: 151 gives 75.5, rounds to 76 and
      // returns as 152. Keep the scripted mouse coordinates even.
      e.motion.x = static_cast<int>(std::lround(s.x * sx));
      e.motion.y = static_cast<int>(std::lround(g.windowHeight - s.y * sy));
    } else {
      e.type = action == "down" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = s.button == 0 ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
      e.button.x = static_cast<int>(std::lround(s.x * sx));
      e.button.y = static_cast<int>(std::lround(g.windowHeight - s.y * sy));
    }
    // SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a negative
    // value on error. The ASSERT leaves just this helper, which must return void for it to
    // compile.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
}

// What game code can read, rounded so that float noise from the unit conversions does not count.
std::string Snapshot(const InputState& in, bool withPointer) {
  char line[200];
  std::string text;
  // Down, held, up, each at a fixed place: a button held since an earlier frame reads "-H-".
  auto flags = [](bool d, bool h, bool u) { return std::string(d ? "D" : "-") + (h ? "H" : "-") + (u ? "U" : "-"); };
  // Touch runs leave out pointer and keys, so those are not compared there.
  if (withPointer) {
    Vector2 p = in.PointerPosition(), d = in.PointerDelta();
    std::snprintf(line, sizeof line, "pointer %.2f,%.2f delta %.2f,%.2f ", p.x, p.y, d.x, d.y);
    text += line;
    for (int b = 0; b < 2; ++b) {
      text += "b" + std::to_string(b) + " " + flags(in.MouseButtonDown(b), in.MouseButton(b), in.MouseButtonUp(b)) + " ";
    }
    text += "Z " + flags(in.KeyDown(Key::Z), in.KeyHeld(Key::Z), in.KeyUp(Key::Z));
  }
  // Touches are written in pointer runs as well, so a stray touch on one side makes the comparison
  // fail.
  for (int i = 0; i < in.TouchCount(); ++i) {
    Touch t = in.TouchAt(i);
    std::snprintf(line, sizeof line, " touch %d at %.2f,%.2f moved %.2f,%.2f phase %d", t.fingerId, t.position.x,
                  t.position.y, t.deltaPosition.x, t.deltaPosition.y, static_cast<int>(t.phase));
    text += line;
  }
  return text;
}

// Takes one snapshot in each OnInput call, from the state game code would read through
// InputState::Current(). Run by the application in both headless and window tests, so their frames
// can be compared by index.
class Recorder : public WorldSystem {
 public:
  explicit Recorder(bool withPointer) : withPointer_(withPointer) {}
  void OnInput() override { frames.push_back(Snapshot(InputState::Current(), withPointer_)); }
  std::vector<std::string> frames;

 private:
  bool withPointer_;
};

// The reference side of the comparisons: plays the steps as a script through a whole Application
// and returns one snapshot per frame.
std::vector<std::string> RunHeadless(const std::vector<Step>& steps, bool withPointer) {
  std::string error;
  std::optional<InputScript> script = InputScript::Parse(ScriptText(steps), "steps.json", &error);
  // An ASSERT cannot be used in a function that returns a value, so after a failed parse the run
  // goes on without a script.
  EXPECT_TRUE(script) << error;
  // Declared before the world, so it is destroyed after it: the world holds a plain pointer to it.
  Recorder recorder(withPointer);
  World world;
  world.AddSystem(&recorder);
  ApplicationConfig config;
  config.frames = kFrames;
  config.script = script ? &*script : nullptr;
  Application app(std::make_unique<HeadlessBackend>(), config);
  EXPECT_EQ(app.Run(world, &error), 0) << error;
  world.RemoveSystem(&recorder);
  return recorder.frames;
}

// Adds a word to one string for each call, so a single comparison checks which events arrived and
// in what order.
class NullEvents : public PlatformEvents {
 public:
  void Focus(bool focused) override { seen += focused ? "focus " : "blur "; }
  void Pause(bool paused) override { seen += paused ? "pause " : "resume "; }
  void QuitRequested() override { seen += "quit "; }
  void Resized(int, int) override { seen += "resize "; }
  std::string seen;
};

// SDL's event queue alone: no window, no display.
class SdlEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logging::SetConsoleEnabled(false);
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    previousDriver = driver ? std::optional<std::string>(driver) : std::nullopt;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    int started;
    {
      // The scope covers nothing but SDL's start. The result is kept outside it, so the check runs
      // after the scope has closed.
      DriverAllocationScope systemLibraries;
      started = SDL_InitSubSystem(SDL_INIT_EVENTS);
    }
    ASSERT_EQ(started, 0) << SDL_GetError();
    // Drops whatever startup left in the queue, so that RunDispatch polls just the events a test
    // pushes.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    // The window test after this one wants the real driver.
    if (previousDriver) {
      setenv("SDL_VIDEODRIVER", previousDriver->c_str(), 1);
    } else {
      // A variable that was absent is removed again, since one set to an empty string is not the
      // same as none.
      unsetenv("SDL_VIDEODRIVER");
    }
    logging::SetConsoleEnabled(true);
  }

  // Frames as the application runs them, with the backend's dispatch against a high-DPI geometry.
  std::vector<std::string> RunDispatch(const std::vector<Step>& steps, bool withPointer) {
    // Two drawable pixels to a window point, so a mix-up of the two units changes the snapshot.
    const SdlBackend::Geometry hiDpi{270, 480, 540, 960};
    // Create is never called: Dispatch gets the geometry as an argument and needs no window here.
    SdlBackend backend;
    InputState input;
    input.SetMousePresent(true);
    std::vector<std::string> frames;
    for (int frame = 1; frame <= kFrames; ++frame) {
      // The order matters: BeginFrame opens the frame, the queued events are applied, EndEvents
      // closes it, and then the state is read, as game code would see it.
      input.BeginFrame();
      PushSdlEvents(steps, frame, hiDpi);
      SDL_Event e;
      while (SDL_PollEvent(&e)) backend.Dispatch(e, hiDpi, input, events);
      input.EndEvents(1.0f / 60);
      frames.push_back(Snapshot(input, withPointer));
    }
    return frames;
  }
  NullEvents events;
  std::optional<std::string> previousDriver;
};

TEST_F(SdlEventsTest, MouseAndKeysReachTheStateAScriptMakes) {
  std::vector<std::string> scripted = RunHeadless(kMouseAndKeys, true);
  std::vector<std::string> sdl = RunDispatch(kMouseAndKeys, true);
  // Fatal, because the loop below indexes both lists by the same number.
  ASSERT_EQ(scripted.size(), sdl.size());
  for (size_t i = 0; i < sdl.size(); ++i) EXPECT_EQ(sdl[i], scripted[i]) << "frame " << i + 1;
  // Guards against two runs that agree on a wrong state. Index 1 is frame 2, where the press at
  // window point (50, 380) must read as pixel (100, 200).
  EXPECT_NE(sdl[1].find("pointer 100.00,200.00"), std::string::npos) << sdl[1];
}

TEST_F(SdlEventsTest, TouchesReachTheStateAScriptMakesWithSmallFingerIds) {
  std::vector<std::string> scripted = RunHeadless(kTouches, false);
  std::vector<std::string> sdl = RunDispatch(kTouches, false);
  ASSERT_EQ(scripted.size(), sdl.size());
  for (size_t i = 0; i < sdl.size(); ++i) EXPECT_EQ(sdl[i], scripted[i]) << "frame " << i + 1;
}

TEST_F(SdlEventsTest, WindowEventsBecomePauseFocusAndQuit) {
  SdlBackend backend;
  InputState input;
  const Uint8 windowEvents[] = {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED,
                                SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_MOVED, SDL_WINDOWEVENT_CLOSE};
  // In order these give blur, pause, resume and focus; the move gives nothing and the close gives
  // quit. The SDL_QUIT sent afterwards adds the second quit in the expected string.
  for (Uint8 we : windowEvents) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = we;
    backend.Dispatch(e, {}, input, events);
  }
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  backend.Dispatch(quit, {}, input, events);
  EXPECT_EQ(events.seen, "blur pause resume focus quit quit ");
}

TEST_F(SdlEventsTest, TouchesMadeFromTheMouseAreNotTouches) {
  SdlBackend backend;
  InputState input;
  input.BeginFrame();
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  // SDL marks touches it makes from mouse events with this id. Counting them would report one
  // click both as a mouse button and as a finger.
  e.tfinger.touchId = SDL_MOUSE_TOUCHID;
  // The middle of the window, so the position gives no reason to ignore the event.
  e.tfinger.x = e.tfinger.y = 0.5f;
  backend.Dispatch(e, {270, 480, 540, 960}, input, events);
  input.EndEvents(1.0f / 60);
  EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(SdlEventsTest, AGamepadsLeftStickAndBReachTheAxesAndCancel) {
  SdlBackend backend;
  InputState input;
  // Each call is one full input frame. The state carries over to the next call, so a button stays
  // held until an event releases it.
  auto frame = [&](std::initializer_list<SDL_Event> sdl) {
    input.BeginFrame();
    for (const SDL_Event& e : sdl) backend.Dispatch(e, {270, 480, 540, 960}, input, events);
    input.EndEvents(1.0f / 60);
  };
  auto axis = [](uint8_t which, int16_t value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    // The controller's instance id. The button events and the removal below use the same one, so
    // they all concern one gamepad.
    e.caxis.which = 7;
    e.caxis.axis = which;
    e.caxis.value = value;
    return e;
  };
  auto button = [](uint8_t which, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = 7;
    e.cbutton.button = which;
    return e;
  };
  // A device added that SDL cannot open (there is none) changes nothing and breaks nothing.
  SDL_Event added{};
  added.type = SDL_CONTROLLERDEVICEADDED;
  // For an added device SDL passes a device index, not an instance id, so this 0 is unrelated to
  // the 7 above.
  added.cdevice.which = 0;
  frame({added});

  // SDL's y runs down: pushing the stick up is a negative value and Vertical 1.
  frame({axis(SDL_CONTROLLER_AXIS_LEFTX, 32767), axis(SDL_CONTROLLER_AXIS_LEFTY, -32768)});
  // The stick's range is uneven, from -32768 to 32767, yet both ends must give exactly 1 in size.
  EXPECT_EQ(input.Axis("Horizontal"), 1.0f);
  EXPECT_EQ(input.Axis("Vertical"), 1.0f);
  frame({axis(SDL_CONTROLLER_AXIS_LEFTX, -32768), axis(SDL_CONTROLLER_AXIS_LEFTY, 32767)});
  EXPECT_EQ(input.AxisRaw("Horizontal"), -1.0f);
  EXPECT_EQ(input.AxisRaw("Vertical"), -1.0f);
  // A stick at rest, a little off centre, reads as 0; the right stick and triggers are not the axes.
  frame({axis(SDL_CONTROLLER_AXIS_LEFTX, 3000), axis(SDL_CONTROLLER_AXIS_LEFTY, -4000),
         axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767), axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767)});
  // 3000 and 4000 are about 9% and 12% of full travel. The result must be exactly 0, not merely
  // small, although the right stick and a trigger are at their limit in the same frame.
  EXPECT_EQ(input.Axis("Horizontal"), 0.0f);
  EXPECT_EQ(input.Axis("Vertical"), 0.0f);

  frame({button(SDL_CONTROLLER_BUTTON_B, true)});
  EXPECT_TRUE(input.ButtonDown("Cancel"));
  // A goes down in the frame that releases B and is not released afterwards, so it is still held
  // when the gamepad is removed below.
  frame({button(SDL_CONTROLLER_BUTTON_A, true), button(SDL_CONTROLLER_BUTTON_B, false)});
  EXPECT_TRUE(input.ButtonUp("Cancel") && !input.Button("Cancel"));
  EXPECT_TRUE(input.GamepadButtonDown(GamepadButton::A));

  // Pulled out while pushed and held: everything lets go.
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  removed.cdevice.which = 7;
  frame({axis(SDL_CONTROLLER_AXIS_LEFTX, 32767), button(SDL_CONTROLLER_BUTTON_B, true)});
  // No release events are sent. The removal alone must centre the axis and report B and A as let
  // go in this frame, so code waiting for a release still gets one.
  frame({removed});
  EXPECT_EQ(input.Axis("Horizontal"), 0.0f);
  EXPECT_TRUE(input.ButtonUp("Cancel"));
  EXPECT_TRUE(input.GamepadButtonUp(GamepadButton::A));
}

// A Latin letter in the keycode decides first: SDLK_a at the place of Q gives A. Otherwise the
// scancode decides: 0x444 at the place of A gives A, and an ampersand at the place of 1 gives
// Alpha1. Several SDL keys may share one Key, as keypad Enter gives Return, and a key without a
// counterpart gives None.
TEST(KeyMapTest, LettersFollowTheLayoutOtherKeysTheirPlace) {
  struct Case {
    SDL_Keycode keycode;
    SDL_Scancode scancode;
    Key key;
  } cases[] = {
      {SDLK_z, SDL_SCANCODE_Z, Key::Z},
      {SDLK_a, SDL_SCANCODE_Q, Key::A},                 // AZERTY: the key at Q types A
      {0x444, SDL_SCANCODE_A, Key::A},                  // Cyrillic letter on the A key
      {SDLK_AMPERSAND, SDL_SCANCODE_1, Key::Alpha1},    // AZERTY digit row
      {SDLK_0, SDL_SCANCODE_0, Key::Alpha0},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, Key::LeftArrow},
      {SDLK_F12, SDL_SCANCODE_F12, Key::F12},
      {SDLK_RCTRL, SDL_SCANCODE_RCTRL, Key::RightControl},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, Key::Return},
      {SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, Key::Escape},
      {SDLK_F13, SDL_SCANCODE_F13, Key::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyMap::FromSdl(c.keycode, c.scancode), c.key) << "keycode " << c.keycode << ", scancode " << c.scancode;
  }
}

// A real window: needs a display (tools/xvfb-check.sh gives one); skipped without.
class ClearTo : public WorldSystem {
 public:
  // In 8 bits the colour is 0.2, 0.4 and 0.8 times 255, that is 51, 102 and 204, which the
  // screenshot check expects.
  void OnRender() override {
    glClearColor(0.2f, 0.4f, 0.8f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
};

// Plays the mouse and key steps through a real window, then replays them headless at the size the
// window really got and compares the frames. The screenshot taken on the way is checked for size
// and colour.
TEST(SdlWindowTest, OpensAWindowWhoseDevicesAndScreenshotsMatch) {
  logging::SetConsoleEnabled(false);
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
  // Keep the desktop pointer out of the window, so its own motion does not join the scripted one.
  int started;
  {
    DriverAllocationScope systemLibraries;
    started = SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  if (started != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
  SDL_WarpMouseGlobal(0, 0);

  std::filesystem::path shot = std::filesystem::temp_directory_path() / "skyrail-window-shot.png";
  // A picture left by an earlier run must not pass for this one's.
  std::filesystem::remove(shot);
  auto backend = std::make_unique<SdlBackend>();
  // Kept because the application takes over the backend. Valid while app exists, which is the
  // inner block below.
  SdlBackend* window = backend.get();
  window->Gl().AddScreenshot({shot.string(), 3});
  ApplicationConfig config;
  config.backend.width = 135;
  config.backend.height = 240;
  config.frames = kFrames;
  Recorder recorder(true);
  ClearTo clear;
  World world;
  world.AddSystem(&recorder);
  world.AddSystem(&clear);
  std::string error;
  {
    // The block ends the application, and the window with it, before SDL's video is shut down at
    // the end of the test.
    Application app(std::move(backend), config);
    if (!app.Start(world, &error)) {
      // Balances the SDL_InitSubSystem above, since the skip returns from the test here.
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      GTEST_SKIP() << error;
    }
    // Read back from the window rather than taken from the config, since the system may give
    // another size or pixel density.
    SdlBackend::Geometry g = window->GetGeometry();
    EXPECT_EQ(app.Backend().Width(), g.drawableWidth);
    // Scale the scripted points to this window so that both runs see the same pixels.
    std::vector<Step> steps = kMouseAndKeys;
    for (Step& s : steps) {
      // On a drawable 135 wide, x = 100 becomes 100 * 135 / 540 = 25. Rounding keeps whole pixels,
      // which the integer mouse events can carry.
      s.x = std::round(s.x * g.drawableWidth / 540);
      s.y = std::round(s.y * g.drawableHeight / 960);
    }
    for (int frame = 1; frame <= kFrames; ++frame) {
      // Pushed before the step, so that this frame's poll finds them in the queue.
      PushSdlEvents(steps, frame, g);
      app.Step();
    }
    app.Finish();
    world.RemoveSystem(&recorder);
    world.RemoveSystem(&clear);

    std::string scriptText = ScriptText(steps);
    std::optional<InputScript> script = InputScript::Parse(scriptText, "steps.json", &error);
    ASSERT_TRUE(script) << error;
    Recorder headless(true);
    World other;
    other.AddSystem(&headless);
    // The copy keeps the frame count, so both recorders end up with lists of equal length. The
    // size becomes the drawable's, because the scaled steps are in its pixels.
    ApplicationConfig headlessConfig = config;
    headlessConfig.script = &*script;
    headlessConfig.backend.width = g.drawableWidth;
    headlessConfig.backend.height = g.drawableHeight;
    Application replay(std::make_unique<HeadlessBackend>(), headlessConfig);
    ASSERT_EQ(replay.Run(other, &error), 0) << error;
    other.RemoveSystem(&headless);
    ASSERT_EQ(recorder.frames.size(), headless.frames.size());
    for (size_t i = 0; i < headless.frames.size(); ++i) {
      EXPECT_EQ(recorder.frames[i], headless.frames[i]) << "frame " << i + 1;
    }

    int w = 0, h = 0, channels = 0;
    // Asks for four channels whatever the file holds, so the first three bytes are the red, green
    // and blue of the first pixel. The result is null if the file is absent or unreadable.
    stbi_uc* pixels = stbi_load(shot.string().c_str(), &w, &h, &channels, 4);
    ASSERT_TRUE(pixels) << "no screenshot at " << shot;
    EXPECT_EQ(w, g.drawableWidth);
    EXPECT_EQ(h, g.drawableHeight);
    // A difference of 1 is allowed for how the driver rounds a colour to 8 bits.
    EXPECT_NEAR(pixels[0], 51, 1);
    EXPECT_NEAR(pixels[1], 102, 1);
    EXPECT_NEAR(pixels[2], 204, 1);
    stbi_image_free(pixels);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  std::filesystem::remove(shot);
  logging::SetConsoleEnabled(true);
}

}  // namespace
