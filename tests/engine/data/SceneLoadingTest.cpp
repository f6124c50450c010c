// Scene loading: wake order (scene order, then per-type WakeOrder), asynchronous loads that
// activate on a later frame, a synchronous load from inside a hook, template instances that wake
// inside Instantiate, and the trace lines of loads and spawns.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "DataTestTypes.h"
#include "engine/core/Trace.h"
#include "engine/data/Instantiate.h"

using namespace datatest;

namespace {

// Loads a scene from inside its own OnFrame.
struct TestLoader : Component {
  std::string next;
  void Visit(FieldVisitor& v) override { v.Field("next", next); }
  void OnFrame() override {
    // The load may destroy this component, so the name is moved out and cleared beforehand:
    // nothing here is read afterwards, and a further OnFrame would not load again.
    if (!next.empty()) SceneManager::Current()->LoadScene(std::exchange(next, {}));
  }
  // Leaves a trace of the old scene being torn down, which the test can look for after the
  // component itself is gone.
  void OnDestroy() override { Journal().push_back(Object().Name() + ".destroy"); }
};

class SceneLoadingTest : public DataFixture {
 protected:
  SceneLoadingTest() {
    static bool registered = false;
    if (!registered) TypeBuilder<TestLoader>("TestLoader").Base<Component>();
    registered = true;
    // A root with one child, both with a probe, so the journal shows whether children wake
    // together with their root and in which order.
    File("templates/Enemy.json", R"({"name": "Enemy", "components": [{"type": "TestProbe"}],
                                     "children": [{"name": "EnemyGun", "components": [{"type": "TestProbe"}]}]})");
    // Each entry serves one check: A has a child, B has a component with a lower wake order, E
    // renames a template instance, Off must stay silent, and Loader switches to Second on its
    // first OnFrame.
    File("scenes/Main.json", R"({"objects": [
      {"name": "A", "components": [{"type": "TestProbe"}], "children": [{"name": "A1", "components": [{"type": "TestProbe"}]}]},
      {"name": "B", "components": [{"type": "TestProbe"}, {"type": "TestManager"}]},
      {"template": "templates/Enemy", "name": "E"},
      {"name": "Off", "active": false, "components": [{"type": "TestProbe"}]},
      {"name": "Loader", "components": [{"type": "TestLoader", "next": "Second"}]}
    ]})");
    File("scenes/Second.json", R"({"objects": [{"name": "S", "components": [{"type": "TestProbe"}]}]})");
    File("scenes/Third.json", R"({"objects": [{"name": "T", "components": [{"type": "TestProbe"}]}]})");
  }
  SceneManager scenes{world, database};
};

TEST_F(SceneLoadingTest, ComponentsWakeInSceneOrderAfterLowerWakeOrders) {
  ASSERT_TRUE(scenes.LoadScene("Main"));
  // B.manager comes first despite B being second in the scene. The others follow the file depth
  // first, parent before child. The instance root logs its new name E while its child keeps
  // EnemyGun, and the inactive Off does not appear.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"B.manager", "A.create", "A1.create", "B.create", "E.create",
                                                 "EnemyGun.create"}));
  EXPECT_EQ(scenes.ActiveSceneName(), "Main");
}

TEST_F(SceneLoadingTest, AnAsynchronousLoadActivatesOnALaterFrameWhenAllowed) {
  ASSERT_TRUE(scenes.LoadScene("Second"));
  auto op = scenes.LoadSceneAsync("Third");
  // Holds the load back, so the frames below can pass without a switch of scene.
  op->SetAllowSceneActivation(false);
  EXPECT_FALSE(op->IsDone());
  EXPECT_EQ(scenes.ActiveSceneName(), "Second");
  for (int i = 0; i < 3; ++i) world.Frame(1 / 60.0f);
  EXPECT_FALSE(op->IsDone());
  // A held load stops at 0.9; the last tenth stands for the activation itself.
  EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
  EXPECT_EQ(scenes.ActiveSceneName(), "Second");
  op->SetAllowSceneActivation(true);
  // One frame is enough after the permission: the new scene is active and the old one's objects
  // can no longer be found.
  world.Frame(1 / 60.0f);
  EXPECT_TRUE(op->IsDone());
  EXPECT_FALSE(op->Failed());
  EXPECT_FLOAT_EQ(op->Progress(), 1);
  EXPECT_EQ(scenes.ActiveSceneName(), "Third");
  EXPECT_EQ(world.Find("S"), nullptr);
  EXPECT_NE(world.Find("T"), nullptr);

  // A missing scene gives an operation to wait on like any other. It finishes as failed on the
  // next frame and leaves the active scene alone.
  auto missing = scenes.LoadSceneAsync("Nowhere");
  world.Frame(1 / 60.0f);
  EXPECT_TRUE(missing->IsDone());
  EXPECT_TRUE(missing->Failed());
  EXPECT_EQ(scenes.ActiveSceneName(), "Third");
}

TEST_F(SceneLoadingTest, ASynchronousLoadFromInsideAHookReplacesTheScene) {
  SceneObject& keeper = world.CreateObject("Keeper");
  // Marked before Main is loaded, so Keeper has to survive two changes of scene, the second from
  // inside a hook.
  world.DontDestroyOnLoad(keeper);
  ASSERT_TRUE(scenes.LoadScene("Main"));
  // Drops the entries from loading Main, so what is found below was logged during this one frame:
  // the old scene's teardown and the new one's waking.
  Journal().clear();
  world.Frame(1 / 60.0f);  // the loader's OnFrame loads Second
  EXPECT_EQ(scenes.ActiveSceneName(), "Second");
  EXPECT_NE(std::find(Journal().begin(), Journal().end(), "Loader.destroy"), Journal().end());
  EXPECT_NE(std::find(Journal().begin(), Journal().end(), "S.create"), Journal().end());
  world.Frame(1 / 60.0f);
  EXPECT_EQ(world.Find("A"), nullptr);
  EXPECT_NE(world.Find("S"), nullptr);
  EXPECT_NE(world.Find("Keeper"), nullptr);
}

TEST_F(SceneLoadingTest, InstancesAndClonesWakeInsideTheCall) {
  ASSERT_TRUE(scenes.LoadScene("Second"));
  std::vector<DataError> errors;
  Template* enemy = database.LoadTemplate("templates/Enemy", errors);
  ASSERT_NE(enemy, nullptr);
  // Removes the entry S logged on loading, leaving only what Instantiate causes.
  Journal().clear();
  SceneObject* e = Instantiate(*enemy, Vector3(0, 0, 4), Quaternion::Identity());
  ASSERT_NE(e, nullptr);
  // No frame has run since the call, so both hooks must have fired before it returned.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Enemy.create", "EnemyGun.create"}));
  EXPECT_EQ(e->GetScene(), &world.ActiveScene());
  EXPECT_EQ(e->GetTransform().Position(), Vector3(0, 0, 4));
  Journal().clear();
  // Cloning a component copies its whole object, children included, as the second pair of entries
  // shows. The result is the matching component on the copy, not the one passed in.
  TestProbe* probe = Instantiate(*e->GetComponent<TestProbe>(), Vector3(1, 0, 0), Quaternion::Identity());
  ASSERT_NE(probe, nullptr);
  EXPECT_NE(probe, e->GetComponent<TestProbe>());
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Enemy.create", "EnemyGun.create"}));
}

TEST_F(SceneLoadingTest, TraceRecordsSceneLoadsAndRootSpawns) {
  std::string path = ::testing::TempDir() + "data_scene_trace.jsonl";
  ASSERT_TRUE(trace::Open(path));
  ASSERT_TRUE(scenes.LoadScene("Main"));
  std::vector<DataError> errors;
  Instantiate(*database.LoadTemplate("templates/Enemy", errors), Vector3(), Quaternion::Identity());
  trace::Close();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // Removed before the expectations; the text is already in memory for the messages.
  std::remove(path.c_str());
  std::string lines = text.str();
  size_t scene = lines.find(R"("kind":"scene","name":"Main")");
  // The spawn line carries the instance's final name and the template it came from: E from the
  // scene file, Enemy for the direct call below.
  size_t first = lines.find(R"("kind":"spawn","name":"E","path":"templates/Enemy")");
  size_t second = lines.find(R"("kind":"spawn","name":"Enemy","path":"templates/Enemy")");
  EXPECT_NE(scene, std::string::npos) << lines;
  EXPECT_NE(first, std::string::npos) << lines;
  EXPECT_NE(second, std::string::npos) << lines;
  // The order tests rely on the three checks above, since npos is the largest size_t and a missing
  // later line would still compare as greater.
  EXPECT_LT(scene, first);
  EXPECT_LT(first, second);
}

}  // namespace
