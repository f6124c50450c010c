// The renderer features in the real game: the heaviest level (Level08) played by the bot offscreen
// at 540x960 on this machine's GL, set up as `skyrail` sets it up (the pipeline asset with its
// features). Each row is one warmed-up run; frames alternate in turns of ten between the cases
// compared, and figures are medians (the machine is shared).
// - OutlinePassesShareLevel08: the game as it plays; frames where a highlight is lit, with the
//   outline features on and off. share_of_frame is what the features add over the frame with them.
// - OutlinePassesEverythingOutlinedLevel08: the worst case: every enemy and explosive outlined and
//   all three features running every frame; also each pass's own time with the GL finished at
//   every scope's edges.
// - FrameAtRenderScaleLevel08: frames at render scale 1.0 and 0.6 (outlines as in the worst case),
//   each up to its GL finish; ratio_1_0_to_0_6 is the gain.
// - FrameCpuSplitLevel08: where a frame's CPU goes: the game (everything before the render), the
//   engine's render CPU (draw list and culling, sorting and batching: the render scopes without the
//   time in GL calls), the GL calls themselves, and the wait for the driver's drawing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Autoplay.cpp"
#include "GameData.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/DataFolder.h"
#include "engine/data/PreferenceStore.h"
#include "engine/data/SceneManager.h"
#include "engine/physics/Layers.h"
#include "engine/platform/Application.h"
#include "engine/platform/EglBackend.h"
#include "engine/platform/Screen.h"
#include "engine/render/ArtFeatures.h"
#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/PostProcessFeatures.h"
#include "engine/render/RenderPipelineAsset.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureLibrary.h"
#include "engine/services/ServicesSystem.h"
#include "engine/tween/TweenSystem.h"
#include "game/combat/Enemy.h"
#include "game/combat/ExplosiveObject.h"
#include "game/rendering/OutlineFeature.h"
#include "game/rendering/OutlineHighlight.h"

namespace {
using namespace engine;
using Clock_ = std::chrono::steady_clock;

double Ms(Clock_::time_point from) { return std::chrono::duration<double, std::milli>(Clock_::now() - from).count(); }

// The machine is shared: medians keep a busy moment of another process out of the figures.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The game as main() runs it offscreen with the bot, until `measure` has had its frames.
struct Game {
  AssetDatabase database{"assets"};
  RenderPipelineAsset* pipelineAsset = nullptr;
  std::string error;

  bool Load() {
    logging::SetConsoleEnabled(false);
    RegisterGameTypes();
    std::vector<DataError> errors;
    if (!database.LoadProject(errors) || !ApplyProjectFont(database.Project(), "assets", &error)) return false;
    TextureLibrary::Instance().SetRoot("assets");
    AudioClip::SetAssetsRoot("assets");
    InstallRenderAssetLoaders(database);
    bool ok = true;
    pipelineAsset = LoadRenderPipeline(database, errors, &ok);
    return ok && pipelineAsset && CheckGameData(database, errors);
  }

  // Warm-up frames, then `frames` frames, each handed to `frame(app, world, render)` to step.
  bool Run(int level, int warmUp, int frames, const std::function<void(World&)>& before,
           const std::function<void(Application&, World&, RenderSystem&)>& frame) {
    const auto data = std::filesystem::temp_directory_path() / ("skyrail-bench-features-" + std::to_string(getpid()));
    std::filesystem::remove_all(data);
    DataFolder::SetOverride(data.string());
    PreferenceStore::SetPath("");
    PreferenceStore::ApplyAssignment("CurrentLevel=" + std::to_string(level) + ":int", &error);
    World world;
    ApplyProjectSettings(database.Project(), world);
    SceneManager scenes(world, database);
    ApplicationConfig config;
    config.frames = warmUp + frames;
    config.dataPath = DataFolder::Resolve();
    int64_t start = 0;
    Clock::ParseIso8601("2026-12-23T12:00:00Z", &start, &error);
    config.clockStart = start;
    config.backend.width = 540;
    config.backend.height = 960;
    Autoplay bot(world);
    config.inputSource = [&bot](int64_t f, InputState& input) { bot.Feed(f, input, Screen::Width(), Screen::Height()); };
    RenderSystem& render = world.System<RenderSystem>();
    render.GetPipeline().SetAsset(pipelineAsset);
    AudioSystem audio(world);
    world.System<TweenSystem>();
    audio.SetHeadless(true);
    Camera::SetScreenSize(540, 960);
    auto egl = std::make_unique<EglBackend>();
    egl->Gl().SetContextListener([] { gl::BeginContextEpoch(); });
    egl->Gl().SetTargetListener([&render](const ScreenTarget& t) { render.SetTarget(t.framebuffer, t.width, t.height); });
    Application app(std::move(egl), config);
    if (!app.Start(world, &error)) return false;
    std::optional<services::ServicesSystem> servicesSystem;
    servicesSystem.emplace(world, services::ServicesSetup{config.dataPath, "", true, true});
    if (!scenes.LoadScene(database.Project().FirstScene())) return false;
    for (int i = 0; i < warmUp && app.Step(); ++i) {
    }
    before(world);
    for (int i = 0; i < frames; ++i) frame(app, world, render);
    app.Finish();
    render.ClearTarget();
    std::filesystem::remove_all(data);
    DataFolder::SetOverride("");
    return true;
  }
};

Game& TheGame(benchmark::State& state) {
  static Game game;
  static bool loaded = game.Load();
  if (!loaded) state.SkipWithError("the shipped assets do not load (run from the repository root)");
  return game;
}

constexpr int kLevel08 = 7;
constexpr int kWarmUp = 600;
constexpr int kFrames = 120;

void SkipWhenEmpty(RenderPipelineAsset& asset, bool skip) {
  for (auto& f : asset.Features())
    if (auto* outline = dynamic_cast<Rendering::Outline::OutlineFeature*>(f.get())) outline->skipWhenEmpty = skip;
}

// Every enemy on the threat layer and every explosive on the explosive layer, and the features made
// to run even for a camera that sees none of them.
void OutlineEverything(World& world, RenderPipelineAsset& asset, bool on) {
  const int threat = Layers::NameToLayer("OutlineThreat"), explosive = Layers::NameToLayer("OutlineExplosive");
  for (Enemy* e : world.FindObjectsOfType<Enemy>())
    for (Renderer* r : e->Object().GetComponentsInChildren<Renderer>()) on ? r->SetLayerOverride(threat) : r->ClearLayerOverride();
  for (ExplosiveObject* e : world.FindObjectsOfType<ExplosiveObject>())
    for (Renderer* r : e->Object().GetComponentsInChildren<Renderer>()) on ? r->SetLayerOverride(explosive) : r->ClearLayerOverride();
  SkipWhenEmpty(asset, !on);
}

// The game as it plays: the highlights light what they light (an enemy whose zone holds the hero,
// explosives in the beam's reach). Frames in turns of ten with the features on and off; only
// frames where something is lit count.
void OutlinePassesShareLevel08(benchmark::State& state) {
  Game& game = TheGame(state);
  if (!game.pipelineAsset) return;
  for (auto _ : state) {
    std::vector<double> on, off, passes;
    int i = 0;

    bool ran = game.Run(kLevel08, 300, 1500, [](World&) {},
                        [&](Application& app, World& world, RenderSystem& rs) {
                          const bool active = (i++ / 10) % 2 == 0;
                          for (auto& f : game.pipelineAsset->Features()) f->SetActive(active);
                          bool lit = false;
                          for (OutlineHighlight* h : world.FindObjectsOfType<OutlineHighlight>()) lit = lit || h->IsLit();
                          glFinish();
                          auto t = Clock_::now();
                          app.Step();
                          glFinish();
                          const double ms = Ms(t);
                          if (!lit) return;
                          (active ? on : off).push_back(ms);
                          if (active) {
                            const RenderProfiler& p = rs.GetPipeline().Profiler();
                            passes.push_back(p.Milliseconds("OutlineRenderPass") + p.Milliseconds("BlurPass") +
                                             p.Milliseconds("OutlinePass"));
                          }
                        });
    for (auto& f : game.pipelineAsset->Features()) f->SetActive(true);
    if (!ran) return state.SkipWithError(("the game does not run: " + game.error).c_str());
    const double frameOn = Median(on), frameOff = Median(off);
    state.SetIterationTime(std::max(0.0, frameOn - frameOff) / 1000);
    state.counters["lit_frames"] = static_cast<double>(on.size() + off.size());
    state.counters["frame_on_ms"] = frameOn;
    state.counters["frame_off_ms"] = frameOff;
    state.counters["passes_cpu_ms"] = Median(passes);
    state.counters["share_of_frame"] = (frameOn - frameOff) / frameOn;
  }
  state.SetLabel("share_of_frame<=0.15");
}
BENCHMARK(OutlinePassesShareLevel08)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void OutlinePassesEverythingOutlinedLevel08(benchmark::State& state) {
  Game& game = TheGame(state);
  if (!game.pipelineAsset) return;
  for (auto _ : state) {
    // Frames in turns of ten: outlines on with the GL finished at every scope (the passes' own
    // times), on without (the frame as it runs), and off (the frame without them).
    std::vector<double> mask, blur, composite, passes, timed, on, off;
    int i = 0;
    bool ran = game.Run(kLevel08, kWarmUp, 3 * kFrames, [](World&) {},
                        [&](Application& app, World& world, RenderSystem& rs) {
                          const int k = (i++ / 10) % 3;
                          OutlineEverything(world, *game.pipelineAsset, k != 2);
                          RenderProfiler& p = rs.GetPipeline().Profiler();
                          p.SetFinishScopes(k == 0);
                          glFinish();
                          auto t = Clock_::now();
                          app.Step();
                          glFinish();
                          const double ms = Ms(t);
                          if (k == 0) {
                            timed.push_back(ms);
                            mask.push_back(p.Milliseconds("OutlineRenderPass"));
                            blur.push_back(p.Milliseconds("BlurPass"));
                            composite.push_back(p.Milliseconds("OutlinePass"));
                            passes.push_back(mask.back() + blur.back() + composite.back());
                          } else {
                            (k == 1 ? on : off).push_back(ms);
                          }
                          p.SetFinishScopes(false);
                        });
    if (!ran) return state.SkipWithError(("the game does not run: " + game.error).c_str());
    SkipWhenEmpty(*game.pipelineAsset, true);
    const double frameOn = Median(on), frameOff = Median(off);
    state.SetIterationTime(Median(passes) / 1000);
    state.counters["passes_ms"] = Median(passes);
    state.counters["mask_ms"] = Median(mask);
    state.counters["blur_ms"] = Median(blur);
    state.counters["composite_ms"] = Median(composite);
    state.counters["frame_finished_scopes_ms"] = Median(timed);
    state.counters["frame_on_ms"] = frameOn;
    state.counters["frame_off_ms"] = frameOff;
    state.counters["share_of_frame"] = (frameOn - frameOff) / frameOn;
  }
}
BENCHMARK(OutlinePassesEverythingOutlinedLevel08)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void FrameAtRenderScaleLevel08(benchmark::State& state) {
  Game& game = TheGame(state);
  if (!game.pipelineAsset) return;
  for (auto _ : state) {
    double at[2] = {0, 0};
    int n[2] = {0, 0};
    int i = 0;
    bool ran = game.Run(kLevel08, kWarmUp, 2 * kFrames, [&](World& w) { OutlineEverything(w, *game.pipelineAsset, true); },
                        [&](Application& app, World& world, RenderSystem&) {
                          OutlineEverything(world, *game.pipelineAsset, true);
                          const int k = (i++ / 10) % 2;  // ten frames at one scale, ten at the other
                          game.pipelineAsset->SetRenderScale(k ? 0.6f : 1.0f);
                          glFinish();
                          auto t = Clock_::now();
                          app.Step();
                          glFinish();
                          at[k] += Ms(t);
                          ++n[k];
                        });
    if (!ran) return state.SkipWithError(("the game does not run: " + game.error).c_str());
    SkipWhenEmpty(*game.pipelineAsset, true);
    game.pipelineAsset->SetRenderScale(1.0f);
    const double full = at[0] / n[0], scaled = at[1] / n[1];
    state.SetIterationTime(scaled / 1000);
    state.counters["ms_scale_1_0"] = full;
    state.counters["ms_scale_0_6"] = scaled;
    state.counters["ratio_1_0_to_0_6"] = full / scaled;
  }
  state.SetLabel("ratio_1_0_to_0_6>=1.8 with every art feature on");
}
BENCHMARK(FrameAtRenderScaleLevel08)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Where the frame's time goes at each scale: every scope with the GL finished at its edges, so a
// scope holds the drawing it asked for. A scope that costs the same at both scales is a fixed cost.
void FrameScopesAtRenderScaleLevel08(benchmark::State& state) {
  Game& game = TheGame(state);
  if (!game.pipelineAsset) return;
  for (auto _ : state) {
    std::map<std::string, std::vector<double>> at[2];
    std::vector<double> frames[2];
    int i = 0;
    bool ran = game.Run(kLevel08, kWarmUp, 2 * kFrames, [&](World& w) { OutlineEverything(w, *game.pipelineAsset, true); },
                        [&](Application& app, World& world, RenderSystem& rs) {
                          OutlineEverything(world, *game.pipelineAsset, true);
                          const int k = (i++ / 10) % 2;
                          game.pipelineAsset->SetRenderScale(k ? 0.6f : 1.0f);
                          RenderProfiler& p = rs.GetPipeline().Profiler();
                          p.SetFinishScopes(true);
                          glFinish();
                          auto t = Clock_::now();
                          app.Step();
                          glFinish();
                          frames[k].push_back(Ms(t));
                          for (const ProfileSample& s : p.Samples()) at[k][s.name].push_back(s.milliseconds);
                          if (auto* bloom = dynamic_cast<BloomFeature*>(FindFeature(rs.GetPipeline(), BloomFeature::kName)))
                            at[k]["bloom_added_share"].push_back(bloom->AddedPixels() / (Screen::Width() * Screen::Height() * (k ? 0.36 : 1.0)));
                          p.SetFinishScopes(false);
                        });
    if (!ran) return state.SkipWithError(("the game does not run: " + game.error).c_str());
    SkipWhenEmpty(*game.pipelineAsset, true);
    game.pipelineAsset->SetRenderScale(1.0f);
    state.SetIterationTime(Median(frames[1]) / 1000);
    state.counters["frame_1_0"] = Median(frames[0]);
    state.counters["frame_0_6"] = Median(frames[1]);
    for (int k = 0; k < 2; ++k)
      for (auto& [name, v] : at[k]) {
        std::string key = name;
        for (char& c : key)
          if (c == ' ' || c == '-') c = '_';
        state.counters[key + (k ? "_0_6" : "_1_0")] = Median(v);
      }
  }
}
BENCHMARK(FrameScopesAtRenderScaleLevel08)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void FrameCpuSplitLevel08(benchmark::State& state) {
  Game& game = TheGame(state);
  if (!game.pipelineAsset) return;
  for (auto _ : state) {
    double frame = 0, renderCpu = 0, cull = 0, driver = 0, wait = 0, draws = 0, triangles = 0, binds = 0;
    bool ran = game.Run(kLevel08, kWarmUp, kFrames, [](World&) {},
                        [&](Application& app, World&, RenderSystem& rs) {
                          RenderProfiler& p = rs.GetPipeline().Profiler();
                          p.SetTimeDriverCalls(true);
                          glFinish();
                          auto t = Clock_::now();
                          app.Step();
                          const double cpu = Ms(t);
                          auto w = Clock_::now();
                          glFinish();
                          wait += Ms(w);
                          frame += cpu;
                          renderCpu += p.Milliseconds("Render");
                          cull += p.Milliseconds("Cull");
                          driver += p.DriverMilliseconds();
                          draws += p.LastCounters().drawCalls;
                          triangles += p.LastCounters().triangles;
                          binds += p.LastCounters().setPasses;
                          p.SetTimeDriverCalls(false);
                        });
    if (!ran) return state.SkipWithError(("the game does not run: " + game.error).c_str());
    const double f = kFrames;
    state.SetIterationTime((frame + wait) / f / 1000);
    state.counters["game_ms"] = (frame - renderCpu) / f;
    state.counters["engine_render_cpu_ms"] = (renderCpu - driver) / f;
    state.counters["of_which_cull_drawlist_sort_ms"] = cull / f;
    state.counters["gl_calls_ms"] = driver / f;
    state.counters["driver_drawing_wait_ms"] = wait / f;
    state.counters["draw_calls"] = draws / f;
    state.counters["triangles"] = triangles / f;
    state.counters["material_binds"] = binds / f;
  }
}
BENCHMARK(FrameCpuSplitLevel08)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
