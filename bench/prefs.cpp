// Flushing the preference store. The game flushes durably on pause and at quit, and quickly (an
// atomic replace without the device sync) at every level end and store purchase, on the main
// thread in the middle of play: that is the cost a frame pays.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/data/PreferenceStore.h"

namespace {
namespace fs = std::filesystem;

fs::path BenchFolder() {
  fs::path dir = fs::temp_directory_path() / ("skyrail-bench-prefs-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

void FillThousandKeys() {
  for (int i = 0; i < 1000; ++i) {
    std::string key = "Key" + std::to_string(i);
    switch (i % 3) {
      case 0: engine::PreferenceStore::SetInt(key, i * 37); break;
      case 1: engine::PreferenceStore::SetFloat(key, static_cast<float>(i) / 7.0f); break;
      default: engine::PreferenceStore::SetString(key, "suit_" + std::to_string(i) + "_unlocked"); break;
    }
  }
}

// What the game keeps after a few levels (about 2.6 KB): 24 element records, 4 set records, the worn
// suit, the counters, the account and the ad service's watch times.
void FillGameStore() {
  for (int i = 0; i < 28; ++i) {
    char guid[40];
    std::snprintf(guid, sizeof guid, "%08x-4ca6-8d20-3eb5-6e24322e%04x", 0x04f1b05a + i * 7919, i);
    engine::PreferenceStore::SetString(guid, i < 24 ? "{\"isLocked\":true,\"payment\":0}" : "{\"isLocked\":true}");
  }
  std::string suit = "{\"data\":[";
  for (int slot = 0; slot < 4; ++slot)
    suit += std::string(slot ? "," : "") + "{\"slot\":" + std::to_string(slot) + ",\"guid\":\"3e15326b-5544-91ed-b18d-30c3d74bc6af\"}";
  engine::PreferenceStore::SetString("CurrentSuit", suit + "]}");
  engine::PreferenceStore::SetInt("CurrentLevel", 5);
  engine::PreferenceStore::SetInt("CurrentLevelCount", 5);
  engine::PreferenceStore::SetInt("Money", 4000);
  engine::PreferenceStore::SetInt("IsEnabledAds", 1);
  engine::PreferenceStore::SetInt("IsEnabledRenderScale", 1);
  engine::PreferenceStore::SetFloat("JoystickScaleMult", 1.0f);
  engine::PreferenceStore::SetFloat("JoystickDistanceToShootThreshold", 0.1f);
  engine::PreferenceStore::SetString("last_interstitial_watch_time_Interstitial", "5251030523278707874");
}

// Every iteration changes one value first, as a level end does: an unchanged store is not written.
void RunFlushes(benchmark::State& state, void (*fill)(), engine::PreferenceStore::FlushMode mode) {
  fs::path dir = BenchFolder();
  engine::PreferenceStore::Load((dir / "prefs.json").string());
  fill();
  int money = 0;
  for (auto _ : state) {
    engine::PreferenceStore::SetInt("Money", ++money);
    if (!engine::PreferenceStore::Flush(mode)) state.SkipWithError("flush failed");
  }
  engine::PreferenceStore::SetPath({});
  fs::remove_all(dir);
}

void FlushThousandKeys(benchmark::State& state) {
  RunFlushes(state, FillThousandKeys, engine::PreferenceStore::FlushMode::Durable);
  state.SetLabel("target<=5ms");
}
BENCHMARK(FlushThousandKeys)->Unit(benchmark::kMillisecond)->UseRealTime();

// On pause and at quit.
void FlushGameStoreDurable(benchmark::State& state) {
  RunFlushes(state, FillGameStore, engine::PreferenceStore::FlushMode::Durable);
  state.SetLabel("target<=5ms");
}
BENCHMARK(FlushGameStoreDurable)->Unit(benchmark::kMicrosecond)->UseRealTime();

// At a level end or a purchase, in the frame: a small share of the 16.7 ms a frame has.
void FlushGameStoreQuick(benchmark::State& state) {
  RunFlushes(state, FillGameStore, engine::PreferenceStore::FlushMode::Quick);
  state.SetLabel("target<=500us");
}
BENCHMARK(FlushGameStoreQuick)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Nothing changed since the last write (a purchase of an element already unlocked): no file work.
void FlushUnchangedStore(benchmark::State& state) {
  fs::path dir = BenchFolder();
  engine::PreferenceStore::Load((dir / "prefs.json").string());
  FillGameStore();
  engine::PreferenceStore::Flush();
  for (auto _ : state) benchmark::DoNotOptimize(engine::PreferenceStore::Flush(engine::PreferenceStore::FlushMode::Quick));
  state.SetLabel("target<=1us");
  engine::PreferenceStore::SetPath({});
  fs::remove_all(dir);
}
BENCHMARK(FlushUnchangedStore)->Unit(benchmark::kNanosecond)->UseRealTime();

}  // namespace
