/*
 * Measures a run frame by frame and prints the figures. StatsReporter::Step brackets each
 * application step with BeginFrame and EndFrame, adds the renderer's and the physics world's
 * counters, and then lets the panel and the timed line each take a window of their own; Finish
 * prints the total. The measurements are kept behind the frame_stats functions, which the reporter
 * switches on when made and off when destroyed. The panel only formats text in Update; its overlay
 * draws whatever text is there.
 */
#include "Stats.h"

#include <cstdio>
#include <string>

#include "AllocationCounter.h"
#include "engine/core/FrameStats.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Application.h"
#include "engine/render/RenderProfiler.h"
#include "engine/render/RenderSystem.h"

#ifndef NDEBUG
#include "engine/ui/Font.h"
#include "engine/ui/UiMesh.h"
#include "engine/ui/UiRenderer.h"
#endif

namespace fs = engine::frame_stats;

// The panel exists in debug builds only; a release build never makes one.
class StatsPanel {
 public:
#ifndef NDEBUG
  explicit StatsPanel(engine::RenderSystem& render) : render_(render) {
    // The callback holds `this`, so the destructor has to take the overlay out again, and the
    // render system must outlive the panel.
    overlay_ = render.GetPipeline().AddOverlay([this](int w, int h) { Draw(w, h); });
  }
  ~StatsPanel() { render_.GetPipeline().RemoveOverlay(overlay_); }
  // Twice a second is as fast as anyone reads.
  void Update() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(500)) return;
    last_ = now;
    text_ = fs::FormatPanel(fs::TakeWindow(fs::kPanelWindow));
  }

 private:
  // Goes over the text twice: the box needs the line count and the longest line before any glyph
  // is placed, and its quad is added first so that the glyphs lie over it.
  void Draw(int width, int height) {
    if (text_.empty()) return;
    std::shared_ptr<engine::Font> font = engine::Font::Default();
    if (!font) return;
    // A screen 960 pixels high gives size 15; below 640 the minimum of 10 holds.
    const int size = std::max(10, height / 64);
    const engine::Font::Metrics m = font->GetMetrics(size);
    mesh_.Clear();
    int lines = 1;
    float longest = 0, pen = 0;
    for (char c : text_) {
      if (c == '\n') {
        ++lines;
        pen = 0;
        continue;
      }
      // The cast keeps bytes above 127 from turning negative where char is signed.
      pen += font->GetGlyph(static_cast<unsigned char>(c), size).advance;
      longest = std::max(longest, pen);
    }
    const float pad = static_cast<float>(size) * 0.4f;
    const float boxHeight = static_cast<float>(lines) * m.lineHeight + 2 * pad;
    mesh_.AddQuad(nullptr, {0, 0, longest + 2 * pad, boxHeight}, {0, 0, 1, 1},
                  {0, 0, 0, 0.6f});
    // y grows upwards from the bottom edge: the first baseline hangs below the box's top, and each
    // new line subtracts a line height.
    float x = pad, baseline = boxHeight - pad - m.ascender;
    for (char c : text_) {
      if (c == '\n') {
        x = pad;
        baseline -= m.lineHeight;
        continue;
      }
      const engine::Font::Glyph& g = font->GetGlyph(static_cast<unsigned char>(c), size);
      // A glyph without width, such as a space, only moves the pen. With top 11 and height 14 the
      // quad starts 3 below the baseline. Only the drawn x is rounded; the pen keeps its fraction,
      // so rounding errors do not add up along a line.
      if (g.width > 0)
        mesh_.AddQuad(font->Atlas(), {std::round(x) + g.left, baseline + g.top - g.height, static_cast<float>(g.width),
                                      static_cast<float>(g.height)},
                      g.uv, {1, 1, 1, 1});
      x += g.advance;
    }
    renderer_.Render(mesh_, width, height);
  }

  engine::RenderSystem& render_;
  int overlay_ = 0;
  std::chrono::steady_clock::time_point last_{};
  std::string text_;
  engine::UiMesh mesh_;
  engine::UiRenderer renderer_;
#else
  explicit StatsPanel(engine::RenderSystem&) {}
  void Update() {}
#endif
};

StatsReporter::StatsReporter(bool on, double everySeconds, engine::World& world, engine::RenderSystem& render,
                             bool screen)
    : on_(on), every_(everySeconds), world_(world), render_(render) {
  if (!on_) return;
  fs::SetAllocationCounter(&ThreadAllocations);
  fs::SetOn(true);
  // The first timed line comes a full interval after this, not at the first frame.
  lastLine_ = std::chrono::steady_clock::now();
  if (screen && engine::Application::IsDebugBuild()) panel_ = std::make_unique<StatsPanel>(render);
}

// Defined here because destroying the unique_ptr needs the whole StatsPanel, which the header only
// declares.
StatsReporter::~StatsReporter() {
  if (on_) fs::SetOn(false);
}

bool StatsReporter::Step(engine::Application& app) {
  if (!on_) return app.Step();
  const int64_t before = app.FramesRun();
  fs::BeginFrame(before + 1);
  const bool more = app.Step();
  // The frame begun above is then left without its EndFrame, and the next Step begins the same
  // number again.
  if (app.FramesRun() == before) return more;  // no frame ran (paused, quitting)
  fs::EndFrame();
  fs::Counts counts;
  const engine::RenderCounters& r = render_.GetPipeline().Profiler().LastCounters();
  // Without a target the drawing counts keep their initial values, so old counters are not taken
  // for this frame's.
  if (render_.HasTarget()) {
    counts.drawCalls = r.drawCalls;
    counts.instances = r.instances;
    counts.triangles = r.triangles;
    counts.stateChanges = r.setPasses;
  }
  if (engine::PhysicsWorld* physics = engine::PhysicsWorld::Of(world_)) {
    counts.bodies = physics->BodiesInSimulation();
    counts.idleBodies = physics->IdleBodies();
    counts.colliders = physics->CollidersInSimulation();
    counts.contactPairs = physics->ContactPairCount();
  }
  fs::AddCounts(counts);
  if (panel_) panel_->Update();
  if (every_ > 0) {
    const auto now = std::chrono::steady_clock::now();
    if (std::chrono::duration<double>(now - lastLine_).count() >= every_) {
      // The next interval runs from this line, not from a fixed grid: at every 5 seconds, a line
      // printed at 5.3 puts the next at 10.3 or later.
      lastLine_ = now;
      std::printf("%s\n", fs::Format(fs::TakeWindow(fs::kLineWindow), "window").c_str());
      std::fflush(stdout);
    }
  }
  return more;
}

void StatsReporter::Finish() {
  if (!on_) return;
  std::printf("%s\n", fs::Format(fs::Total(), "total").c_str());
  std::fflush(stdout);
}
