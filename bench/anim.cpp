// The animation update of a crowd: 50 humanoid rigs from the real template, each blending five
// clips by two parameters while it cross-fades into another five-clip blend — sampling, blending and
// writing 21 bones each.
#include <benchmark/benchmark.h>

#include <vector>

#include "GameData.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"

namespace {

using namespace engine;

void FiftyHumanoidsBlendingAndCrossFading(benchmark::State& state) {
  RegisterGameTypes();
  logging::SetConsoleEnabled(false);
  World world;
  world.MakeCurrent();
  AssetDatabase database("assets");
  std::vector<DataError> errors;
  Template* rig = database.LoadTemplate("templates/Humanoid", errors);
  if (!rig || !rig->Ok()) {
    state.SkipWithError("templates/Humanoid does not load (run from the repository root)");
    return;
  }
  std::vector<Animator*> animators;
  for (int i = 0; i < 50; ++i) {
    SceneObject* made = Instantiate(*rig, Vector3(static_cast<float>(i % 10), 0, static_cast<float>(i / 10)),
                                    Quaternion::Identity());
    Animator* a = made ? made->GetComponent<Animator>() : nullptr;
    if (!a) {
      state.SkipWithError("the rig has no animator");
      return;
    }
    a->SetEnabled(false);  // advanced by hand below, so only the animation work is timed
    a->Play("Fly", -1, i * 0.01f);
    a->SetFloat("Blend_X", 0.4f);
    a->SetFloat("Blend_Y", -0.3f);
    animators.push_back(a);
  }
  const float dt = 1 / 60.0f;
  int frame = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < animators.size(); ++i) {
      Animator* a = animators[i];
      // Always mid-fade: a fresh half-second cross-fade every 30 frames.
      if ((frame + static_cast<int>(i)) % 30 == 0) a->CrossFadeInFixedTime((frame / 30) % 2 ? "Fly" : "Shoot", 0.5f);
      a->Update(dt);
    }
    ++frame;
  }
  state.SetLabel("target<=1ms");
}
BENCHMARK(FiftyHumanoidsBlendingAndCrossFading)->Unit(benchmark::kMicrosecond);

}  // namespace
