// Small registered types the data tests build from JSON: one component with a field of every kind,
// a probe that records waking, owned state objects and a configuration asset.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Color.h"
#include "engine/core/Gradient.h"
#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector4.h"
#include "engine/core/World.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/LayerMask.h"
#include "engine/data/OwnedObject.h"
#include "engine/data/RefField.h"
#include "engine/data/SceneManager.h"

namespace datatest {
// Stands in a namespace block of its own because SKYRAIL_ENUM is used outside the namespace, with
// the full name, before the types that have Lane fields. Left, Middle and Right are 0, 1 and 2,
// and the tests write lanes by number as well as by name.
enum class Lane { Left, Middle, Right };
}
SKYRAIL_ENUM(datatest::Lane, Left, Middle, Right);

namespace datatest {
using namespace engine;

// One list for the whole process, shared by the components that write to it and the tests that
// read it. The fixture empties it before each test.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

// Not a component: objects of this kind are owned by a field. The destructor is virtual because a
// TestRunState is deleted through a pointer to this base.
struct TestState {
  virtual ~TestState() = default;
  int power = 0;
  virtual void Visit(FieldVisitor& v) { v.Field("power", power); }
};
struct TestRunState : TestState {
  float speed = 0;
  void Visit(FieldVisitor& v) override {
    // Without the call to the base, power would be neither read nor cloned for this type.
    TestState::Visit(v);
    v.Field("speed", speed);
  }
};

struct TestConfig : Asset {
  int lives = 3;
  // Refers to its own type, which lets tests build circles of assets.
  Ref<TestConfig> fallback;
  void Visit(FieldVisitor& v) {
    v.Field("lives", lives);
    v.Field("fallback", fallback);
  }
};

struct TestProbe : Component {
  int value = 0;
  void Visit(FieldVisitor& v) override { v.Field("value", value); }
  // The entry starts with the object's name, such as "Here.create", so a test can tell who woke
  // and in what order.
  void OnCreate() override { Journal().push_back(Object().Name() + ".create"); }
};

struct TestManager : Component {
  static constexpr int WakeOrder = -100;
  void OnCreate() override { Journal().push_back(Object().Name() + ".manager"); }
};

// A plain nested object. The field that holds it fixes its type, so its JSON needs no "type" entry
// and it is not registered below.
struct JumpSettings {
  float height = 1;
  Ref<SceneObject> path;
  void Visit(FieldVisitor& v) {
    v.Field("height", height);
    v.Field("path", path);
  }
};

struct TestKinds : Component {
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  Lane lane = Lane::Left;
  Vector2 v2;
  Vector3 v3;
  Vector4 v4;
  Quaternion rotation;
  Color color;
  AnimationCurve curve;
  Gradient gradient;
  LayerMask mask;
  std::vector<int> list;
  std::map<Lane, float> byLane;
  std::map<std::string, int> byName;
  JumpSettings jump;
  std::map<Lane, std::unique_ptr<TestState>> states;
  Ref<SceneObject> target;
  Ref<TestProbe> probe;
  Ref<Transform> anchor;
  std::vector<Ref<SceneObject>> targets;
  Ref<TestConfig> config;
  TemplateRef spawn;

  TestKinds() = default;
  // The names given here are the JSON keys and also the segments of error paths. A new field needs
  // a line here to be read or cloned at all, and a value in kKinds with a check beside it to be
  // tested.
  void Visit(FieldVisitor& v) override {
    v.Field("flag", flag);
    v.Field("count", count);
    v.Field("speed", speed);
    v.Field("label", label);
    v.Field("lane", lane);
    v.Field("v2", v2);
    v.Field("v3", v3);
    v.Field("v4", v4);
    v.Field("rotation", rotation);
    v.Field("color", color);
    v.Field("curve", curve);
    v.Field("gradient", gradient);
    v.Field("mask", mask);
    v.Field("list", list);
    v.Field("byLane", byLane);
    v.Field("byName", byName);
    v.Field("jump", jump);
    v.Field("states", states);
    v.Field("target", target);
    v.Field("probe", probe);
    v.Field("anchor", anchor);
    v.Field("targets", targets);
    v.Field("config", config);
    v.Field("spawn", spawn);
  }
};

// Called by each fixture, but the types are registered for the whole process, so only the first
// call does the work.
inline void RegisterTestTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  TypeBuilder<TestState>("TestState");
  TypeBuilder<TestRunState>("TestRunState").Base<TestState>();
  TypeBuilder<TestConfig>("TestConfig");
  TypeBuilder<TestProbe>("TestProbe").Base<Component>();
  TypeBuilder<TestManager>("TestManager").Base<Component>();
  TypeBuilder<TestKinds>("TestKinds").Base<Component>();
}

// The order of the layers matters: Default, Water, Player and Enemy are 0 to 3, and the mask and
// collision tests rely on those numbers.
inline const char* kProject = R"({
  "layers": ["Default", "Water", "Player", "Enemy"],
  "tags": ["Player", "Enemy"],
  "ignoredCollisions": [["Player", "Water"]],
  "fixedTimestep": 0.01,
  "queriesHitTriggers": false,
  "referenceResolution": [1080, 1920],
  "firstScene": "Main"
})";

// Ends each message with a newline, the last one too, so expected texts must do the same. No
// errors give an empty string.
inline std::string Messages(const std::vector<DataError>& errors) {
  std::string out;
  for (const DataError& e : errors) out += e.Message() + "\n";
  return out;
}

// A world and a database of files held in memory.
class DataFixture : public ::testing::Test {
 protected:
  // Types are registered before anything is loaded, since data names them. Console logging is off
  // because many tests cause errors on purpose, and the destructor turns it on again. A test that
  // needs other project settings makes its own database.
  DataFixture() : database("/nonexistent-asset-root") {
    RegisterTestTypes();
    logging::SetConsoleEnabled(false);
    Journal().clear();
    database.SetMemoryFile("project.json", kProject);
    std::vector<DataError> errors;
    EXPECT_TRUE(database.LoadProject(errors));
  }
  ~DataFixture() override { logging::SetConsoleEnabled(true); }

  // Only stores the text; nothing is parsed until the test loads it.
  void File(const std::string& file, const std::string& text) { database.SetMemoryFile(file, text); }

  World world;
  AssetDatabase database;
};

}  // namespace datatest
