#include "engine/platform/HeadlessBackend.h"

namespace engine {

bool HeadlessBackend::Create(const BackendConfig& config, std::string* error) {
  if (config.width <= 0 || config.height <= 0) {
    if (error) *error = "the screen size must be positive";
    return false;
  }
  width_ = config.width;
  height_ = config.height;
  return true;
}

void HeadlessBackend::PollEvents(InputState& input, PlatformEvents& events) {
  (void)input;
  (void)events;
}

}  // namespace engine
