/*
 * Splits each frame's time among named parts and averages it, with draw counts and allocations,
 * over several independently drained windows and a running total. A frame runs from BeginFrame to
 * EndFrame; in between, Enter and Leave switch which part is being charged, and EndFrame folds the
 * result into every window and the total. All of it lives in one shared State in raw ticks, which
 * become seconds only when Make builds a report for Format or FormatPanel to print.
 */
#include "engine/core/FrameStats.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace engine::frame_stats {

namespace detail {
bool on = false;
}

namespace {

// The time stamp counter where there is one: a scope switch reads it twice, dozens of times a frame.
inline uint64_t Ticks() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

// Sums over a run of frames, kept as integers so that Make divides only once, when a report is
// wanted.
struct Frames {
  int64_t firstFrame = 0, frames = 0;
  uint64_t start = 0, end = 0;  // ticks of the first frame's start and the last one's end
  uint64_t frameTicks = 0, slowest = 0;
  uint64_t parts[kPartCount] = {};
  int64_t drawCalls = 0, instances = 0, triangles = 0, stateChanges = 0;
  // The latest counts as given, not a sum: Format prints bodies and colliders from here, while
  // draw calls are averaged.
  Counts last;
  uint64_t allocations = 0;
  int64_t allocatingFrames = 0;
};

struct State {
  Part current = kRest;
  uint64_t since = 0;
  uint64_t frameStart = 0;
  int64_t frame = 0;
  uint64_t frameParts[kPartCount] = {};
  uint64_t allocationsAtStart = 0;
  // Null when nothing counts allocations; Make then reports -1 rather than a misleading zero.
  uint64_t (*allocations)() = nullptr;
  // Ticks to seconds, from the steady clock over the time switched on.
  uint64_t calibrationTicks = 0;
  std::chrono::steady_clock::time_point calibrationTime;
  Frames windows[kWindowCount], total;
};
State& S() {
  static State s;
  return s;
}

// The ratio of both clocks' progress since SetOn, so it steadies the longer measuring has been on.
// Zero elapsed ticks gives 0 instead of a division by zero.
double SecondsPerTick() {
  State& s = S();
  const uint64_t ticks = Ticks() - s.calibrationTicks;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - s.calibrationTime).count();
  return ticks > 0 ? seconds / static_cast<double>(ticks) : 0.0;
}

// Closes one frame into w. The first frame after a reset also fixes where the window starts, so
// w.start must be set before the count goes up.
void Add(Frames& w, const State& s, uint64_t now, uint64_t frameTicks, uint64_t allocations) {
  if (w.frames == 0) {
    w.firstFrame = s.frame;
    w.start = s.frameStart;
  }
  ++w.frames;
  w.end = now;
  w.frameTicks += frameTicks;
  w.slowest = std::max(w.slowest, frameTicks);
  for (int p = 0; p < kPartCount; ++p) w.parts[p] += s.frameParts[p];
  w.allocations += allocations;
  w.allocatingFrames += allocations > 0;
}

void Add(Frames& w, const Counts& counts) {
  w.drawCalls += counts.drawCalls;
  w.instances += counts.instances;
  w.triangles += counts.triangles;
  w.stateChanges += counts.stateChanges;
  w.last = counts;
}

// Wall time includes the gaps between frames, frame time does not: frames spanning ticks 0-10 and
// 15-25 give 25 ticks of wall time but an average frame of 10. With no frames it returns early,
// before dividing by n.
Report Make(const Frames& w) {
  Report r;
  r.firstFrame = w.firstFrame;
  r.frames = w.frames;
  r.last = w.last;
  r.allocations = S().allocations ? 0 : -1;
  if (w.frames == 0) return r;
  const double spt = SecondsPerTick();
  const double n = static_cast<double>(w.frames);
  r.wallSeconds = static_cast<double>(w.end - w.start) * spt;
  r.frameSeconds = static_cast<double>(w.frameTicks) * spt / n;
  r.slowestFrameSeconds = static_cast<double>(w.slowest) * spt;
  for (int p = 0; p < kPartCount; ++p) r.partSeconds[p] = static_cast<double>(w.parts[p]) * spt / n;
  r.drawCalls = static_cast<double>(w.drawCalls) / n;
  r.instances = static_cast<double>(w.instances) / n;
  r.triangles = static_cast<double>(w.triangles) / n;
  r.stateChanges = static_cast<double>(w.stateChanges) / n;
  if (S().allocations) {
    r.allocations = static_cast<double>(w.allocations) / n;
    r.allocatingFrames = w.allocatingFrames;
  }
  return r;
}

}  // namespace

const char* PartName(Part part) {
  static const char* const names[kPartCount] = {"rest",  "bullet",    "physics_sync", "animation",
                                                "game",  "interface", "particles",    "render"};
  return part >= 0 && part < kPartCount ? names[part] : "?";
}

// Charges the time since the last switch to the part that was running, then makes the new one
// current. Nested parts thus get only their own time: render entered at tick 100, particles from
// 130 to 150, and render left at 180 gives render 60 and particles 20. The caller keeps previous
// and hands it to Leave.
void detail::Enter(Part part, Part& previous) {
  State& s = S();
  const uint64_t now = Ticks();
  s.frameParts[s.current] += now - s.since;
  s.since = now;
  previous = s.current;
  s.current = part;
}

void detail::Leave(Part previous) {
  State& s = S();
  const uint64_t now = Ticks();
  s.frameParts[s.current] += now - s.since;
  s.since = now;
  s.current = previous;
}

// Switching either way clears every window and the total, so take reports before switching off.
// Only the allocation counter survives the reset.
void SetOn(bool on) {
  State& s = S();
  auto* allocations = s.allocations;
  s = State{};
  s.allocations = allocations;
  s.calibrationTicks = Ticks();
  s.calibrationTime = std::chrono::steady_clock::now();
  s.since = s.calibrationTicks;
  detail::on = on;
}

void SetAllocationCounter(uint64_t (*read)()) { S().allocations = read; }

void BeginFrame(int64_t frame) {
  if (!detail::on) return;
  State& s = S();
  s.frame = frame;
  std::fill(std::begin(s.frameParts), std::end(s.frameParts), 0);
  s.current = kRest;
  // Read before the clock, as EndFrame reads it after, so the counter's own cost stays out of the
  // frame time.
  s.allocationsAtStart = s.allocations ? s.allocations() : 0;
  s.frameStart = s.since = Ticks();
}

void EndFrame() {
  if (!detail::on) return;
  State& s = S();
  const uint64_t now = Ticks();
  // Charges the last stretch, up to the same instant that ends the frame, so the parts add up to
  // the frame's ticks.
  s.frameParts[s.current] += now - s.since;
  s.since = now;
  const uint64_t allocations = s.allocations ? s.allocations() - s.allocationsAtStart : 0;
  for (Frames& w : s.windows) Add(w, s, now, now - s.frameStart, allocations);
  Add(s.total, s, now, now - s.frameStart, allocations);
}

// Adds to the sums without counting a frame; Make divides by the frames EndFrame counted, so call
// this once a frame for true averages.
void AddCounts(const Counts& counts) {
  if (!detail::on) return;
  State& s = S();
  for (Frames& w : s.windows) Add(w, counts);
  Add(s.total, counts);
}

// Reports and empties one window, leaving the others and the total running. An unknown window
// yields a default report.
Report TakeWindow(Window window) {
  State& s = S();
  if (window < 0 || window >= kWindowCount) return {};
  Report r = Make(s.windows[window]);
  s.windows[window] = Frames{};
  return r;
}

Report Total() { return Make(S().total); }

std::string Format(const Report& r, const char* what) {
  const double us = 1e6;
  char text[1024];
  // Physics is the sum of two parts that are also listed separately, so adding it to them counts
  // that time twice.
  const double physics = r.partSeconds[kBullet] + r.partSeconds[kPhysicsSync];
  int n = std::snprintf(
      text, sizeof text,
      "stats %s frames=%lld from=%lld wall_s=%.4f fps=%.0f frame_us=%.2f slowest_us=%.1f physics_us=%.2f", what,
      static_cast<long long>(r.frames), static_cast<long long>(r.firstFrame), r.wallSeconds,
      r.wallSeconds > 0 ? static_cast<double>(r.frames) / r.wallSeconds : 0.0, r.frameSeconds * us,
      r.slowestFrameSeconds * us, physics * us);
  std::string out(text, static_cast<size_t>(std::max(n, 0)));
  // Starts past kRest, which is printed last.
  for (int p = kBullet; p < kPartCount; ++p) {
    std::snprintf(text, sizeof text, " %s_us=%.2f", PartName(static_cast<Part>(p)), r.partSeconds[p] * us);
    out += text;
  }
  std::snprintf(text, sizeof text, " rest_us=%.2f", r.partSeconds[kRest] * us);
  out += text;
  std::snprintf(text, sizeof text,
                " draw_calls=%.1f instances=%.1f triangles=%.0f state_changes=%.1f bodies=%d idle_bodies=%d"
                " colliders=%d contact_pairs=%d",
                r.drawCalls, r.instances, r.triangles, r.stateChanges, r.last.bodies, r.last.idleBodies,
                r.last.colliders, r.last.contactPairs);
  out += text;
  if (r.allocations >= 0)
    std::snprintf(text, sizeof text, " allocs=%.3f allocating_frames=%lld", r.allocations,
                  static_cast<long long>(r.allocatingFrames));
  else
    std::snprintf(text, sizeof text, " allocs=uncounted");
  out += text;
  return out;
}

// Multi-line text for display; unlike Format, it shows uncounted allocations as 0.0.
std::string FormatPanel(const Report& r) {
  const double us = 1e6;
  char text[512];
  std::snprintf(text, sizeof text,
                "frame %.0f us (slowest %.0f)\n"
                "physics %.0f (bullet %.0f)  anim %.0f\n"
                "game %.0f  ui %.0f  fx %.0f\n"
                "render %.0f  rest %.0f\n"
                "draws %.0f  inst %.0f  tris %.0f  states %.0f\n"
                "bodies %d (idle %d)  colliders %d\n"
                "allocs %.1f a frame",
                r.frameSeconds * us, r.slowestFrameSeconds * us,
                (r.partSeconds[kBullet] + r.partSeconds[kPhysicsSync]) * us, r.partSeconds[kBullet] * us,
                r.partSeconds[kAnimation] * us, r.partSeconds[kGame] * us, r.partSeconds[kInterface] * us,
                r.partSeconds[kParticles] * us, r.partSeconds[kRender] * us, r.partSeconds[kRest] * us, r.drawCalls,
                r.instances, r.triangles, r.stateChanges, r.last.bodies, r.last.idleBodies, r.last.colliders,
                r.allocations < 0 ? 0.0 : r.allocations);
  return text;
}

}  // namespace engine::frame_stats
