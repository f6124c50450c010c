/*
 * Runs the engine on an EGL context without a window. A helper thread may initialise the display
 * early; Create joins it, makes the context and hands its framebuffer to the GL state as the
 * screen target. BeginFrame and EndFrame then bracket each drawn frame, and Shutdown reports
 * unreached screenshots before it destroys the context.
 */
#include "engine/platform/EglBackend.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/StopSignals.h"

namespace engine {
namespace {
// Joined before the backend's own EGL calls, or at the process's end when none came.
struct DriverLoader {
  std::thread thread;
  // Destroying a std::thread that is still joinable ends the process through std::terminate, so
  // the join is made here too.
  ~DriverLoader() { Wait(); }
  void Wait() {
    if (thread.joinable()) thread.join();
  }
};
DriverLoader& Loader() {
  static DriverLoader loader;
  return loader;
}
}  // namespace

void EglBackend::StartLoadingDriver() {
  DriverLoader& loader = Loader();
  // While an earlier loader is not yet joined, a second call does nothing; assigning over a
  // joinable thread would terminate the process.
  if (loader.thread.joinable()) return;
  loader.thread = std::thread([] {
    DriverAllocationScope driverSetup;
    // The same display OffscreenContext asks for: its eglInitialize then finds it initialised.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!extensions || !std::strstr(extensions, "EGL_MESA_platform_surfaceless")) return;
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display != EGL_NO_DISPLAY) eglInitialize(display, nullptr, nullptr);
  });
}

EglBackend::~EglBackend() { offscreen_.Destroy(); }

bool EglBackend::Create(const BackendConfig& config, std::string* error) {
  Loader().Wait();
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
  // Kept for Shutdown, which passes it to ReportMissed as the last frame the run finished.
  lastFrame_ = Time::FrameCount();
  gl_.CaptureDue(lastFrame_);
}

void EglBackend::Shutdown() {
  ReleaseStopSignals();
  if (offscreen_.Valid()) gl_.ReportMissed(lastFrame_);
  offscreen_.Destroy();
}

}  // namespace engine
