// Smooth paths as the hero and carts use them: positions looked up by distance, every frame.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/camera/SmoothPath.h"
#include "engine/core/World.h"

namespace {

void TenThousandPathEvaluationsByDistance(benchmark::State& state) {
  engine::World world;
  world.MakeCurrent();
  auto& object = world.CreateObject("Path");
  object.GetTransform().SetPosition({0, 2, 40});
  auto& path = object.AddComponent<engine::SmoothPath>();
  // A level-sized flight: 16 points over 150 units, looped so distances past the end wrap too.
  std::vector<engine::Vector3> points;
  for (int i = 0; i < 16; ++i) {
    float a = static_cast<float>(i) * 0.4f;
    points.push_back({0, 3.0f + 2.5f * std::sin(a), static_cast<float>(i) * 10.0f + 3.0f * std::cos(a)});
  }
  path.SetWaypoints(points);
  path.SetLooped(true);
  const float step = path.Length() * 1.37f / 10000.0f;
  for (auto _ : state) {
    engine::Vector3 sum;
    for (int i = 0; i < 10000; ++i) sum += path.EvaluatePosition(static_cast<float>(i) * step);
    benchmark::DoNotOptimize(sum);
  }
  state.SetLabel("target<=1ms");
}
BENCHMARK(TenThousandPathEvaluationsByDistance)->Unit(benchmark::kMicrosecond);

}  // namespace
