#include "engine/platform/SdlBackend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/KeyMap.h"
#include "engine/platform/StopSignals.h"

namespace engine {
namespace {

constexpr int64_t kFreeFinger = std::numeric_limits<int64_t>::min();
constexpr const char* kNoDisplay =
    "there is no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); "
    "--offscreen WxH draws without one (pictures with --screenshot FILE@FRAME), --headless runs without pictures";

// Gives the game's button number, or -1 for extra buttons, which Dispatch drops.
int ButtonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

std::optional<GamepadButton> PadButton(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A: return GamepadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return GamepadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return GamepadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Back;
    case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
    default: return std::nullopt;
  }
}

// SDL's stick runs −32768..32767 with y down; the game's runs −1..1 with y up.
float StickValue(int16_t raw, bool flip) {
  const float v = std::max(static_cast<float>(raw) / 32767.0f, -1.0f);
  return flip ? -v : v;
}

}  // namespace

SdlBackend::~SdlBackend() { Release(); }

// Any name not listed here, including other Unix systems, is reported as Linux.
RuntimePlatform SdlBackend::Platform() const {
  const char* name = SDL_GetPlatform();
  if (std::strcmp(name, "Windows") == 0) return RuntimePlatform::Windows;
  if (std::strcmp(name, "Mac OS X") == 0) return RuntimePlatform::MacOS;
  if (std::strcmp(name, "Android") == 0) return RuntimePlatform::Android;
  if (std::strcmp(name, "iOS") == 0) return RuntimePlatform::IPhone;
  return RuntimePlatform::Linux;
}

bool SdlBackend::Create(const BackendConfig& config, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "window: " + why;
    Release();
    return false;
  };
  if (config.width <= 0 || config.height <= 0) {
    return fail("the size " + std::to_string(config.width) + "x" + std::to_string(config.height) + " is not positive");
  }
  // Without a display SDL falls back to its offscreen driver: the game would run where nobody sees
  // it. A driver asked for by name (SDL_VIDEODRIVER) is the asker's business.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const bool chosen = asked && *asked;
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  if (!chosen && std::strcmp(SDL_GetPlatform(), "Linux") == 0 && !set("DISPLAY") && !set("WAYLAND_DISPLAY"))
    return fail(kNoDisplay);
  DriverAllocationScope driverSetup;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    return fail(std::string("cannot start SDL video (is there a display?): ") + SDL_GetError());
  }
  sdlStarted_ = true;
  if (const char* driver = SDL_GetCurrentVideoDriver();
      !chosen && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
    return fail(kNoDisplay);
  // SDL turns SIGINT and SIGTERM into a quit event; a closed terminal (SIGHUP) would end the game
  // where it stands. The same handler for all three, polled with the events.
  CatchStopSignals();
  // Pads are a bonus: without the subsystem the game plays on with mouse and keys. Pads already
  // plugged in arrive as added-device events.
  padsStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!padsStarted_) LogWarning(std::string("window: no gamepad support: ") + SDL_GetError());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  int width = config.width, height = config.height;
  if (config.fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Full screen is only a request to the window manager; without one (or before it answers) the
    // window keeps its first size while SDL already reports the desktop's, and the back buffer with it.
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
      width = desktop.w;
      height = desktop.h;
    }
  }
  window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             flags);
  if (!window_) return fail(std::string("cannot open the window: ") + SDL_GetError());
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) return fail(std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError());
  if (SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) != 0) {
    return fail(std::string("cannot make the OpenGL context current: ") + SDL_GetError());
  }
  if (!GlContext::HasVersion33()) return fail("the context is older than OpenGL 3.3: " + GlContext::Describe());

  int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) refreshRate_ = mode.refresh_rate;
  float ddpi = 0;
  if (SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) dpi_ = ddpi;
  gl_.ContextCreated();
  RefreshGeometry(nullptr);
  ApplySwapInterval(Time::VSyncCount());
  lastPresent_ = {};
  nextDeadline_ = {};
  lastFrame_ = 0;
  Log("window: OpenGL " + GlContext::Describe() + ", " + std::to_string(geometry_.windowWidth) + "x" +
      std::to_string(geometry_.windowHeight) + " (drawable " + std::to_string(geometry_.drawableWidth) + "x" +
      std::to_string(geometry_.drawableHeight) + "), swap interval " + std::to_string(swapInterval_));
  return true;
}

// Re-reads both sizes and points the GL target at the new drawable. Resized is sent only when the
// pixel size changed: going from 540x960 points at scale 2 to 1080x1920 points at scale 1 leaves
// 1080x1920 pixels, so only the pointer scaling changes.
void SdlBackend::RefreshGeometry(PlatformEvents* events) {
  if (!window_) return;
  Geometry g;
  SDL_GetWindowSize(window_, &g.windowWidth, &g.windowHeight);
  SDL_GL_GetDrawableSize(window_, &g.drawableWidth, &g.drawableHeight);
  bool resized = g.drawableWidth != geometry_.drawableWidth || g.drawableHeight != geometry_.drawableHeight;
  geometry_ = g;
  gl_.SetTarget({0, g.drawableWidth, g.drawableHeight});
  if (resized && events) events->Resized(g.drawableWidth, g.drawableHeight);
}

void SdlBackend::PollEvents(InputState& input, PlatformEvents& events) {
  input.SetMousePresent(true);
  input.SetTextEventsPresent(true);
  // Phones show their keyboard only while text input runs: on while a field is focused.
  if (input.TextInputWanted() != textInputOn_) {
    textInputOn_ = input.TextInputWanted();
    if (textInputOn_) SDL_StartTextInput(); else SDL_StopTextInput();
  }
  if (StopSignalled()) events.QuitRequested();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_WINDOWEVENT &&
        (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)) {
      RefreshGeometry(&events);
    }
    Dispatch(event, geometry_, input, events);
  }
}

// Maps an SDL finger id to a small index that stays fixed while the finger is down. If ids 7001
// and 7002 hold slots 0 and 1 and 7001 lifts, the next new finger takes slot 0 while 7002 remains
// 1. Without allocate an unknown id gives -1.
int SdlBackend::FingerIndex(int64_t sdlFinger, bool allocate) {
  for (size_t i = 0; i < fingers_.size(); ++i) {
    if (fingers_[i] == sdlFinger) return static_cast<int>(i);
  }
  if (!allocate) return -1;
  auto free = std::find(fingers_.begin(), fingers_.end(), kFreeFinger);
  // insert may reallocate the vector, so the iterator it returns replaces the old one.
  if (free == fingers_.end()) free = fingers_.insert(fingers_.end(), kFreeFinger);
  *free = sdlFinger;
  return static_cast<int>(free - fingers_.begin());
}

void SdlBackend::Dispatch(const SDL_Event& event, const Geometry& g, InputState& input, PlatformEvents& events) {
  // SDL counts y down from the top of the window in points; the game counts pixels up from the bottom.
  const float sx = g.windowWidth > 0 ? static_cast<float>(g.drawableWidth) / g.windowWidth : 1.0f;
  const float sy = g.windowHeight > 0 ? static_cast<float>(g.drawableHeight) / g.windowHeight : 1.0f;
  auto pixelX = [&](float x) { return x * sx; };
  auto pixelY = [&](float y) { return (g.windowHeight - y) * sy; };

  switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      events.QuitRequested();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      events.Pause(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      events.Pause(false);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED: events.Pause(true); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: events.Pause(false); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: events.Focus(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: events.Focus(false); break;
        case SDL_WINDOWEVENT_CLOSE: events.QuitRequested(); break;
        default: break;
      }
      break;
    case SDL_MOUSEMOTION:
      input.PointerEvent(PointerKind::Move, pixelX(static_cast<float>(event.motion.x)),
                         pixelY(static_cast<float>(event.motion.y)));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int button = ButtonIndex(event.button.button);
      if (button < 0) break;
      input.PointerEvent(event.type == SDL_MOUSEBUTTONDOWN ? PointerKind::Down : PointerKind::Up,
                         pixelX(static_cast<float>(event.button.x)), pixelY(static_cast<float>(event.button.y)),
                         button);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touches SDL makes from the mouse would press the pointer twice: the mouse already is the pointer.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      const bool up = event.type == SDL_FINGERUP;
      // A finger already down when the window appeared shows up first as a motion.
      int id = FingerIndex(event.tfinger.fingerId, !up);
      if (id < 0) break;
      TouchPhase phase = event.type == SDL_FINGERDOWN ? TouchPhase::Began : up ? TouchPhase::Ended : TouchPhase::Moved;
      // Finger coordinates are fractions of the window, top-down.
      input.TouchEvent(id, phase, event.tfinger.x * g.drawableWidth, (1.0f - event.tfinger.y) * g.drawableHeight);
      if (up) fingers_[id] = kFreeFinger;
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      Key key = KeyMap::FromSdl(event.key.keysym.sym, event.key.keysym.scancode);
      if (key != Key::None) input.KeyEvent(key, event.type == SDL_KEYDOWN);
      break;
    }
    case SDL_TEXTINPUT:
      input.TextEvent(event.text.text);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (padsStarted_ && SDL_IsGameController(event.cdevice.which)) {
        if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
          pads_.push_back(pad);
          const char* name = SDL_GameControllerName(pad);
          Log(std::string("window: gamepad ") + (name ? name : "(unnamed)"));
        }
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      // `which` is the instance id here; the stick and buttons it held let go either way.
      auto gone = std::find_if(pads_.begin(), pads_.end(), [&](void* pad) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(static_cast<SDL_GameController*>(pad))) ==
               event.cdevice.which;
      });
      if (gone != pads_.end()) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(*gone));
        pads_.erase(gone);
      }
      input.GamepadReleased();
      break;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        input.GamepadAxisEvent(GamepadAxis::LeftX, StickValue(event.caxis.value, false));
      } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        input.GamepadAxisEvent(GamepadAxis::LeftY, StickValue(event.caxis.value, true));
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (std::optional<GamepadButton> button = PadButton(event.cbutton.button)) {
        input.GamepadButtonEvent(*button, event.type == SDL_CONTROLLERBUTTONDOWN);
      }
      break;
    default:
      break;
  }
}

void SdlBackend::WaitWhilePaused() {
  // Sleeps until the next event (a restore, most likely) instead of spinning through empty frames.
  SDL_WaitEventTimeout(nullptr, 100);
}

void SdlBackend::BeginFrame() {
  if (!context_) return;
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
  gl_.BeginFrame();
}

void SdlBackend::EndFrame() {
  if (!context_) return;
  // Kept for Shutdown, which reports missed captures against the last frame drawn.
  lastFrame_ = Time::FrameCount();
  gl_.CaptureDue(lastFrame_);
}

// Tries the requested interval, then 1, then turns vsync off. swapInterval_ records what was
// granted, and PresentAndWait makes up any difference by sleeping.
void SdlBackend::ApplySwapInterval(int vSyncCount) {
  // Stored even if the driver refuses; otherwise PresentAndWait would see a mismatch and ask again
  // every frame.
  requestedVSync_ = vSyncCount;
  swapInterval_ = 0;
  if (!context_) return;
  if (vSyncCount > 0 && SDL_GL_SetSwapInterval(vSyncCount) == 0) {
    swapInterval_ = vSyncCount;
  } else if (vSyncCount > 1 && SDL_GL_SetSwapInterval(1) == 0) {
    swapInterval_ = 1;
  } else {
    SDL_GL_SetSwapInterval(0);
  }
}

void SdlBackend::PresentAndWait(const TimeState& time) {
  if (!window_) return;
  if (time.vSyncCount != requestedVSync_) ApplySwapInterval(time.vSyncCount);
  SDL_GL_SwapWindow(window_);

  // Without a swap that waits, the frame limiter keeps the pace: the target frame rate, or the
  // display's rate divided by the vsync count the driver refused.
  double rate = 0;
  // No swap waits here. A target of 30 gives a rate of 30; with no target, a refused vsync count
  // of 2 on a 60 Hz display also gives 30. With neither set, rate stays 0 and the loop runs
  // unpaced.
  if (swapInterval_ == 0) {
    if (time.targetFrameRate > 0) {
      rate = time.targetFrameRate;
    } else if (time.vSyncCount > 0) {
      rate = static_cast<double>(refreshRate_) / time.vSyncCount;
    }
  } else if (swapInterval_ < time.vSyncCount) {
    // The driver granted 1 where 2 was asked: the swap waits for one refresh, and the limiter
    // stretches the frame to two.
    rate = static_cast<double>(refreshRate_) / time.vSyncCount;
  }
  using Clock = std::chrono::steady_clock;
  Clock::time_point now = Clock::now();
  if (rate > 0) {
    auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    if (nextDeadline_ == Clock::time_point{} || now > nextDeadline_ + period) {
      // First frame, or more than a frame late: start over rather than rush to catch up.
      nextDeadline_ = now + period;
    } else {
      std::this_thread::sleep_until(nextDeadline_);
      // Stepping from the deadline rather than from the wake-up time keeps late wake-ups from
      // adding up. A frame late by less than one period does not sleep, and the next one can
      // regain the time.
      nextDeadline_ += period;
      // Read again so that the measured frame time includes the sleep.
      now = Clock::now();
    }
  } else {
    // Forgets the old deadline, so a limiter switched on later starts afresh.
    nextDeadline_ = {};
  }
  if (lastPresent_ != Clock::time_point{}) lastFrameSeconds_ = std::chrono::duration<float>(now - lastPresent_).count();
  lastPresent_ = now;
}

void SdlBackend::RequestQuit() {
  // Only hides the window: it and the context must stay valid for drawing until Shutdown.
  if (window_) SDL_HideWindow(window_);
}

void SdlBackend::Shutdown() {
  // Comes before Release, while the context still exists.
  if (context_) gl_.ReportMissed(lastFrame_);
  Release();
}

void SdlBackend::Release() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  for (void* pad : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
  pads_.clear();
  if (padsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  padsStarted_ = false;
  if (sdlStarted_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    ReleaseStopSignals();
  }
  sdlStarted_ = false;
  fingers_.clear();
}

}  // namespace engine
