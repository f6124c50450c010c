// --stats: the frame statistics of a run (engine/core/FrameStats.h) printed on standard output at
// its end, and every N seconds with --stats-every; in a debug build with a screen, the same figures
// in a small panel in the bottom-left corner (the top-left one shows the render scale).
#pragma once

#include <chrono>
#include <memory>

namespace engine {
class Application;
class RenderSystem;
class World;
}  // namespace engine

class StatsPanel;

class StatsReporter {
 public:
  // Switched off (every call does nothing) unless `on`; every > 0 adds a line every that many seconds.
  StatsReporter(bool on, double everySeconds, engine::World& world, engine::RenderSystem& render, bool screen);
  ~StatsReporter();
  // One application step, measured; what Application::Step answered.
  bool Step(engine::Application& app);
  // The whole run's line.
  void Finish();

 private:
  bool on_;
  double every_;
  engine::World& world_;
  engine::RenderSystem& render_;
  std::chrono::steady_clock::time_point lastLine_;
  std::unique_ptr<StatsPanel> panel_;
};
