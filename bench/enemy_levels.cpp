// The heaviest shipped level (Level08: soldiers, tanks and airships on every flight) played by the
// --autoplay bot headless, as `skyrail --headless --autoplay` runs it: simulated frames per second
// of wall time on one core, from the loader and the start screen to the win.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The bot lives with the executable's sources; the benchmark builds it in.
#include "Autoplay.cpp"
#include "GameData.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/DataFolder.h"
#include "engine/data/PreferenceStore.h"
#include "engine/data/SceneManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextureLibrary.h"
#include "engine/tween/TweenSystem.h"

namespace {
using namespace engine;

constexpr int kHeaviestLevel = 7;  // Level08, by the level counter
// About the length of one won attempt of it, start screen included.
constexpr int64_t kFrames = 3000;

void HeaviestLevelUnderTheBot(benchmark::State& state) {
  logging::SetConsoleEnabled(false);
  RegisterGameTypes();
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "skyrail-bench-enemy-levels";
  std::filesystem::remove_all(data);
  DataFolder::SetOverride(data.string());
  AssetDatabase database("assets");
  std::vector<DataError> errors;
  if (!database.LoadProject(errors)) {
    state.SkipWithError("the shipped assets do not load (run from the repository root)");
    return;
  }
  TextureLibrary::Instance().SetRoot("assets");
  AudioClip::SetAssetsRoot("assets");
  InstallRenderAssetLoaders(database);
  if (!CheckGameData(database, errors)) {
    state.SkipWithError("the game data does not load");
    return;
  }
  int64_t simulated = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(data);
    std::string error;
    PreferenceStore::ApplyAssignment("CurrentLevel=" + std::to_string(kHeaviestLevel) + ":int", &error);
    auto world = std::make_unique<World>();
    ApplyProjectSettings(database.Project(), *world);
    SceneManager scenes(*world, database);
    ApplicationConfig config;
    config.frames = kFrames;
    config.dataPath = data.string();
    Autoplay bot(*world);
    config.inputSource = [&bot](int64_t frame, InputState& input) {
      bot.Feed(frame, input, Screen::Width(), Screen::Height());
    };
    world->System<RenderSystem>();
    AudioSystem audio(*world);
    world->System<TweenSystem>();
    audio.SetHeadless(true);
    Camera::SetScreenSize(config.backend.width, config.backend.height);
    Application app(std::make_unique<HeadlessBackend>(), config);
    if (!app.Start(*world, &error) || !scenes.LoadScene(database.Project().FirstScene())) {
      state.SkipWithError("the game does not start headless");
      return;
    }
    state.ResumeTiming();
    int64_t frames = 0;
    while (app.Step()) ++frames;
    state.PauseTiming();
    app.Finish();
    simulated += frames;
    state.ResumeTiming();
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(simulated), benchmark::Counter::kIsRate);
  // 3000 frames at 10,000 frames per second: 0.3 s of wall time.
  state.SetLabel("target<=300ms");
  std::filesystem::remove_all(data);
  logging::SetConsoleEnabled(true);
}
BENCHMARK(HeaviestLevelUnderTheBot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
