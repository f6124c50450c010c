// The cost of the frame machinery itself: hooks, routines and events with nothing else running.
#include <benchmark/benchmark.h>

#include "engine/core/Event.h"
#include "engine/core/World.h"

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

}  // namespace
