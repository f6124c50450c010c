// A GL 3.3 core context without a display (EGL surfaceless on Mesa) drawing into its own
// framebuffer: for tests, benchmarks and the app's --offscreen mode. Self-contained: one object,
// Create(w, h), current from then on.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

class OffscreenContext {
 public:
  OffscreenContext() = default;
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  // Makes the context current with a width x height colour + depth framebuffer bound; false with
  // the reason in error (a size out of range, no surfaceless EGL, no GL 3.3).
  bool Create(int width, int height, std::string* error = nullptr);
  void Destroy();
  bool Valid() const { return context_ != nullptr; }
  void MakeCurrent();
  // Remakes the framebuffer at a new size.
  void Resize(int width, int height);

  uint32_t Framebuffer() const { return fbo_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The EGL version the display reported ("1.5"), for the log.
  std::string EglVersion() const { return std::to_string(eglMajor_) + "." + std::to_string(eglMinor_); }

 private:
  void MakeFramebuffer();
  void* display_ = nullptr;
  void* context_ = nullptr;
  uint32_t fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  int eglMajor_ = 0, eglMinor_ = 0;
};

}  // namespace engine
