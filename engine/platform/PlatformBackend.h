// What the application needs from a platform: a surface to draw to (a window, an offscreen EGL
// surface, or nothing), device events, and presenting a frame at the pace vsync or the target frame
// rate asks for. Headless, offscreen and window backends implement it; the main loop drives it.
#pragma once

#include <string>

#include "engine/core/Time.h"
#include "engine/platform/InputState.h"
#include "engine/platform/RuntimePlatform.h"

namespace engine {

struct BackendConfig {
  int width = 540;
  int height = 960;
  bool fullscreen = false;
  std::string title = "Skyrail";
};

// Application notifications a backend reports while it polls; the application passes them to the
// world in the order they came.
class PlatformEvents {
 public:
  virtual ~PlatformEvents() = default;
  virtual void Focus(bool focused) = 0;
  // Minimised or sent to the background (true), restored (false).
  virtual void Pause(bool paused) = 0;
  // The window was closed or the system asked the game to end.
  virtual void QuitRequested() = 0;
  // The drawable size in pixels changed.
  virtual void Resized(int width, int height) = 0;
};

class PlatformBackend {
 public:
  virtual ~PlatformBackend() = default;

  virtual std::string_view Name() const = 0;
  virtual RuntimePlatform Platform() const = 0;
  // Opens the window or surface (and the GL context, where there is one). False with a one-line
  // reason in error when it cannot; the application then exits with status 2.
  virtual bool Create(const BackendConfig& config, std::string* error) = 0;
  // Closes what Create opened; called once, after the world heard OnApplicationQuit.
  virtual void Shutdown() {}

  // Drawable size in pixels and density; the application copies them into engine::Screen.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual float Dpi() const { return 96.0f; }
  // True when frames must take exactly TimeState::fixedRealDelta (headless, offscreen): runs are
  // then reproducible. A window backend returns false and the application measures real time.
  virtual bool FixedDelta() const = 0;
  // A GL context exists and is current between BeginFrame and EndFrame.
  virtual bool HasGraphics() const { return false; }

  // Phase 1: feeds this frame's device events into input (already past BeginFrame) and reports
  // focus, pause, quit and resizes to events.
  virtual void PollEvents(InputState& input, PlatformEvents& events) = 0;
  // While paused the world does not run; the backend waits here for events instead of spinning.
  virtual void WaitWhilePaused() {}
  // Around the world's frame: make the context current and clear; then finish the frame's drawing
  // (screenshots are read here, before the swap).
  virtual void BeginFrame() {}
  virtual void EndFrame() {}
  // Shows the frame and paces the loop: with vSyncCount > 0 the swap waits for it; with vsync off and
  // targetFrameRate > 0 the backend sleeps out the rest of the frame.
  virtual void PresentAndWait(const TimeState& time) { (void)time; }
  // The game asked to quit: a window backend may close its window at once.
  virtual void RequestQuit() {}
};

}  // namespace engine
