// What the window and offscreen backends share once a GL context is current: the screen target the
// renderer draws into (a framebuffer and its size in pixels), and screenshots of the finished frame
// written as PNG at the frames the command line asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The renderer's screen: framebuffer 0 is the window's back buffer.
struct ScreenTarget {
  uint32_t framebuffer = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ScreenTarget&) const = default;
};

// `--screenshot FILE@FRAME`: the image after frame FRAME (numbered as Time::FrameCount(), from 1).
struct ScreenshotRequest {
  std::string path;
  int64_t frame = 0;
  // "shots/end.png@120". The error names the value and what is wrong with it.
  static std::optional<ScreenshotRequest> Parse(std::string_view text, std::string* error);
};

// Graphics drivers and the system libraries under SDL keep some allocations until the process ends
// (Mesa's shader compiler, D-Bus). While one of these lives, sanitizer builds do not count what is
// allocated as our leaks; elsewhere it does nothing.
class DriverAllocationScope {
 public:
  DriverAllocationScope();
  ~DriverAllocationScope();
  DriverAllocationScope(const DriverAllocationScope&) = delete;
  DriverAllocationScope& operator=(const DriverAllocationScope&) = delete;
};

class GlContext {
 public:
  using TargetListener = std::function<void(const ScreenTarget&)>;
  using ContextListener = std::function<void()>;

  const ScreenTarget& Target() const { return target_; }
  // Tells the listener when the target changes (context made, window resized).
  void SetTarget(const ScreenTarget& target);
  // Hears the current target at once, then every change.
  void SetTargetListener(TargetListener listener);
  // Hears each new context, once it is current and before its first target: GPU objects made under an
  // earlier context are gone.
  void SetContextListener(ContextListener listener) { contextListener_ = std::move(listener); }
  void ContextCreated() {
    if (contextListener_) contextListener_();
  }

  void AddScreenshot(ScreenshotRequest request);
  const std::vector<ScreenshotRequest>& Screenshots() const { return screenshots_; }
  int ScreenshotFailures() const { return failures_; }

  // Binds the target, sets the viewport to it and clears colour, depth and stencil.
  void BeginFrame(float red = 0, float green = 0, float blue = 0);
  // Writes the screenshots due at this frame from the target (the back buffer before the swap when it
  // is framebuffer 0). A file that cannot be written is logged with its path and counted.
  void CaptureDue(int64_t frame);
  // Logs the screenshots the run ended before reaching.
  void ReportMissed(int64_t lastFrame) const;

  // "4.5 (Core Profile) Mesa 22.3.6, llvmpipe" for the log; empty without a current context.
  static std::string Describe();
  // True when the current context offers at least OpenGL 3.3.
  static bool HasVersion33();

 private:
  ScreenTarget target_;
  TargetListener listener_;
  ContextListener contextListener_;
  std::vector<ScreenshotRequest> screenshots_;
  int failures_ = 0;
};

}  // namespace engine
