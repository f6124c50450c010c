// The backend of a run without window, GL or sound: a virtual screen of the configured size, no
// device events (scripts feed the input), fixed frame delta and no pacing.
#pragma once

#include "engine/platform/PlatformBackend.h"

namespace engine {

class HeadlessBackend : public PlatformBackend {
 public:
  std::string_view Name() const override { return "headless"; }
  RuntimePlatform Platform() const override { return RuntimePlatform::Headless; }
  // Also takes SIGINT, SIGTERM and SIGHUP as a quit request until Shutdown.
  bool Create(const BackendConfig& config, std::string* error) override;
  void Shutdown() override;
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool FixedDelta() const override { return true; }
  void PollEvents(InputState& input, PlatformEvents& events) override;

 private:
  int width_ = 540;
  int height_ = 960;
};

}  // namespace engine
