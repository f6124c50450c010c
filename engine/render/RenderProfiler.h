// CPU time per named scope of the frame (culling, opaque, each pass) and draw counters, kept for
// the last finished frame so a debug overlay or a test can read them.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ProfileSample {
  std::string name;
  double milliseconds = 0;
  int calls = 0;
};

struct RenderCounters {
  int drawCalls = 0;     // GL draw calls
  int instances = 0;     // objects drawn by them
  int triangles = 0;
  int culled = 0;        // renderers outside every camera
  int setPasses = 0;     // program and material binds
};

class RenderProfiler {
 public:
  void BeginFrame();
  void EndFrame();

  void BeginScope(std::string_view name);
  void EndScope();
  RenderCounters& Counters() { return current_; }

  // The last finished frame.
  const std::vector<ProfileSample>& Samples() const { return last_; }
  const RenderCounters& LastCounters() const { return lastCounters_; }
  // Milliseconds of a scope in the last frame; 0 when it did not run.
  double Milliseconds(std::string_view name) const;
  int DrawCalls() const { return lastCounters_.drawCalls; }

  // Measuring switches for benchmarks, off by default. Finishing scopes waits for the GL at every
  // scope's edges, so a scope's time holds the drawing the driver did for it (a software driver
  // draws late, in its own threads). Timing driver calls sums the time spent in the batcher's GL
  // calls (binds, uniforms, uploads, draws), so the engine's own CPU time is the rest.
  void SetFinishScopes(bool on) { finishScopes_ = on; }
  void SetTimeDriverCalls(bool on) { timeDriverCalls_ = on; }
  bool TimesDriverCalls() const { return timeDriverCalls_; }
  void AddDriverTime(double milliseconds) { driverMs_ += milliseconds; }
  // The last finished frame's time in driver calls (0 unless timed).
  double DriverMilliseconds() const { return lastDriverMs_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Open {
    size_t index;
    Clock::time_point start;
    bool nested;
  };
  std::vector<ProfileSample> samples_;
  std::vector<Open> stack_;
  std::vector<ProfileSample> last_;
  RenderCounters current_;
  RenderCounters lastCounters_;
  bool finishScopes_ = false;
  bool timeDriverCalls_ = false;
  double driverMs_ = 0;
  double lastDriverMs_ = 0;
};

// Times the enclosing block under a name.
class ProfileScope {
 public:
  ProfileScope(RenderProfiler& p, std::string_view name) : p_(p) { p_.BeginScope(name); }
  ~ProfileScope() { p_.EndScope(); }
  ProfileScope(const ProfileScope&) = delete;
  ProfileScope& operator=(const ProfileScope&) = delete;

 private:
  RenderProfiler& p_;
};

}  // namespace engine
