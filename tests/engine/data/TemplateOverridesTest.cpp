// Nested template instances: overrides at every level (the outermost wins), references resolved
// in the file that wrote them, across nesting levels, and into the persistent scene.
#include <gtest/gtest.h>

#include "DataTestTypes.h"

using namespace datatest;

namespace {

class TemplateOverridesTest : public DataFixture {
 protected:
  TemplateOverridesTest() {
    File("templates/Gun.json", R"({
      "name": "Gun",
      "components": [{"type": "TestKinds", "count": 1, "target": {"ref": "Barrel"}, "targets": [{"ref": "/Keeper"}]}],
      "children": [{"name": "Barrel", "components": [{"type": "TestProbe", "value": 1}]}]
    })");
    File("templates/Turret.json", R"({
      "name": "Turret",
      "components": [{"type": "TestKinds", "target": {"ref": "LeftGun/Barrel"}, "probe": {"ref": "RightGun/Barrel"}}],
      "children": [
        {"template": "templates/Gun", "name": "LeftGun", "components": [{"type": "TestKinds", "speed": 2}],
         "overrides": {"Barrel": {"components": [{"type": "TestProbe", "value": 2}]}}},
        {"template": "templates/Gun", "name": "RightGun"}
      ]
    })");
    File("scenes/Main.json", R"({"objects": [
      {"template": "templates/Turret", "name": "T1", "transform": {"position": [1, 2, 3]},
       "overrides": {
         "LeftGun/Barrel": {"active": false, "components": [{"type": "TestProbe", "value": 3}]},
         "RightGun": {"layer": "Enemy", "components": [{"type": "TestKinds", "count": 7, "target": {"ref": "Player"}, "targets": [null, {"ref": "Player"}]}]}
       },
       "children": [{"name": "Extra", "tag": "Enemy"}]},
      {"name": "Player", "tag": "Player",
       "components": [{"type": "TestKinds", "target": {"ref": "/Keeper"}, "probe": {"ref": "T1/LeftGun/Barrel"}}]}
    ]})");
  }
  // An object inside the scene's first root.
  SceneObject& At(const char* path) {
    Transform* t = world.ActiveScene().RootObjects().front()->GetTransform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t->Object();
  }
};

TEST_F(TemplateOverridesTest, OutermostOverrideWinsAndReferencesResolveWhereTheyWereWritten) {
  SceneObject& keeper = world.CreateObject("Keeper");
  world.DontDestroyOnLoad(keeper);
  SceneManager scenes(world, database);
  std::vector<DataError> errors;
  ASSERT_TRUE(scenes.LoadScene("Main", &errors)) << Messages(errors);

  const auto& roots = world.ActiveScene().RootObjects();
  ASSERT_EQ(roots.size(), 2u);
  SceneObject& t1 = *roots[0];
  SceneObject& player = *roots[1];
  EXPECT_EQ(t1.Name(), "T1");
  EXPECT_EQ(t1.GetTransform().LocalPosition(), Vector3(1, 2, 3));
  SceneObject& left = At("LeftGun");
  SceneObject& leftBarrel = At("LeftGun/Barrel");
  SceneObject& right = At("RightGun");
  SceneObject& rightBarrel = At("RightGun/Barrel");
  EXPECT_EQ(At("Extra").Tag(), "Enemy");

  // Gun sets 1, Turret overrides 2, the scene overrides 3.
  EXPECT_EQ(leftBarrel.GetComponent<TestProbe>()->value, 3);
  EXPECT_FALSE(leftBarrel.ActiveSelf());
  EXPECT_EQ(rightBarrel.GetComponent<TestProbe>()->value, 1);
  // An override changes only the fields it names.
  auto* leftKinds = left.GetComponent<TestKinds>();
  EXPECT_EQ(leftKinds->count, 1);
  EXPECT_FLOAT_EQ(leftKinds->speed, 2);
  EXPECT_EQ(left.GetComponents<TestKinds>().size(), 1u);
  auto* rightKinds = right.GetComponent<TestKinds>();
  EXPECT_EQ(rightKinds->count, 7);
  EXPECT_EQ(right.Layer(), 3);

  // Gun's reference stays inside each instance of Gun.
  EXPECT_EQ(leftKinds->target.Get(), &leftBarrel);
  EXPECT_EQ(leftKinds->targets.size(), 1u);
  EXPECT_EQ(leftKinds->targets[0].Get(), &keeper);
  // Turret's references reach into its nested instances.
  auto* turretKinds = t1.GetComponent<TestKinds>();
  EXPECT_EQ(turretKinds->target.Get(), &leftBarrel);
  EXPECT_EQ(turretKinds->probe.Get(), rightBarrel.GetComponent<TestProbe>());
  // The scene's references: relative to the scene's roots, and "/" into the persistent scene.
  EXPECT_EQ(rightKinds->target.Get(), &player);
  // The list was replaced, and Gun's "/Keeper" inside it went with it (the sanitizer pass sees a
  // stale write otherwise).
  ASSERT_EQ(rightKinds->targets.size(), 2u);
  EXPECT_FALSE(rightKinds->targets[0]);
  EXPECT_EQ(rightKinds->targets[1].Get(), &player);
  auto* playerKinds = player.GetComponent<TestKinds>();
  EXPECT_EQ(playerKinds->target.Get(), &keeper);
  EXPECT_EQ(playerKinds->probe.Get(), leftBarrel.GetComponent<TestProbe>());
}

}  // namespace
