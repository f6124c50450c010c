// The backend of a headless replay: no window, GL or sound, like HeadlessBackend, but it reports the
// platform, density and kind of frame delta of the run that was recorded, so game code and the
// trace see what they saw then.
#pragma once

#include "engine/platform/HeadlessBackend.h"

namespace engine {

class ReplayBackend : public HeadlessBackend {
 public:
  ReplayBackend(RuntimePlatform platform, float dpi, bool fixedDelta)
      : platform_(platform), dpi_(dpi), fixedDelta_(fixedDelta) {}
  std::string_view Name() const override { return "replay"; }
  RuntimePlatform Platform() const override { return platform_; }
  float Dpi() const override { return dpi_; }
  bool FixedDelta() const override { return fixedDelta_; }

 private:
  RuntimePlatform platform_;
  float dpi_;
  bool fixedDelta_;
};

}  // namespace engine
