// The heaviest shipped levels played by the --autoplay bot headless, as `skyrail --headless
// --autoplay` runs them: simulated frames per second of wall time on one core, from the loader and
// the start screen to the win. Level08 (soldiers, tanks and airships on every flight) and the
// heaviest boss level, Level12 (the phase boss with three adds, after tanks and airships).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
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

// The level counter of a template: its place in the level list.
int CounterOf(const std::string& level) {
  std::ifstream in("assets/config/LevelContainer.json");
  std::string line;
  int counter = 0;
  while (std::getline(in, line)) {
    if (line.find("\"template\"") == std::string::npos) continue;
    if (line.find(level + "\"") != std::string::npos) return counter;
    ++counter;
  }
  return -1;
}

// frames: about the length of one won attempt, start screen included.
void LevelUnderTheBot(benchmark::State& state, const std::string& level, int64_t frames) {
  const int counter = CounterOf(level);
  if (counter < 0) {
    state.SkipWithError("the level is not in the level list");
    return;
  }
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
    PreferenceStore::ApplyAssignment("CurrentLevel=" + std::to_string(counter) + ":int", &error);
    auto world = std::make_unique<World>();
    ApplyProjectSettings(database.Project(), *world);
    SceneManager scenes(*world, database);
    ApplicationConfig config;
    config.frames = frames;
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
    int64_t stepped = 0;
    while (app.Step()) ++stepped;
    state.PauseTiming();
    app.Finish();
    simulated += stepped;
    state.ResumeTiming();
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(simulated), benchmark::Counter::kIsRate);
  std::filesystem::remove_all(data);
  logging::SetConsoleEnabled(true);
}

void HeaviestLevelUnderTheBot(benchmark::State& state) {
  LevelUnderTheBot(state, "templates/levels/Level08", 3000);
  // 3000 frames at 10,000 frames per second: 0.3 s of wall time.
  state.SetLabel("target<=300ms");
}
BENCHMARK(HeaviestLevelUnderTheBot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void HeaviestBossLevelUnderTheBot(benchmark::State& state) {
  LevelUnderTheBot(state, "templates/levels/Level12", 3300);
  // 3300 frames at 20,000 frames per second: 165 ms of wall time.
  state.SetLabel("target<=165ms");
}
BENCHMARK(HeaviestBossLevelUnderTheBot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
