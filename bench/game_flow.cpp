// The game flow: reloading the play scene for the next attempt, headless, from the request to the
// first frame of the new attempt (the scene built, the level cloned, every component awake and run
// once), as the result screens do after every attempt. ReloadMainScene builds the templates from
// their compiled form, as the game does; ReloadMainSceneFromJson, its peer, from their JSON.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "GameData.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectBuilder.h"
#include "engine/data/PreferenceStore.h"
#include "engine/data/SceneManager.h"
#include "engine/render/TextureLibrary.h"

namespace {
using namespace engine;

void Reload(benchmark::State& state, bool compiled) {
  logging::SetConsoleEnabled(false);
  ObjectBuilder::SetCompilingByDefault(compiled);
  RegisterGameTypes();
  const std::string prefs = (std::filesystem::temp_directory_path() / "skyrail-bench-game-flow-prefs.json").string();
  PreferenceStore::SetPath(prefs);
  AssetDatabase database("assets");
  std::vector<DataError> errors;
  if (!database.LoadProject(errors)) {
    state.SkipWithError("the shipped assets do not load (run from the repository root)");
    return;
  }
  World world;
  world.MakeCurrent();
  ApplyProjectSettings(database.Project(), world);
  world.GetTime().fixedRealDelta = 1.0f / 60.0f;
  SceneManager scenes(world, database);
  TextureLibrary::Instance().SetRoot("assets");
  AudioClip::SetAssetsRoot("assets");
  InstallRenderAssetLoaders(database);
  if (!CheckGameData(database, errors) || !scenes.LoadScene("MainScene")) {
    state.SkipWithError("MainScene does not load");
    return;
  }
  for (int i = 0; i < 3; ++i) world.Frame(1.0f / 60.0f);

  for (auto _ : state) {
    scenes.LoadSceneAsync("MainScene");
    int frames = 0;
    do {
      world.Frame(1.0f / 60.0f);
    } while (world.HasPendingActivation() && ++frames < 100);
    // The new attempt's first frame.
    world.Frame(1.0f / 60.0f);
  }
  if (compiled) state.SetLabel("target<=1.5ms");
  std::filesystem::remove(prefs);
  ObjectBuilder::SetCompilingByDefault(true);
  logging::SetConsoleEnabled(true);
}

void ReloadMainScene(benchmark::State& state) { Reload(state, true); }
void ReloadMainSceneFromJson(benchmark::State& state) { Reload(state, false); }
BENCHMARK(ReloadMainScene)->Unit(benchmark::kMillisecond);
BENCHMARK(ReloadMainSceneFromJson)->Unit(benchmark::kMillisecond);

}  // namespace
