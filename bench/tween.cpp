// Running tweens: the cost of one frame's step for a thousand of them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"

namespace {

// 1,000 tweens on 250 objects, as a busy screen has them: moves, scales, punches, rotations and plain
// floats, a few in sequences, all long and looping so none ends while measured.
void ThousandRunningTweens(benchmark::State& state) {
  engine::World world;
  engine::TweenSystem& tweens = world.System<engine::TweenSystem>();
  std::vector<float> values(250);
  for (int i = 0; i < 250; ++i) {
    engine::Transform& t = world.CreateObject("T" + std::to_string(i)).GetTransform();
    float& v = values[i];
    engine::Tween::LocalMove(t, {1, 2, 3}, 5.0f).SetLoops(-1, engine::LoopType::Yoyo);
    engine::Tween::PunchScale(t, {0.2f, 0.2f, 0.2f}, 4.0f, 10, 1).SetLoops(-1);
    engine::Tween::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 3.0f).SetEase(engine::Ease::InOutSine).SetLoops(-1);
    if (i % 5 == 0) {
      engine::Sequence s = engine::Sequence::Create();
      s.Append(engine::Tween::LocalRotate(t, engine::Vector3(0, 90, 0), 2.0f))
          .Append(engine::Tween::LocalRotate(t, engine::Vector3(0, 0, 0), 2.0f))
          .SetLoops(1000000);
    } else {
      engine::Tween::LocalRotate(t, engine::Vector3(0, 0, 45), 6.0f).SetLoops(-1, engine::LoopType::Yoyo);
    }
  }
  int64_t frame = 1;
  tweens.Step(0.016f, 0.016f, frame++);
  for (auto _ : state) tweens.Step(0.016f, 0.016f, frame++);
  state.counters["tweens"] = tweens.ActiveCount();
  state.SetLabel("target<=100us");
}
BENCHMARK(ThousandRunningTweens)->Unit(benchmark::kMicrosecond);

}  // namespace
