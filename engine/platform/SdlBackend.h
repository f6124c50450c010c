// The window backend: an SDL2 window (resizable, fullscreen on request, high-DPI aware) with a GL 3.3
// core context; mouse, touches, keys and gamepads into the input state, minimise as pause, focus,
// close as quit, and frames paced by vsync or the target frame rate.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/platform/GlContext.h"
#include "engine/platform/PlatformBackend.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

class SdlBackend : public PlatformBackend {
 public:
  // Window size in SDL's coordinates (points) and the drawable size in pixels; they differ on high-DPI
  // screens. Device events come in points and reach the input state in drawable pixels.
  struct Geometry {
    int windowWidth = 0;
    int windowHeight = 0;
    int drawableWidth = 0;
    int drawableHeight = 0;
  };

  SdlBackend() = default;
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  std::string_view Name() const override { return "window"; }
  RuntimePlatform Platform() const override;
  bool Create(const BackendConfig& config, std::string* error) override;
  void Shutdown() override;
  int Width() const override { return geometry_.drawableWidth; }
  int Height() const override { return geometry_.drawableHeight; }
  float Dpi() const override { return dpi_; }
  bool FixedDelta() const override { return false; }
  bool HasGraphics() const override { return context_ != nullptr; }
  void PollEvents(InputState& input, PlatformEvents& events) override;
  void WaitWhilePaused() override;
  void BeginFrame() override;
  void EndFrame() override;
  void PresentAndWait(const TimeState& time) override;
  void RequestQuit() override;

  // One SDL event into the input state and the application notifications, against the given geometry.
  // PollEvents runs every queued event through it; it needs no window, so it can be checked alone.
  void Dispatch(const SDL_Event& event, const Geometry& geometry, InputState& input, PlatformEvents& events);

  const Geometry& GetGeometry() const { return geometry_; }
  // Seconds between the last two presented frames, as the clock measured them.
  float LastFrameSeconds() const { return lastFrameSeconds_; }
  // The swap interval in effect: vsync count granted by the driver, 0 when off or refused.
  int SwapInterval() const { return swapInterval_; }

  GlContext& Gl() { return gl_; }
  const GlContext& Gl() const { return gl_; }

 private:
  int FingerIndex(int64_t sdlFinger, bool allocate);
  void RefreshGeometry(PlatformEvents* events);
  void ApplySwapInterval(int vSyncCount);
  void Release();

  GlContext gl_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool sdlStarted_ = false;
  bool padsStarted_ = false;
  std::vector<void*> pads_;  // SDL_GameController handles of the pads opened
  bool textInputOn_ = true;  // SDL starts with text input on where there is no on-screen keyboard
  Geometry geometry_;
  float dpi_ = 96.0f;
  // SDL finger ids are opaque and large; the game sees 0, 1, ... as phones number them.
  std::vector<int64_t> fingers_;
  int requestedVSync_ = -1;
  int swapInterval_ = 0;
  int refreshRate_ = 60;
  std::chrono::steady_clock::time_point lastPresent_{};
  std::chrono::steady_clock::time_point nextDeadline_{};
  float lastFrameSeconds_ = 0;
  int64_t lastFrame_ = 0;
};

}  // namespace engine
