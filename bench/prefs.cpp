// Flushing the preference store: the game flushes on pause and after a run, on the main thread.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/data/PreferenceStore.h"

namespace {

void FlushThousandKeys(benchmark::State& state) {
  namespace fs = std::filesystem;
  // The process id keeps runs going on at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("skyrail-bench-prefs-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  engine::PreferenceStore::Load((dir / "prefs.json").string());
  for (int i = 0; i < 1000; ++i) {
    std::string key = "Key" + std::to_string(i);
    // Mixes the value types evenly: 334 integers, 333 floats and 333 strings.
    switch (i % 3) {
      case 0: engine::PreferenceStore::SetInt(key, i * 37); break;
      case 1: engine::PreferenceStore::SetFloat(key, static_cast<float>(i) / 7.0f); break;
      default: engine::PreferenceStore::SetString(key, "suit_" + std::to_string(i) + "_unlocked"); break;
    }
  }
  for (auto _ : state) {
    if (!engine::PreferenceStore::Flush()) state.SkipWithError("flush failed");
  }
  state.SetLabel("target<=5ms");
  // The store is pointed elsewhere before its directory is deleted, so it does not keep a path
  // into a directory that is gone.
  engine::PreferenceStore::SetPath({});
  fs::remove_all(dir);
}
BENCHMARK(FlushThousandKeys)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
