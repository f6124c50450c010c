// The cost of the frame machinery itself: hooks, routines and events with nothing else running.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneManager.h"

namespace {

struct Ticker : engine::Component {
  int ticks = 0;
  void OnFrame() override { ++ticks; }
};

void FrameWithTenThousandHooks(benchmark::State& state) {
  engine::World world;
  world.GetTime().fixedDeltaTime = 1.0f;  // no physics steps: the frame's hooks alone
  for (int i = 0; i < 100; ++i) {
    auto& o = world.CreateObject("O" + std::to_string(i));
    for (int j = 0; j < 100; ++j) o.AddComponent<Ticker>();
  }
  world.Frame(0.001f);
  for (auto _ : state) world.Frame(0.001f);
  state.SetLabel("target<=100us");
}
BENCHMARK(FrameWithTenThousandHooks)->Unit(benchmark::kMicrosecond);

struct Waiter : engine::Component {
  engine::Routine Forever() {
    for (;;) co_await engine::NextFrame{};
  }
};

void TenThousandRoutinesWaitingForTheNextFrame(benchmark::State& state) {
  engine::World world;
  world.GetTime().fixedDeltaTime = 1.0f;
  auto& o = world.CreateObject("Routines");
  for (int i = 0; i < 100; ++i) {
    auto& w = o.AddComponent<Waiter>();
    for (int j = 0; j < 100; ++j) w.StartRoutine(w.Forever());
  }
  world.Frame(0.001f);
  for (auto _ : state) world.Frame(0.001f);
  state.SetLabel("target<=1ms");
}
BENCHMARK(TenThousandRoutinesWaitingForTheNextFrame)->Unit(benchmark::kMicrosecond);

struct Listener : engine::Component {
  int sum = 0;
  void OnValue(int v) { sum += v; }
};

void RaiseEventWithTenListeners(benchmark::State& state) {
  engine::World world;
  auto& o = world.CreateObject("Listeners");
  engine::Event<int> e;
  for (int i = 0; i < 10; ++i) e.AddListener(&o.AddComponent<Listener>(), &Listener::OnValue);
  for (auto _ : state) e.Invoke(1);
  state.SetLabel("target<=200ns");
}
BENCHMARK(RaiseEventWithTenListeners);

struct BenchRoot : engine::Component {
  int value = 0;
  void Visit(engine::FieldVisitor& v) override { v.Field("value", value); }
  void OnFrame() override { ++value; }
};

// One scene load replacing a scene of as many roots: the old roots end and go, the new ones are
// built aside, moved in and woken. Both halves must stay linear in the root count.
void LoadAndUnloadASceneOfEightyThousandRoots(benchmark::State& state) {
  static bool registered = false;
  if (!registered) engine::TypeBuilder<BenchRoot>("BenchRoot").Base<engine::Component>();
  registered = true;
  engine::World world;
  engine::AssetDatabase database("/nonexistent-asset-root");
  database.SetMemoryFile("project.json", "{}");
  std::vector<engine::DataError> errors;
  database.LoadProject(errors);
  std::string scene = R"({"objects": [)";
  for (int i = 0; i < 80000; ++i) scene += std::string(i ? "," : "") + R"({"name": "R", "components": [{"type": "BenchRoot"}]})";
  scene += "]}";
  database.SetMemoryFile("scenes/Big.json", scene);
  engine::SceneManager scenes(world, database);
  scenes.LoadScene("Big");
  world.Frame(0.001f);
  for (auto _ : state) {
    if (!scenes.LoadScene("Big")) state.SkipWithError("the scene did not load");
    world.Frame(0.001f);  // frees the old scene's objects
  }
  state.SetLabel("target<=1s");
}
BENCHMARK(LoadAndUnloadASceneOfEightyThousandRoots)->Unit(benchmark::kMillisecond)->UseRealTime();

// Destroying every root of a big scene in one frame, then making as many again.
void DestroyEightyThousandRootsInOneFrame(benchmark::State& state) {
  engine::World world;
  std::vector<engine::SceneObject*> roots;
  for (auto _ : state) {
    state.PauseTiming();
    roots.clear();
    for (int i = 0; i < 80000; ++i) roots.push_back(&world.CreateObject("R"));
    state.ResumeTiming();
    for (auto* r : roots) engine::Destroy(*r);
    world.Frame(0.001f);
  }
  state.SetLabel("target<=100ms");
}
BENCHMARK(DestroyEightyThousandRootsInOneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
