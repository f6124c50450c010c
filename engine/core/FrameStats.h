// Where the frames' time goes, for `--stats`, the debug panel and the benchmarks: each part of the
// frame's time (exclusive: a part running inside another is charged to itself, not to both), and
// counts the modules report at the end of a frame. Off unless a tool switches it on; a scope costs
// one branch then. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace engine::frame_stats {

enum Part : int {
  kRest,         // whatever no scope claims: the platform, input, the bot, sound, services, destruction
  kBullet,       // Bullet's own step
  kPhysicsSync,  // the engine's work around it: structure, poses, write-back, collecting contacts
  kAnimation,    // animators and tweens
  kGame,         // components' hooks, routines, delayed calls, the delivery of contacts to them
  kInterface,    // the event system's pointer work and drawing the canvases
  kParticles,    // particle simulation
  kRender,       // the pipeline's CPU work
  kPartCount
};
const char* PartName(Part part);

namespace detail {
extern bool on;
void Enter(Part part, Part& previous);
void Leave(Part previous);
}  // namespace detail

inline bool On() { return detail::on; }
// Switching on starts a fresh total and window.
void SetOn(bool on);

// Charges the time until it ends to `part`.
class Scope {
 public:
  explicit Scope(Part part) {
    if (detail::on) {
      active_ = true;
      detail::Enter(part, previous_);
    }
  }
  ~Scope() {
    if (active_) detail::Leave(previous_);
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  bool active_ = false;
  Part previous_ = kRest;
};

// What the modules count in a frame; the world's state (bodies...) is as of the frame's end.
struct Counts {
  int64_t drawCalls = 0, instances = 0, triangles = 0, stateChanges = 0;
  int bodies = 0, idleBodies = 0, colliders = 0, contactPairs = 0;
};

// The figures of a run of frames: per-frame means, except the world's counts (the last frame's).
struct Report {
  int64_t firstFrame = 0, frames = 0;
  double wallSeconds = 0;       // from the first frame's start to the last one's end
  double frameSeconds = 0;      // mean time inside the frames
  double slowestFrameSeconds = 0;
  double partSeconds[kPartCount] = {};
  double drawCalls = 0, instances = 0, triangles = 0, stateChanges = 0;
  Counts last;
  double allocations = 0;       // heap allocations on the main thread; -1: not counted
  int64_t allocatingFrames = 0;
};

// Where allocations are counted (the game's binary counts its own): a reader of the main thread's
// running total, or null.
void SetAllocationCounter(uint64_t (*read)());

// Around every frame; then the counts of the frame just ended (gathered outside its time).
void BeginFrame(int64_t frame);
void EndFrame();
void AddCounts(const Counts& counts);

// Windows of frames that readers take in their own rhythm: the periodic lines and the panel.
enum Window : int { kLineWindow, kPanelWindow, kWindowCount };
// The window's frames since it was last taken (or since switching on), and starts it afresh.
Report TakeWindow(Window window);
// Every frame since switching on.
Report Total();
// One line: `stats <what> frames=… frame_us=… physics_us=…`, every figure named.
std::string Format(const Report& report, const char* what);
// A few short lines for a screen.
std::string FormatPanel(const Report& report);

}  // namespace engine::frame_stats
