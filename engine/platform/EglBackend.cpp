#include "engine/platform/EglBackend.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/StopSignals.h"

namespace engine {

EglBackend::~EglBackend() { offscreen_.Destroy(); }

bool EglBackend::Create(const BackendConfig& config, std::string* error) {
  std::string why;
  bool made;
  {
    DriverAllocationScope driverSetup;
    made = offscreen_.Create(config.width, config.height, &why);
  }
  if (!made) {
    if (error) *error = "offscreen: " + why;
    return false;
  }
  Log("offscreen: EGL " + offscreen_.EglVersion() + ", OpenGL " + GlContext::Describe() + ", " +
      std::to_string(config.width) + "x" + std::to_string(config.height));
  lastFrame_ = 0;
  gl_.ContextCreated();
  gl_.SetTarget({offscreen_.Framebuffer(), config.width, config.height});
  CatchStopSignals();
  return true;
}

void EglBackend::PollEvents(InputState& input, PlatformEvents& events) {
  // No devices: scripts feed the input.
  (void)input;
  if (StopSignalled()) events.QuitRequested();
}

void EglBackend::BeginFrame() {
  if (!offscreen_.Valid()) return;
  offscreen_.MakeCurrent();
  gl_.BeginFrame();
}

void EglBackend::EndFrame() {
  if (!offscreen_.Valid()) return;
  lastFrame_ = Time::FrameCount();
  gl_.CaptureDue(lastFrame_);
}

void EglBackend::Shutdown() {
  ReleaseStopSignals();
  if (offscreen_.Valid()) gl_.ReportMissed(lastFrame_);
  offscreen_.Destroy();
}

}  // namespace engine
