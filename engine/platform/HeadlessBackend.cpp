#include "engine/platform/HeadlessBackend.h"

#include "engine/platform/StopSignals.h"

namespace engine {

bool HeadlessBackend::Create(const BackendConfig& config, std::string* error) {
  if (config.width <= 0 || config.height <= 0) {
    if (error) *error = "the screen size must be positive";
    return false;
  }
  width_ = config.width;
  height_ = config.height;
  // Ctrl-C, a kill or a closed terminal ends an unbounded headless run the normal way.
  CatchStopSignals();
  return true;
}

void HeadlessBackend::Shutdown() {
  ReleaseStopSignals();
}

void HeadlessBackend::PollEvents(InputState& input, PlatformEvents& events) {
  (void)input;
  if (StopSignalled()) events.QuitRequested();
}

}  // namespace engine
