// What the art features cost in the heaviest level: Level08 played by the --autoplay bot offscreen
// at 540x960, set up as `skyrail` sets it up. At 40 moments of the level (every 60 frames from frame
// 300, the game stepped between them without drawing) the same frame is drawn with each set of
// features, glFinish included, five times after a first draw that is not counted: none, each
// feature alone, shadows + tone mapping + bloom, everything, and none again (the quicker of the two
// counts). The quickest of the five stands for
// the moment (the machine is shared: the others catch its neighbours' work). Rows report the mean
// over the moments, milliseconds per frame; `added_ms` is what the set adds to the frame without features and `share_pct` that as a
// share of the frame with the set. `ArtShareOfFrame` is the target's row: its time is the share of
// a frame with shadows, tone mapping and bloom that these three take, 1 ms for 1 %.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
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
#include "engine/platform/Screen.h"
#include "engine/render/ArtFeatures.h"
#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextureLibrary.h"
#include "engine/services/ServicesSystem.h"
#include "engine/tween/TweenSystem.h"

namespace {
using namespace engine;

constexpr int kLevel = 7;  // Level08, by the level counter
constexpr int kFirstFrame = 300;
constexpr int kSpacing = 60;
constexpr int kMoments = 40;
constexpr int kDraws = 5;

struct Config {
  const char* name;
  bool shadows, ambient, tone, bloom, look;
};
const Config kConfigs[] = {
    {"NoArt", false, false, false, false, false},
    {"Shadows", true, false, false, false, false},
    {"SkyAmbient", false, true, false, false, false},
    {"ToneMapping", false, false, true, false, false},
    {"Bloom", false, false, false, true, false},
    {"SlowMotionLook", false, false, false, false, true},
    {"ShadowsToneMappingBloom", true, false, true, true, false},
    {"AllArt", true, true, true, true, true},
};

struct Figures {
  bool ok = false;
  std::string error;
  std::map<std::string, double> ms;      // mean per frame
  std::map<std::string, double> cpuMs;   // the pipeline's own scopes, without waiting for the driver
};

RenderFeatureSettings SettingsFor(const RenderFeatureSettings& project, const Config& c) {
  RenderFeatureSettings s = project;
  s.shadows.enabled = c.shadows;
  s.skyAmbient.enabled = c.ambient;
  s.toneMapping.enabled = c.tone;
  s.bloom.enabled = c.bloom;
  s.slowMotionLook.enabled = c.look;
  s.slowMotionLook.fadeSeconds = 0;  // at once, so the look is there in the frame measured
  return s;
}

const Figures& Measure() {
  static std::optional<Figures> figures;
  if (figures) return *figures;
  figures.emplace();
  Figures& f = *figures;
  logging::SetConsoleEnabled(false);
  RegisterGameTypes();
  const std::filesystem::path data = std::filesystem::temp_directory_path() / ("skyrail-bench-art-" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  DataFolder::SetOverride(data.string());
  const std::string assets = "assets";
  AssetDatabase database(assets);
  std::vector<DataError> errors;
  std::string error;
  if (!database.LoadProject(errors) || !ApplyProjectFont(database.Project(), assets, &error)) {
    f.error = "the shipped assets do not load (run from the repository root)";
    return f;
  }
  TextureLibrary::Instance().SetRoot(assets);
  AudioClip::SetAssetsRoot(assets);
  InstallRenderAssetLoaders(database);
  if (!CheckGameData(database, errors)) {
    f.error = "the game data does not load";
    return f;
  }
  PreferenceStore::SetPath("");
  PreferenceStore::ApplyAssignment("CurrentLevel=" + std::to_string(kLevel) + ":int", &error);
  World world;
  ApplyProjectSettings(database.Project(), world);
  SceneManager scenes(world, database);
  ApplicationConfig config;
  config.frames = kFirstFrame + kSpacing * kMoments + 10;
  config.dataPath = DataFolder::Resolve();
  int64_t start = 0;
  Clock::ParseIso8601("2026-12-23T12:00:00Z", &start, &error);
  config.clockStart = start;
  config.backend.width = 540;
  config.backend.height = 960;
  Autoplay bot(world);
  config.inputSource = [&bot](int64_t frame, InputState& input) { bot.Feed(frame, input, Screen::Width(), Screen::Height()); };
  RenderSystem& render = world.System<RenderSystem>();
  AudioSystem audio(world);
  world.System<TweenSystem>();
  audio.SetHeadless(true);
  Camera::SetScreenSize(540, 960);
  ScreenTarget screen;
  auto egl = std::make_unique<EglBackend>();
  egl->Gl().SetContextListener([] { gl::BeginContextEpoch(); });
  egl->Gl().SetTargetListener([&render, &screen](const ScreenTarget& t) {
    screen = t;
    render.SetTarget(t.framebuffer, t.width, t.height);
  });
  Application app(std::move(egl), config);
  if (!app.Start(world, &error)) {
    f.error = "the game does not start offscreen: " + error;
    return f;
  }
  std::optional<services::ServicesSystem> servicesSystem;
  servicesSystem.emplace(world, services::ServicesSetup{config.dataPath, "", true, true});
  if (!scenes.LoadScene(database.Project().FirstScene())) {
    f.error = "the first scene does not load";
    return f;
  }
  Pipeline& pipeline = render.GetPipeline();
  const RenderFeatureSettings& project = database.Project().Rendering();
  std::map<std::string, double> total, cpu;
  int moments = 0;
  int64_t frame = 0;
  for (int m = 0; m < kMoments; ++m) {
    // Between moments the game runs without drawing.
    render.ClearTarget();
    const int64_t until = kFirstFrame + static_cast<int64_t>(m) * kSpacing;
    bool running = true;
    while (frame < until && (running = app.Step())) ++frame;
    if (!running) break;
    render.SetTarget(screen.framebuffer, screen.width, screen.height);
    TimeState& time = world.GetTime();
    const float scale = time.timeScale;
    // The frame without features is drawn first and again last, and the quicker kept: the first
    // draws after the game's own steps run slow, which would flatter every share.
    std::map<std::string, std::pair<double, double>> best;
    std::vector<const Config*> order;
    for (const Config& c : kConfigs) order.push_back(&c);
    order.push_back(&kConfigs[0]);
    for (const Config* config : order) {
      const Config& c = *config;
      ApplyArtFeatures(pipeline, SettingsFor(project, c));
      time.timeScale = c.look ? 0.5f : scale;
      render.RenderFrame();  // first uses: maps, programs, temporaries
      glFinish();
      double quickest = 1e30, quickestCpu = 0;
      for (int i = 0; i < kDraws; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        render.RenderFrame();
        glFinish();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (ms < quickest) {
          quickest = ms;
          quickestCpu = pipeline.Profiler().Milliseconds("Render");
        }
      }
      auto [it, fresh] = best.try_emplace(c.name, quickest, quickestCpu);
      if (!fresh && quickest < it->second.first) it->second = {quickest, quickestCpu};
    }
    for (auto& [name, figures] : best) {
      total[name] += figures.first;
      cpu[name] += figures.second;
    }
    time.timeScale = scale;
    ++moments;
  }
  ApplyArtFeatures(pipeline, project);
  app.Finish();
  render.ClearTarget();
  std::filesystem::remove_all(data);
  DataFolder::SetOverride("");
  logging::SetConsoleEnabled(true);
  if (moments == 0) {
    f.error = "the level ended before the first moment";
    return f;
  }
  for (auto& [name, ms] : total) f.ms[name] = ms / moments;
  for (auto& [name, ms] : cpu) f.cpuMs[name] = ms / moments;
  f.ok = true;
  return f;
}

void Row(benchmark::State& state, const char* name) {
  const Figures& f = Measure();
  if (!f.ok) return state.SkipWithError(f.error.c_str());
  const double ms = f.ms.at(name), none = f.ms.at("NoArt");
  for (auto _ : state) state.SetIterationTime(ms * 1e-3);
  state.counters["added_ms"] = ms - none;
  state.counters["share_pct"] = 100.0 * (ms - none) / ms;
  state.counters["pipeline_cpu_ms"] = f.cpuMs.at(name);
}

void ArtShareOfFrame(benchmark::State& state) {
  const Figures& f = Measure();
  if (!f.ok) return state.SkipWithError(f.error.c_str());
  const double with = f.ms.at("ShadowsToneMappingBloom"), none = f.ms.at("NoArt");
  const double share = 100.0 * (with - none) / with;
  for (auto _ : state) state.SetIterationTime(share * 1e-3);
  state.counters["frame_ms"] = with;
  state.counters["without_ms"] = none;
  state.SetLabel("target<=40ms");
}

#define ART_ROW(config)                                            \
  void config(benchmark::State& state) { Row(state, #config); }    \
  BENCHMARK(config)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)
ART_ROW(NoArt);
ART_ROW(Shadows);
ART_ROW(SkyAmbient);
ART_ROW(ToneMapping);
ART_ROW(Bloom);
ART_ROW(SlowMotionLook);
ART_ROW(ShadowsToneMappingBloom);
ART_ROW(AllArt);
BENCHMARK(ArtShareOfFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
