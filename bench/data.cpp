// Data loading speed: instantiating a large template (the biggest level chunk the game spawns at
// once), validating every shipped asset, as `skyrail --validate` and start-up do, and parsing an
// object of many keys (a big prefs.json), which must stay linear in its size.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/Vector3.h"
#include "engine/core/World.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/AssetValidator.h"
#include "engine/data/Instantiate.h"
#include "engine/data/JsonText.h"
#include "engine/data/RefField.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/TextureLibrary.h"
#include "GameData.h"

namespace {
using namespace engine;

// Two benchmarks time data loading. One builds a 500-object template as JSON text, stores it as an
// in-memory file, loads it once and then times only the instantiation of copies. Its three
// component types give the field visitor numbers, a vector, a list, a string, a color and an
// object reference to fill. The other times validation of the asset folder, reloading the
// materials on each pass.
struct BenchMover : Component {
  float speed = 0;
  Vector3 direction;
  Ref<Transform> target;
  void Visit(FieldVisitor& v) override {
    v.Field("speed", speed);
    v.Field("direction", direction);
    v.Field("target", target);
  }
};
struct BenchHealth : Component {
  int hitPoints = 0;
  std::vector<float> resistances;
  void Visit(FieldVisitor& v) override {
    v.Field("hitPoints", hitPoints);
    v.Field("resistances", resistances);
  }
};
struct BenchLabel : Component {
  std::string label;
  Color color;
  void Visit(FieldVisitor& v) override {
    v.Field("label", label);
    v.Field("color", color);
  }
};

// The static flag keeps registration to one time per process, since the library may call a
// benchmark function repeatedly. It must run before the template loads, because the JSON names
// these types.
void Register() {
  static bool done = false;
  if (done) return;
  done = true;
  TypeBuilder<BenchMover>("BenchMover").Base<Component>();
  TypeBuilder<BenchHealth>("BenchHealth").Base<Component>();
  TypeBuilder<BenchLabel>("BenchLabel").Base<Component>();
}

// Returns a bare "components" member, so the caller supplies the enclosing braces and commas. With
// i = 3 and target "Group3/PartB", the mover gets speed 3 and a reference to that path, and the
// label reads "part 3".
std::string Components(int i, const char* target) {
  return R"("components": [{"type": "BenchMover", "speed": )" + std::to_string(i) +
         R"(, "direction": [0, 0, 1], "target": {"ref": ")" + target +
         R"("}}, {"type": "BenchHealth", "hitPoints": 10, "resistances": [0.5, 0.25]}, {"type": "BenchLabel", "label": "part )" +
         std::to_string(i) + R"(", "color": "#ff8800"}])";
}

// 500 objects with three components each: a root, 166 groups of a group object and two parts,
// and one more part; every mover refers to an object in the same template.
std::string BigTemplate() {
  // Reference paths start at the template's root, which is "." itself.
  std::string text = R"({"name": "Chunk", )" + Components(0, ".") + R"(, "children": [)";
  for (int g = 0; g < 166; ++g) {
    std::string group = "Group" + std::to_string(g);
    // Group 3 sits at z = 3 and refers forward to its own child Group3/PartB, while PartB refers
    // back to Group3, so references run both ways.
    text += R"({"name": ")" + group + R"(", "transform": {"position": [0, 0, )" + std::to_string(g) + "]}, " +
            Components(g, (group + "/PartB").c_str()) + R"(, "children": [)";
    text += R"({"name": "PartA", )" + Components(g, (group + "/PartB").c_str()) + "}, ";
    // The trailing comma is valid JSON only because the "Last" object always follows the final
    // group.
    text += R"({"name": "PartB", )" + Components(g, group.c_str()) + "}]},";
  }
  text += R"({"name": "Last", )" + Components(999, "Group0/PartA") + "}]}";
  return text;
}

void InstantiateFiveHundredObjects(benchmark::State& state) {
  Register();
  logging::SetConsoleEnabled(false);
  World world;
  AssetDatabase database("assets");
  database.SetMemoryFile("templates/BenchChunk.json", BigTemplate());
  std::vector<DataError> errors;
  Template* chunk = database.LoadTemplate("templates/BenchChunk", errors);
  if (!chunk || !chunk->Ok()) {
    state.SkipWithError("the benchmark template does not load");
    return;
  }
  for (auto _ : state) {
    SceneObject* made = Instantiate(*chunk, Vector3(0, 0, 0), Quaternion::Identity());
    if (!made) {
      state.SkipWithError("instantiate failed");
      break;
    }
    // Removing the copy is left out of the timing; the frame after Destroy lets the world drop the
    // objects, so copies don't pile up between iterations.
    state.PauseTiming();
    world.Destroy(*made);
    world.Frame(0.0f);
    state.ResumeTiming();
  }
  state.SetLabel("target<=5ms");
}
BENCHMARK(InstantiateFiveHundredObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

void ValidateShippedAssets(benchmark::State& state) {
  RegisterGameTypes();
  logging::SetConsoleEnabled(false);
  // ./benchmark runs from the repository root; the validation is --validate's own, set up as a run.
  for (auto _ : state) {
    std::vector<DataError> errors;
    engine::MaterialLibrary::Instance().Clear();
    if (!ValidateGameAssets("assets", errors) || !errors.empty()) {
      state.SkipWithError(errors.empty() ? "validation failed" : errors.front().Message().c_str());
      break;
    }
  }
  state.SetLabel("target<=200ms");
}
BENCHMARK(ValidateShippedAssets)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100,000 keys (1.9 MB): 8 s when each key was looked up before it was added; linear now, so a
// tenth of the keys costs a tenth of the time (compare the two rows).
void ParseObjectOfManyKeys(benchmark::State& state) {
  std::string text = "{";
  for (int i = 0; i < state.range(0); ++i) text += (i ? ",\"Key" : "\"Key") + std::to_string(i) + "\":" + std::to_string(i);
  text += "}";
  for (auto _ : state) {
    Json json;
    if (!ParseJson(text, json, nullptr)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(json);
  }
  state.SetLabel(state.range(0) >= 100000 ? "target<=100ms" : "target<=10ms");
}
BENCHMARK(ParseObjectOfManyKeys)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
