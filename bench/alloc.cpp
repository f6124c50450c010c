// Heap allocations per frame of the real game, set up as `skyrail` sets it up, in this process: the
// program's own global operator new counts every allocation the main thread makes while a window of
// frames runs (the mixer's and the driver's threads are left out). After a warm-up, N steady frames:
// headless idle on the start screen, headless with the --autoplay bot in Level01 and in the heaviest
// level (Level08), offscreen at 540x960 idle and with the bot. It reports and asserts nothing: the
// wall time of a row is the mean allocations per frame, 1 µs for one allocation (0 ns: none); the
// counters hold the mean, the bytes, the median and the worst frame, and how many frames allocated
// at all (spawns, effects and the first use of a thing allocate: steady frames should not).
//
// Where an allocation comes from: break on AllocationCounted in gdb, e.g.
//   gdb -ex 'break AllocationCounted' -ex run --args build/release/bench/bench_alloc --benchmark_filter=HeadlessIdle
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

// The bot lives with the executable's sources; the benchmark builds it in.
#include "Autoplay.cpp"
#include "GameData.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/DataFolder.h"
#include "engine/data/PreferenceStore.h"
#include "engine/data/SceneManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/EglBackend.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextureLibrary.h"
#include "engine/services/ServicesSystem.h"
#include "engine/tween/TweenSystem.h"

namespace {

std::atomic<bool> g_counting{false};
pthread_t g_mainThread;
// Only the main thread touches these while counting.
uint64_t g_allocations = 0;
uint64_t g_bytes = 0;

}  // namespace

// A place to break on: called for each counted allocation, never inlined.
extern "C" __attribute__((noinline)) void AllocationCounted(std::size_t size) {
  g_allocations += 1;
  g_bytes += size;
  asm volatile("" ::: "memory");
}

namespace {

inline void Count(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed) && pthread_equal(pthread_self(), g_mainThread)) {
    AllocationCounted(size);
  }
}

void* Allocate(std::size_t size) {
  Count(size);
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  Count(size);
  void* p = nullptr;
  const std::size_t a = std::max(static_cast<std::size_t>(align), sizeof(void*));
  if (posix_memalign(&p, a, size ? size : 1) != 0) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {
using namespace engine;

struct Case {
  bool offscreen = false;
  bool bot = false;
  int level = 0;      // the level counter: 0 is Level01
  int warmUp = 0;     // frames before counting: loader, start screen, the bot's first tap
  int frames = 0;     // frames counted
};

// Runs the game as main() does (systems, services, backend, the bot) and counts the window.
void CountAllocations(benchmark::State& state, const Case& c) {
  logging::SetConsoleEnabled(false);
  RegisterGameTypes();
  const std::filesystem::path data = std::filesystem::temp_directory_path() / ("skyrail-bench-alloc-" + std::to_string(getpid()));
  const std::string assets = "assets";
  AssetDatabase database(assets);
  std::vector<DataError> errors;
  std::string error;
  if (!database.LoadProject(errors) || !ApplyProjectFont(database.Project(), assets, &error)) {
    state.SkipWithError("the shipped assets do not load (run from the repository root)");
    return;
  }
  TextureLibrary::Instance().SetRoot(assets);
  AudioClip::SetAssetsRoot(assets);
  InstallRenderAssetLoaders(database);
  if (!CheckGameData(database, errors)) {
    state.SkipWithError("the game data does not load");
    return;
  }
  bool pipelineOk = true;
  RenderPipelineAsset* pipelineAsset = LoadRenderPipeline(database, errors, &pipelineOk);
  if (!pipelineOk) {
    state.SkipWithError("the render pipeline's asset does not load");
    return;
  }

  std::vector<uint64_t> perFrame;
  for (auto _ : state) {
    std::filesystem::remove_all(data);
    DataFolder::SetOverride(data.string());
    PreferenceStore::SetPath("");
    PreferenceStore::ApplyAssignment("CurrentLevel=" + std::to_string(c.level) + ":int", &error);
    World world;
    ApplyProjectSettings(database.Project(), world);
    SceneManager scenes(world, database);
    ApplicationConfig config;
    config.frames = c.warmUp + c.frames;
    config.dataPath = DataFolder::Resolve();
    int64_t start = 0;
    Clock::ParseIso8601("2026-12-23T12:00:00Z", &start, &error);
    config.clockStart = start;  // a fixed date: the same run every time
    Autoplay bot(world);
    if (c.bot) {
      config.inputSource = [&bot](int64_t frame, InputState& input) {
        bot.Feed(frame, input, Screen::Width(), Screen::Height());
      };
    }
    if (c.offscreen) {
      config.backend.width = 540;
      config.backend.height = 960;
    }
    RenderSystem& render = world.System<RenderSystem>();
    render.GetPipeline().SetAsset(pipelineAsset);
    AudioSystem audio(world);
    world.System<TweenSystem>();
    std::optional<services::ServicesSystem> servicesSystem;
    audio.SetHeadless(true);
    Camera::SetScreenSize(config.backend.width, config.backend.height);
    std::unique_ptr<PlatformBackend> backend;
    if (c.offscreen) {
      auto egl = std::make_unique<EglBackend>();
      egl->Gl().SetContextListener([] { gl::BeginContextEpoch(); });
      egl->Gl().SetTargetListener([&render](const ScreenTarget& t) { render.SetTarget(t.framebuffer, t.width, t.height); });
      backend = std::move(egl);
    } else {
      backend = std::make_unique<HeadlessBackend>();
    }
    Application app(std::move(backend), config);
    if (!app.Start(world, &error)) {
      state.SkipWithError(("the game does not start: " + error).c_str());
      return;
    }
    servicesSystem.emplace(world, services::ServicesSetup{config.dataPath, "", c.offscreen, true});
    if (!scenes.LoadScene(database.Project().FirstScene())) {
      state.SkipWithError("the first scene does not load");
      return;
    }
    for (int i = 0; i < c.warmUp && app.Step(); ++i) {
    }
    perFrame.assign(static_cast<size_t>(c.frames), 0);
    g_mainThread = pthread_self();
    int counted = 0;
    for (; counted < c.frames; ++counted) {
      g_allocations = 0;
      g_counting.store(true, std::memory_order_relaxed);
      const bool more = app.Step();
      g_counting.store(false, std::memory_order_relaxed);
      perFrame[static_cast<size_t>(counted)] = g_allocations;
      if (!more) {
        ++counted;
        break;
      }
    }
    perFrame.resize(static_cast<size_t>(counted));
    app.Finish();
    render.ClearTarget();
  }
  std::filesystem::remove_all(data);
  DataFolder::SetOverride("");
  logging::SetConsoleEnabled(true);

  uint64_t total = 0, worst = 0, allocating = 0;
  for (uint64_t n : perFrame) {
    total += n;
    worst = std::max(worst, n);
    allocating += n > 0 ? 1 : 0;
  }
  std::vector<uint64_t> sorted = perFrame;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted.empty() ? 0.0 : static_cast<double>(sorted[sorted.size() / 2]);
  const double frames = perFrame.empty() ? 1.0 : static_cast<double>(perFrame.size());
  const double mean = static_cast<double>(total) / frames;
  state.SetIterationTime(mean * 1e-6);
  state.counters["allocs_per_frame"] = mean;
  state.counters["bytes_per_frame"] = static_cast<double>(g_bytes) / frames;
  state.counters["median_frame"] = median;
  state.counters["worst_frame"] = static_cast<double>(worst);
  state.counters["frames_allocating"] = static_cast<double>(allocating);
  state.counters["frames"] = frames;
  g_bytes = 0;
}

// The start screen waits for a tap; nobody taps.
void HeadlessIdleStartScreen(benchmark::State& state) { CountAllocations(state, {false, false, 0, 300, 1200}); }
// The bot taps the start screen at once; the level runs for some 2250 frames after it.
void HeadlessBotLevel01(benchmark::State& state) { CountAllocations(state, {false, true, 0, 120, 2000}); }
void HeadlessBotLevel08(benchmark::State& state) { CountAllocations(state, {false, true, 7, 120, 2000}); }
void OffscreenIdleStartScreen(benchmark::State& state) { CountAllocations(state, {true, false, 0, 120, 300}); }
void OffscreenBotLevel01(benchmark::State& state) { CountAllocations(state, {true, true, 0, 120, 600}); }

#define ALLOC_BENCH(name) BENCHMARK(name)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1)
ALLOC_BENCH(HeadlessIdleStartScreen);
ALLOC_BENCH(HeadlessBotLevel01);
ALLOC_BENCH(HeadlessBotLevel08);
ALLOC_BENCH(OffscreenIdleStartScreen);
ALLOC_BENCH(OffscreenBotLevel01);

}  // namespace
