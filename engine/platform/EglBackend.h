// The offscreen backend (`--offscreen WxH`): an OpenGL 3.3 core context on EGL without any display or
// surface, drawing into a framebuffer of the asked size that the renderer treats as the screen. Frames
// take the fixed real delta, as in headless runs, so an offscreen run and its screenshots repeat exactly.
#pragma once

#include <cstdint>

#include "engine/platform/GlContext.h"
#include "engine/platform/PlatformBackend.h"
#include "engine/render/OffscreenContext.h"

namespace engine {

class EglBackend : public PlatformBackend {
 public:
  EglBackend() = default;
  ~EglBackend() override;
  EglBackend(const EglBackend&) = delete;
  EglBackend& operator=(const EglBackend&) = delete;

  std::string_view Name() const override { return "offscreen"; }
  RuntimePlatform Platform() const override { return RuntimePlatform::Linux; }
  bool Create(const BackendConfig& config, std::string* error) override;
  void Shutdown() override;
  int Width() const override { return gl_.Target().width; }
  int Height() const override { return gl_.Target().height; }
  bool FixedDelta() const override { return true; }
  bool HasGraphics() const override { return offscreen_.Valid(); }
  void PollEvents(InputState& input, PlatformEvents& events) override;
  void BeginFrame() override;
  void EndFrame() override;

  // Starts loading the GL driver (the EGL display's initialisation: the software rasterizer's
  // libraries, its threads) on a helper thread, so that it overlaps the start-up's data loading;
  // Create waits for it. The helper calls EGL only and touches nothing of the engine.
  static void StartLoadingDriver();

  // Screen target, listener and screenshots; set them up before Create or after, both work.
  GlContext& Gl() { return gl_; }
  const GlContext& Gl() const { return gl_; }

 private:
  GlContext gl_;
  OffscreenContext offscreen_;
  int64_t lastFrame_ = 0;
};

}  // namespace engine
