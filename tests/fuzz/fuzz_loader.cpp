// Fuzzes the template, scene, configuration asset and project settings loaders with one input
// read as each kind of file. Whatever the bytes, a load either builds, resolves and wakes a whole
// tree or reports errors and leaves nothing behind; it never crashes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/Vector3.h"
#include "engine/core/World.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"
#include "engine/data/LayerMask.h"
#include "engine/data/ObjectBuilder.h"
#include "engine/data/OwnedObject.h"
#include "engine/data/RefField.h"
#include "engine/data/SceneManager.h"

namespace fuzzing {
// Used two ways by Rig: as a plain field and as the key of a map, so enum names get parsed both as
// values and as object keys.
enum class Mode { Walk, Run, Fly };
}
SKYRAIL_ENUM(fuzzing::Mode, Walk, Run, Fly);

namespace fuzzing {
using namespace engine;

// Held through std::unique_ptr<State> in Rig, so the destructor must be virtual: a JumpState is
// deleted through this base.
struct State {
  virtual ~State() = default;
  float power = 0;
  virtual void Visit(FieldVisitor& v) { v.Field("power", power); }
};
struct JumpState : State {
  std::vector<Vector3> points;
  void Visit(FieldVisitor& v) override {
    // The base's fields are visited first; without this call a JumpState would drop "power".
    State::Visit(v);
    v.Field("points", points);
  }
};

struct Settings : Asset {
  int lives = 3;
  Ref<Settings> next;
  void Visit(FieldVisitor& v) {
    v.Field("lives", lives);
    v.Field("next", next);
  }
};

struct Part : Component {
  int value = 0;
  void Visit(FieldVisitor& v) override { v.Field("value", value); }
};

// Gathers many field shapes in one component: an enum, small value types, a map owning polymorphic
// objects, nested containers, and references to objects, components, assets and templates. A field
// has to be listed in Visit to be reached by the input.
struct Rig : Component {
  Mode mode = Mode::Walk;
  Quaternion rotation;
  Color color;
  LayerMask mask;
  std::map<Mode, std::unique_ptr<State>> states;
  std::map<std::string, std::vector<float>> tables;
  Ref<SceneObject> target;
  Ref<Part> part;
  std::vector<Ref<Transform>> anchors;
  Ref<Settings> settings;
  TemplateRef spawn;
  void Visit(FieldVisitor& v) override {
    v.Field("mode", mode);
    v.Field("rotation", rotation);
    v.Field("color", color);
    v.Field("mask", mask);
    v.Field("states", states);
    v.Field("tables", tables);
    v.Field("target", target);
    v.Field("part", part);
    v.Field("anchors", anchors);
    v.Field("settings", settings);
    v.Field("spawn", spawn);
  }
};

const char* kProject = R"({"layers": ["Default", "Player", "Enemy"], "tags": ["Player"], "firstScene": "Fuzz"})";
const char* kInner = R"({"name": "Inner", "components": [{"type": "Part", "value": 1}], "children": [{"name": "Tip"}]})";
// "next" names the path this text is stored under, so the asset refers to itself and loading has
// to cope with a cycle.
const char* kSettings = R"({"type": "Settings", "lives": 2, "next": {"asset": "config/Settings"}})";

void Setup() {
  logging::SetConsoleEnabled(false);
  TypeBuilder<State>("State");
  TypeBuilder<JumpState>("JumpState").Base<State>();
  TypeBuilder<Settings>("Settings");
  TypeBuilder<Part>("Part").Base<Component>();
  TypeBuilder<Rig>("Rig").Base<Component>();
}
}  // namespace fuzzing

// The entropic scheduler spends most of its time on bookkeeping for a target this size (20 runs a
// second instead of 400), so it is off unless the command line asks for it.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Static because the fuzzer goes on reading argv after this function returns; the vector and the
  // flag's text must both outlive the call.
  static std::vector<char*> args;
  static char entropicOff[] = "-entropic=0";
  args.assign(*argv, *argv + *argc);
  // Matches by prefix, so any -entropic setting on the command line wins and argc and argv stay as
  // they were.
  for (char* a : args)
    if (std::string(a).rfind("-entropic", 0) == 0) return 0;
  // Goes in right after the program name: two arguments {fuzz, corpus} become {fuzz, -entropic=0,
  // corpus}, and argc becomes 3.
  args.insert(args.begin() + 1, entropicOff);
  // argv ends with a null pointer that argc does not count, hence the size less one below.
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size() - 1);
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace engine;
  // The comma expression runs Setup on the first input only, so the types are registered once per
  // process, while the world and databases below are new for each input.
  static bool ready = (fuzzing::Setup(), true);
  (void)ready;
  std::string text(reinterpret_cast<const char*>(data), size);

  World world;
  AssetDatabase database("/nonexistent-fuzz-root");
  database.SetMemoryFile("project.json", fuzzing::kProject);
  database.SetMemoryFile("templates/Inner.json", fuzzing::kInner);
  database.SetMemoryFile("config/Settings.json", fuzzing::kSettings);
  // The same bytes stand in for a template, a scene and an asset; each loader further down picks
  // its own path.
  for (const char* file : {"templates/Fuzz.json", "scenes/Fuzz.json", "config/Fuzz.json"})
    database.SetMemoryFile(file, text);
  // Collected but never checked: errors are a valid outcome here, and only a crash fails the run.
  std::vector<DataError> errors;
  database.LoadProject(errors);

  // A template that loads cleanly is built once, then the built object is itself copied, which
  // covers both kinds of Instantiate. The first may return null, so the copy depends on it.
  if (Template* t = database.LoadTemplate("templates/Fuzz", errors); t && t->Ok()) {
    if (SceneObject* made = Instantiate(*t)) Instantiate(*made);
  }
  SceneManager scenes(world, database);
  scenes.LoadScene("Fuzz", &errors);
  database.LoadAsset("config/Fuzz", errors);
  world.Frame(1 / 60.0f);

  // A second database, so the input can act as project.json without replacing the valid project
  // that the loads above rely on.
  AssetDatabase projectOnly("/nonexistent-fuzz-root");
  projectOnly.SetMemoryFile("project.json", text);
  projectOnly.LoadProject(errors);
  return 0;
}
